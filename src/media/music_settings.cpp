/*
 * Picks the folder and the SoundFont for background music, taking a setting unchecked where there
 * is one and trying fallbacks only where it is empty.
 */
#include "media/music_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/profile.h"

namespace {
// Debian's General MIDI SoundFont and the names other systems give theirs.
constexpr const char* kGeneralMidiSoundFonts[] = {
    "sounds/sf2/default-GM.sf2",
    "sounds/sf2/TimGM6mb.sf2",
    "sounds/sf2/FluidR3_GM.sf2",
    "soundfonts/default.sf2",
};
}  // namespace

QString MusicChooserFolder(const QString& musicDirSetting, const QString& currentDir)
{
    if (!musicDirSetting.isEmpty())
        return musicDirSetting;
    const QString music = QDir(currentDir).filePath(QStringLiteral("MUSIC"));
    return QFileInfo::exists(music) ? music : currentDir;
}

QString MusicSoundFont()
{
    const QString chosen = GetProfileString(profile::kSettings, music::kSoundFont);
    if (!chosen.isEmpty())
        return chosen;
    // Name order outranks folder order: locate searches the user's data folder first, yet
    // default-GM.sf2 in a system folder still beats TimGM6mb.sf2 in the user's.
    for (const char* name : kGeneralMidiSoundFonts) {
        const QString path = QStandardPaths::locate(QStandardPaths::GenericDataLocation, QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    // With no name found, the caller still gets a path to try.
    return QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2");
}
