#pragma once
// Commands that run without a display and exit.

#include <optional>

#include "app/command_line.h"

// Runs the batch command of the command line, --help and the complaint about
// arguments included; returns its exit status, or nothing to start the editor.
std::optional<int> RunBatchCommand(const CCommandLineInfo& cmd);
