#include "media/synthesizer.h"

#include <fcntl.h>
#include <fluidsynth.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "media/music_log.h"
#include "platform/file_io.h"

namespace {

// The library reads the SoundFont through these callbacks, from a descriptor
// opened and checked here: it never opens a path of its own. The name it is
// given stands for that file (one name per file and version, as the library's
// sample cache expects), and is no path anything can open, should the
// library's own loader try it after ours.
constexpr char kFontNamePrefix[] = "/dev/null/kivelon-soundfont-";

std::mutex g_fontsMutex;
std::map<std::string, int> g_fonts;  // name -> descriptor, while the file loads

struct FontHandle {
    int fd = -1;
    fluid_long_long_t size = 0;
    fluid_long_long_t at = 0;
};

std::string FontName(const struct stat& st)
{
    return kFontNamePrefix + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) + "-" +
           std::to_string(st.st_size) + "-" + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
}

void* OpenFont(const char* name)
{
    int fd = -1;
    {
        std::lock_guard lock(g_fontsMutex);
        const auto it = g_fonts.find(name);
        if (it == g_fonts.end())
            return nullptr;
        fd = ::fcntl(it->second, F_DUPFD_CLOEXEC, 0);
    }
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    return new FontHandle{fd, fluid_long_long_t(st.st_size), 0};
}

int ReadFont(void* buf, fluid_long_long_t count, void* handle)
{
    auto* h = static_cast<FontHandle*>(handle);
    if (count < 0 || count > h->size - h->at)
        return FLUID_FAILED;
    auto* out = static_cast<char*>(buf);
    fluid_long_long_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(h->fd, out + done, std::size_t(count - done), off_t(h->at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FLUID_FAILED;
        done += n;
    }
    h->at += count;
    return FLUID_OK;
}

int SeekFont(void* handle, fluid_long_long_t offset, int origin)
{
    auto* h = static_cast<FontHandle*>(handle);
    const fluid_long_long_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? h->at : h->size;
    const fluid_long_long_t to = base + offset;
    if ((origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) || to < 0 || to > h->size)
        return FLUID_FAILED;
    h->at = to;
    return FLUID_OK;
}

fluid_long_long_t TellFont(void* handle) { return static_cast<FontHandle*>(handle)->at; }

int CloseFont(void* handle)
{
    auto* h = static_cast<FontHandle*>(handle);
    ::close(h->fd);
    delete h;
    return FLUID_OK;
}

// A RIFF file of form "sfbk".
bool IsSoundFont(int fd)
{
    char head[12] = {};
    return ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) && std::memcmp(head, "RIFF", 4) == 0 &&
           std::memcmp(head + 8, "sfbk", 4) == 0;
}

}  // namespace

std::unique_ptr<CSynthesizer> CSynthesizer::Load(const QString& soundFont)
{
    RouteSynthesizerLog();
    int fd = -1;
    if (Status s = OpenFileForReading(soundFont, kMaxSoundFontFileSize, &fd); !s.Ok()) {
        qCWarning(lcMusic).noquote() << s.Message();
        return nullptr;
    }
    struct stat st {};
    // The loader takes anything; a file that is no SoundFont must not reach it.
    if (::fstat(fd, &st) != 0 || !IsSoundFont(fd)) {
        ::close(fd);
        qCWarning(lcMusic) << "no SoundFont at" << soundFont;
        return nullptr;
    }
    const std::string name = FontName(st);
    std::unique_ptr<CSynthesizer> s(new CSynthesizer);
    s->m_pSettings = new_fluid_settings();
    if (s->m_pSettings) {
        fluid_settings_setnum(s->m_pSettings, "synth.sample-rate", kSampleRate);
        // The player keeps time by the sound rendered, so offline sound has the
        // length it would have in real time.
        fluid_settings_setstr(s->m_pSettings, "player.timing-source", "sample");
        fluid_settings_setint(s->m_pSettings, "synth.lock-memory", 0);
        // Every sample is read while the file is open.
        fluid_settings_setint(s->m_pSettings, "synth.dynamic-sample-loading", 0);
        s->m_pSynth = new_fluid_synth(s->m_pSettings);
    }
    fluid_sfloader_t* loader = s->m_pSynth ? new_fluid_defsfloader(s->m_pSettings) : nullptr;
    if (loader) {
        fluid_sfloader_set_callbacks(loader, OpenFont, ReadFont, SeekFont, TellFont, CloseFont);
        fluid_synth_add_sfloader(s->m_pSynth, loader);
    }
    {
        std::lock_guard lock(g_fontsMutex);
        g_fonts[name] = fd;
    }
    const bool loaded = loader && fluid_synth_sfload(s->m_pSynth, name.c_str(), 1) != FLUID_FAILED;
    {
        std::lock_guard lock(g_fontsMutex);
        g_fonts.erase(name);
    }
    ::close(fd);
    if (!loaded) {
        qCWarning(lcMusic) << "cannot load the SoundFont" << soundFont;
        return nullptr;
    }
    s->m_strSoundFont = soundFont;
    const QFileInfo info(soundFont);
    s->m_modified = info.lastModified();
    s->m_nSize = info.size();
    return s;
}

CSynthesizer::~CSynthesizer()
{
    if (m_pSynth)
        delete_fluid_synth(m_pSynth);
    if (m_pSettings)
        delete_fluid_settings(m_pSettings);
}

bool CSynthesizer::Serves(const QString& soundFont) const
{
    const QFileInfo info(soundFont);
    return soundFont == m_strSoundFont && info.lastModified() == m_modified && info.size() == m_nSize;
}

void CSynthesizer::Reset()
{
    fluid_synth_system_reset(m_pSynth);
}
