#include "app/start_sound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <canberra.h>
#include <dlfcn.h>
#include <thread>

namespace {
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA prints its complaints to the terminal; a missing
// device only means no sound. The handler is process-wide and set in the
// same libasound that canberra's ALSA driver uses.
void QuietAlsa()
{
    using SetHandler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL))
        if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
            set(&SilentAlsaError);
}
}  // namespace

QString StartSoundPath()
{
    const QString name = QStringLiteral("start.wav");
    const QString dir = QCoreApplication::applicationDirPath();
    QStringList candidates{dir + "/" + name, dir + "/../share/kivelon/" + name};
    const QString data = QStandardPaths::locate(QStandardPaths::GenericDataLocation, "kivelon/" + name);
    if (!data.isEmpty())
        candidates << data;
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile())
            return QFileInfo(path).canonicalFilePath();
    return {};
}

void PlayStartSound()
{
    const QString path = StartSoundPath();
    if (path.isEmpty())
        return;
    // Opening the sound device can take a while when there is none; the start
    // must not wait for it. The context stays for the process so the sound
    // plays to its end.
    std::thread([file = path.toUtf8()] {
        static ca_context* context = nullptr;
        QuietAlsa();
        if (!context && ca_context_create(&context) != CA_SUCCESS) {
            context = nullptr;
            return;
        }
        ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Kivelon", nullptr);
        ca_context_play(context, 0, CA_PROP_MEDIA_FILENAME, file.constData(), CA_PROP_EVENT_DESCRIPTION,
                        "start", nullptr);
    }).detach();
}
