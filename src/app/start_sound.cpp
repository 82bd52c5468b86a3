#include "app/start_sound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <canberra.h>
#include <dlfcn.h>
#include <initializer_list>
#include <thread>
#include <utility>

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
        // Opened here, not linked: the sound library and its decoders would
        // otherwise load before every start, batch commands included.
        static void* const lib = dlopen(KV_CANBERRA_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return;
        auto create = reinterpret_cast<decltype(&ca_context_create)>(dlsym(lib, "ca_context_create"));
        auto newProps = reinterpret_cast<decltype(&ca_proplist_create)>(dlsym(lib, "ca_proplist_create"));
        auto setProp = reinterpret_cast<decltype(&ca_proplist_sets)>(dlsym(lib, "ca_proplist_sets"));
        auto freeProps = reinterpret_cast<decltype(&ca_proplist_destroy)>(dlsym(lib, "ca_proplist_destroy"));
        auto changeProps =
            reinterpret_cast<decltype(&ca_context_change_props_full)>(dlsym(lib, "ca_context_change_props_full"));
        auto play = reinterpret_cast<decltype(&ca_context_play_full)>(dlsym(lib, "ca_context_play_full"));
        if (!create || !newProps || !setProp || !freeProps || !changeProps || !play)
            return;
        if (!context && create(&context) != CA_SUCCESS) {
            context = nullptr;
            return;
        }
        auto withProps = [&](std::initializer_list<std::pair<const char*, const char*>> props, auto use) {
            ca_proplist* p = nullptr;
            if (newProps(&p) != CA_SUCCESS)
                return;
            for (const auto& [key, value] : props)
                setProp(p, key, value);
            use(p);
            freeProps(p);
        };
        withProps({{CA_PROP_APPLICATION_NAME, "Kivelon"}}, [&](ca_proplist* p) { changeProps(context, p); });
        withProps({{CA_PROP_MEDIA_FILENAME, file.constData()}, {CA_PROP_EVENT_DESCRIPTION, "start"}},
                  [&](ca_proplist* p) { play(context, 0, p, nullptr, nullptr); });
    }).detach();
}
