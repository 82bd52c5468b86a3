/*
 * Plays one song by pulling: each Render has the synthesizer write samples, which moves the
 * sequence player on, and the player's OnTick callback raises the flag that Render turns into a
 * single m_onEnd call. The calls run OpenOutput, Start, Close. Close may also follow a failed
 * step, and the destructor repeats it.
 */
#include "media/music_device.h"

#include <fluidsynth.h>

#include "media/music_log.h"

CMusicDevice::CMusicDevice(std::function<void()> onEnd) : m_onEnd(std::move(onEnd)) {}

CMusicDevice::~CMusicDevice()
{
    Close();
}

bool CMusicDevice::OpenOutput(std::unique_ptr<CAudioOutput> output, std::unique_ptr<CSynthesizer> synth)
{
    // Taken before the output is tried, so that Close can hand the synthesizer back even when this
    // fails.
    m_pSynth = std::move(synth);
    if (!m_pSynth || !output || !output->Open(CSynthesizer::kSampleRate, this)) {
        qCWarning(lcMusic) << "no audio output is available";
        return false;
    }
    m_pOutput = std::move(output);
    return true;
}

bool CMusicDevice::Start(const MidiSong& song)
{
    // A player left by an earlier Start, even a failed one, blocks another until Close.
    if (!m_pOutput || m_pPlayer)
        return false;
    // The output plays silence until started: nothing renders while this is set up.
    m_pPlayer = new_fluid_player(m_pSynth->Synth());
    if (!m_pPlayer)
        return false;
    fluid_player_set_tick_callback(m_pPlayer, &CMusicDevice::OnTick, this);
    if (fluid_player_add_mem(m_pPlayer, song.smf.data(), song.smf.size()) != FLUID_OK ||
        fluid_player_play(m_pPlayer) != FLUID_OK)
        return false;
    return m_pOutput->Start();
}

std::unique_ptr<CSynthesizer> CMusicDevice::Close()
{
    if (m_pOutput)
        m_pOutput->Close();
    m_pOutput.reset();
    if (m_pPlayer)
        delete_fluid_player(m_pPlayer);
    m_pPlayer = nullptr;
    if (m_pSynth)
        m_pSynth->Reset();
    // Leaves m_pSynth null, so a second Close skips the reset and returns null.
    return std::move(m_pSynth);
}

void CMusicDevice::Render(int frames, float* left, float* right)
{
    fluid_synth_write_float(m_pSynth->Synth(), frames, left, 0, 1, right, 0, 1);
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
    // With a total of 960, tick 959 changes nothing and tick 960 marks the end.
    if (tick >= self->m_nTotalTicks)
        self->m_bAtEnd = true;
    return FLUID_OK;
}
