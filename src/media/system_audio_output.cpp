// The real output: FluidSynth's audio drivers, the sound server first. PipeWire
// takes PulseAudio clients, so one driver serves both; ALSA is the last resort.

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <mutex>

#include "media/audio_output.h"
#include "media/music_log.h"

namespace {

constexpr const char* kDrivers[] = {"pulseaudio", "alsa"};

// ALSA's library prints its complaints about missing cards to standard error.
void AlsaLog(const char* file, int line, const char* function, int err, const char* format, ...)
{
    // Longer messages are cut to 511 characters and the closing zero.
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    qCDebug(lcMusic, "ALSA %s:%d (%s) %s: %s", file, line, function, text, err ? snd_strerror(err) : "");
}

// The driver's thread pulls the sound: it runs from Open on and calls Pull, which gives silence
// until Start raises the flag. Open begins with Close, and Close nulls what it frees, so both can
// be called again.
class CSystemAudioOutput final : public CAudioOutput {
public:
    ~CSystemAudioOutput() override { Close(); }

    bool Open(double sampleRate, CAudioSource* source) override
    {
        Close();
        RouteSynthesizerLog();
        static std::once_flag once;
        std::call_once(once, [] { snd_lib_error_set_handler(AlsaLog); });
        // Set before the driver is made, whose thread may call Pull before the constructor call
        // returns.
        m_pSource = source;
        m_pSettings = new_fluid_settings();
        if (!m_pSettings)
            return false;
        fluid_settings_setnum(m_pSettings, "synth.sample-rate", sampleRate);
        for (const char* driver : kDrivers) {
            // Making the driver is the test: null means this one cannot be used, and the next name
            // is tried with the same settings.
            fluid_settings_setstr(m_pSettings, "audio.driver", driver);
            m_pDriver = new_fluid_audio_driver2(m_pSettings, &CSystemAudioOutput::Pull, this);
            if (m_pDriver) {
                qCDebug(lcMusic, "sound goes to %s", driver);
                return true;
            }
        }
        Close();
        return false;
    }

    bool Start() override
    {
        // This store pairs with the acquire load in Pull, so whatever the caller set up before
        // Start, such as the device's player, is visible to the driver's thread once it sees true.
        m_bStarted = m_pDriver != nullptr;
        return m_bStarted;
    }

    void Close() override
    {
        // Deleting the driver joins its thread: after this Pull runs no more.
        if (m_pDriver)
            delete_fluid_audio_driver(m_pDriver);
        m_pDriver = nullptr;
        // The driver was made from these settings, so they go after it.
        if (m_pSettings)
            delete_fluid_settings(m_pSettings);
        m_pSettings = nullptr;
        m_bStarted = false;
        // Pull reads this without a lock; it may be cleared only once the driver's thread is gone.
        m_pSource = nullptr;
    }

private:
    // On the driver's thread.
    static int Pull(void* data, int len, int nfx, float* fx[], int nout, float* out[])
    {
        auto* self = static_cast<CSystemAudioOutput*>(data);
        // Render writes to the first two output buffers alone, so effect buffers and further
        // channels are silenced here.
        for (int i = 0; fx && i < nfx; ++i)
            if (fx[i])
                std::fill_n(fx[i], len, 0.0f);
        for (int i = 0; i < nout; ++i)
            std::fill_n(out[i], len, 0.0f);
        // Render needs a left and a right buffer; with fewer than two the output stays silent.
        if (nout >= 2 && self->m_bStarted.load(std::memory_order_acquire))
            self->m_pSource->Render(len, out[0], out[1]);
        return FLUID_OK;
    }

    fluid_settings_t* m_pSettings = nullptr;
    fluid_audio_driver_t* m_pDriver = nullptr;
    CAudioSource* m_pSource = nullptr;
    std::atomic<bool> m_bStarted = false;
};

}  // namespace

std::unique_ptr<CAudioOutput> MakeSystemAudioOutput()
{
    return std::make_unique<CSystemAudioOutput>();
}
