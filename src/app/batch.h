#pragma once
// Commands that run without a display and exit.

#include <QStringList>
#include <optional>

// Returns the exit status if the arguments name a batch command, else nothing.
std::optional<int> RunBatchCommand(const QStringList& args);
