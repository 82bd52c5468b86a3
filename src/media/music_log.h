#pragma once
// Why music did not play goes to the log; the user sees only what the menus show.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMusic)

// The synthesizer's own messages go to the log instead of standard error.
void RouteSynthesizerLog();
