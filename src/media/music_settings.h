#pragma once
// Where background music finds its file, its folder and its instruments.

#include <QString>

namespace music {
// Section "Settings": the chosen MIDI file (empty or missing: none), kept
// whole whatever its length.
inline constexpr const char* kMusicFile = "Music File";
// Section "Settings": a SoundFont to play with instead of the General MIDI one.
inline constexpr const char* kSoundFont = "SoundFont";
}  // namespace music

// The folder the music chooser opens in: the music folder setting if there is
// one, else "MUSIC" below the current folder if it exists, else the current folder.
QString MusicChooserFolder(const QString& musicDirSetting, const QString& currentDir);

// The SoundFont named in the profile, else the system's General MIDI one; may
// name a file that is missing.
QString MusicSoundFont();
