#pragma once
// Where the bitmap choosers start: the picture folder of the profile
// ("INST_SET"/"GRP_DIR", set in the directory settings), else a "GRP" folder
// below the working directory, else the user's Pictures folder or home.

#include <QString>

#include "platform/profile.h"

// The folder to list when the browser opens or changes directory. remembered
// is the browser's remembered directory (may be empty); keepGiven asks to list
// remembered itself (a folder the user has just chosen). The profile's folder
// wins over a remembered one that differs. A remembered or profile folder that
// does not exist gives way to the default folder.
QString DecideBmpDirectory(const QString& remembered, bool keepGiven);

// "GRP" below the working directory if there is one, else Pictures, else home.
QString DefaultBmpDirectory();
