#pragma once
// The application profile: sections and keys as the program has always named
// them, kept in $XDG_CONFIG_HOME/K-LUMARO/Kivelon.ini. Nothing else opens QSettings.

#include <QByteArray>
#include <QString>

namespace profile {
inline constexpr const char* kOrganization = "K-LUMARO";
inline constexpr const char* kApplication = "Kivelon";
// The section most options live in.
inline constexpr const char* kSettings = "Settings";
// The folders the directory settings keep for the picture and music choosers;
// empty or missing: each chooser's own default folder.
inline constexpr const char* kInstSet = "INST_SET";
inline constexpr const char* kGrpDir = "GRP_DIR";
inline constexpr const char* kMusicDir = "MUSIC_DIR";
}  // namespace profile

int GetProfileInt(const QString& section, const QString& key, int defaultValue);
QString GetProfileString(const QString& section, const QString& key, const QString& defaultValue = {});
bool WriteProfileInt(const QString& section, const QString& key, int value);
bool WriteProfileString(const QString& section, const QString& key, const QString& value);
// Binary values (the bar layout).
QByteArray GetProfileBinary(const QString& section, const QString& key);
bool WriteProfileBinary(const QString& section, const QString& key, const QByteArray& value);

// The file the profile lives in.
QString ProfileFilePath();
// Writes pending changes to disk (the settings object is shared for the process).
void FlushProfile();
// Tests: forget the cached settings object so the next call reads a new location.
void ResetProfileForTests();
