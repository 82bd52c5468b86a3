/*
 * Picks the volume program to start by trying candidates in order until one is found on the
 * machine. Desktop names are tried first, in the order the session lists them, then the general
 * mixers. The lookup of executables is passed in, so the choice itself depends only on its
 * arguments.
 */
#include "media/desktop_mixer.h"

#include <QStandardPaths>

namespace {
struct DesktopMixer {
    const char* desktop;
    const char* program;
    const char* argument;  // or null
};
constexpr DesktopMixer kDesktopMixers[] = {
    {"GNOME", "gnome-control-center", "sound"},   {"Unity", "gnome-control-center", "sound"},
    {"KDE", "systemsettings", "kcm_pulseaudio"},  {"X-Cinnamon", "cinnamon-settings", "sound"},
    {"Budgie", "budgie-control-center", "sound"}, {"MATE", "mate-volume-control", nullptr},
};
// Mixers of the sound server, for every desktop (XFCE and LXQt use these).
constexpr const char* kMixers[] = {"pavucontrol", "pavucontrol-qt"};
}  // namespace

std::optional<MixerProgram> FindMixer(const QString& currentDesktops,
                                      const std::function<QString(const QString&)>& findExecutable)
{
    // For "ubuntu:GNOME", "ubuntu" matches no row and "GNOME" then matches the first one. An empty
    // list goes straight to the general mixers.
    for (const QString& desktop : currentDesktops.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        for (const DesktopMixer& m : kDesktopMixers) {
            if (desktop.compare(QLatin1String(m.desktop), Qt::CaseInsensitive) != 0)
                continue;
            const QString path = findExecutable(QString::fromLatin1(m.program));
            // A matching desktop whose program is not installed does not end the search; later
            // rows and names still get their turn.
            if (!path.isEmpty())
                return MixerProgram{path, m.argument ? QStringList{QString::fromLatin1(m.argument)} : QStringList{}};
        }
    }
    for (const char* program : kMixers) {
        const QString path = findExecutable(QString::fromLatin1(program));
        if (!path.isEmpty())
            return MixerProgram{path, {}};
    }
    return std::nullopt;
}

std::optional<MixerProgram> FindMixer()
{
    return FindMixer(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                     [](const QString& name) { return QStandardPaths::findExecutable(name); });
}
