/*
 * Hands numbered tasks to a few threads through one shared counter, the calling thread working
 * beside its helpers. A failure raises a flag that keeps further tasks from starting, while those
 * already running finish and record their own result.
 */
#include "render/page_jobs.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

int DefaultJobs()
{
    // The affinity mask, not the machine: taskset and containers limit it.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t JobThreads(std::size_t count, int jobs) { return std::min<std::size_t>(std::max(jobs, 1), count); }

Status RunJobs(std::size_t count, int jobs, const std::function<Status(std::size_t, std::size_t)>& task)
{
    // One slot per task, written only by the thread that took that number, so the slots need no
    // lock.
    std::vector<std::optional<Status>> failures(count);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&](std::size_t worker) {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= count || failed)
                return;
            if (Status s = task(worker, i); !s.Ok()) {
                failures[i] = std::move(s);
                failed = true;
            }
        }
    };
    const std::size_t threads = JobThreads(count, jobs);
    {
        // The calling thread is one of them; without more threads it does all.
        std::vector<std::jthread> helpers;
        helpers.reserve(threads);
        for (std::size_t t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back(work, t);
            } catch (const std::system_error&) {
                // The threads already started still cover every task, as the counter deals the
                // numbers out one by one.
                break;
            }
        }
        // Leaving the block joins the helpers, so the failures are complete when read below.
        work(0);
    }
    for (std::optional<Status>& f : failures)
        if (f)
            return std::move(*f);
    return {};
}
