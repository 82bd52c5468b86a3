#pragma once
// Work on pages side by side: a number of tasks run on a few threads of their
// own, which end before the call returns (so nothing they made outlives it).

#include <cstddef>
#include <functional>

#include "platform/status.h"

// The threads to use when none are asked for: the processors this process may run on.
int DefaultJobs();

// The threads a call of RunJobs uses for `count` tasks.
std::size_t JobThreads(std::size_t count, int jobs);

// Runs task(worker, 0) ... task(worker, count - 1) on up to `jobs` threads,
// started in that order; one job runs them on the calling thread. `worker`
// (0 ... JobThreads - 1) is the thread's own number, for what it keeps from one
// task to the next. After a failure no further task starts. Returns the
// failure of the first task (by number) that failed.
Status RunJobs(std::size_t count, int jobs, const std::function<Status(std::size_t worker, std::size_t task)>& task);
