#include "media/music_device.h"

#include <fluidsynth.h>

#include <QFile>

#include "media/music_log.h"

CMusicDevice::CMusicDevice(std::function<void()> onEnd) : m_onEnd(std::move(onEnd)) {}

CMusicDevice::~CMusicDevice()
{
    Close();
}

bool CMusicDevice::OpenOutput(std::unique_ptr<CAudioOutput> output, const QString& soundFont)
{
    RouteSynthesizerLog();
    const QByteArray font = QFile::encodeName(soundFont);
    // The loader takes anything; a file that is no SoundFont must not reach it.
    if (!fluid_is_soundfont(font.constData())) {
        qCWarning(lcMusic) << "no SoundFont at" << soundFont;
        return false;
    }
    m_pSettings = new_fluid_settings();
    if (!m_pSettings)
        return false;
    fluid_settings_setnum(m_pSettings, "synth.sample-rate", kSampleRate);
    // The player keeps time by the sound rendered, so offline sound has the
    // length it would have in real time.
    fluid_settings_setstr(m_pSettings, "player.timing-source", "sample");
    fluid_settings_setint(m_pSettings, "synth.lock-memory", 0);
    m_pSynth = new_fluid_synth(m_pSettings);
    if (!m_pSynth || fluid_synth_sfload(m_pSynth, font.constData(), 1) == FLUID_FAILED) {
        qCWarning(lcMusic) << "cannot load the SoundFont" << soundFont;
        return false;
    }
    if (!output || !output->Open(kSampleRate, this)) {
        qCWarning(lcMusic) << "no audio output is available";
        return false;
    }
    m_pOutput = std::move(output);
    return true;
}

bool CMusicDevice::Start(const MidiSong& song)
{
    if (!m_pOutput || m_pPlayer)
        return false;
    // The output plays silence until started: nothing renders while this is set up.
    m_pPlayer = new_fluid_player(m_pSynth);
    if (!m_pPlayer)
        return false;
    fluid_player_set_tick_callback(m_pPlayer, &CMusicDevice::OnTick, this);
    if (fluid_player_add_mem(m_pPlayer, song.smf.data(), song.smf.size()) != FLUID_OK ||
        fluid_player_play(m_pPlayer) != FLUID_OK)
        return false;
    return m_pOutput->Start();
}

void CMusicDevice::Close()
{
    if (m_pOutput)
        m_pOutput->Close();
    m_pOutput.reset();
    if (m_pPlayer)
        delete_fluid_player(m_pPlayer);
    m_pPlayer = nullptr;
    if (m_pSynth)
        delete_fluid_synth(m_pSynth);
    m_pSynth = nullptr;
    if (m_pSettings)
        delete_fluid_settings(m_pSettings);
    m_pSettings = nullptr;
}

void CMusicDevice::Render(int frames, float* left, float* right)
{
    fluid_synth_write_float(m_pSynth, frames, left, 0, 1, right, 0, 1);
    if (m_bEndReported || !m_pPlayer)
        return;
    // The last tick marks the end; the player's own "done" comes seconds later
    // and only serves a file the player could not read after all.
    if (m_bAtEnd || fluid_player_get_status(m_pPlayer) == FLUID_PLAYER_DONE) {
        m_bEndReported = true;
        m_onEnd();
    }
}

int CMusicDevice::OnTick(void* data, int tick)
{
    auto* self = static_cast<CMusicDevice*>(data);
    if (self->m_nTotalTicks < 0)
        self->m_nTotalTicks = fluid_player_get_total_ticks(self->m_pPlayer);
    if (tick >= self->m_nTotalTicks)
        self->m_bAtEnd = true;
    return FLUID_OK;
}
