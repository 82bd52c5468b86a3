#pragma once
// The program that sets the volume: the desktop's own sound settings where the
// desktop is known and has them installed, else a mixer of the sound server.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct MixerProgram {
    QString program;  // full path
    QStringList arguments;
    bool operator==(const MixerProgram&) const = default;
};

// currentDesktops as in XDG_CURRENT_DESKTOP ("ubuntu:GNOME"); findExecutable
// gives a program's full path or nothing. Nothing when no mixer is installed.
std::optional<MixerProgram> FindMixer(const QString& currentDesktops,
                                      const std::function<QString(const QString&)>& findExecutable);
// The same for this session.
std::optional<MixerProgram> FindMixer();
