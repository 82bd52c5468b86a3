/*
 * Sends FluidSynth's messages into a Qt logging category that shows warnings and worse by default.
 */
#include "media/music_log.h"

#include <fluidsynth.h>

#include <mutex>

Q_LOGGING_CATEGORY(lcMusic, "kivelon.music", QtWarningMsg)

namespace {
void FluidLog(int level, const char* message, void*)
{
    // FluidSynth numbers its levels from the most severe, so panics and errors pass too.
    if (level <= FLUID_WARN)
        qCWarning(lcMusic, "synthesizer: %s", message);
    else
        qCDebug(lcMusic, "synthesizer: %s", message);
}
}  // namespace

void RouteSynthesizerLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level)
            fluid_set_log_function(level, FluidLog, nullptr);
    });
}
