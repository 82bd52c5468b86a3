#pragma once
// One piece open for playing: a synthesizer, the sequence player and the
// output it sounds on. The synthesizer runs on the output's thread; everything
// else is called on the thread that made the device.

#include <atomic>
#include <functional>
#include <memory>

#include "media/audio_output.h"
#include "media/midi_file.h"
#include "media/synthesizer.h"

typedef struct _fluid_player_t fluid_player_t;

class CMusicDevice final : public CAudioSource {
public:
    // onEnd runs once, on the output's thread, when the piece reaches its end.
    explicit CMusicDevice(std::function<void()> onEnd);
    ~CMusicDevice() override;
    CMusicDevice(const CMusicDevice&) = delete;
    CMusicDevice& operator=(const CMusicDevice&) = delete;

    // False when there is no output.
    bool OpenOutput(std::unique_ptr<CAudioOutput> output, std::unique_ptr<CSynthesizer> synth);
    // Starts song from its beginning.
    bool Start(const MidiSong& song);
    // Stops the output first, so nothing renders while the rest goes; gives
    // back the synthesizer, reset, for another device.
    std::unique_ptr<CSynthesizer> Close();

    void Render(int frames, float* left, float* right) override;

private:
    static int OnTick(void* data, int tick);

    std::function<void()> m_onEnd;
    std::unique_ptr<CAudioOutput> m_pOutput;
    std::unique_ptr<CSynthesizer> m_pSynth;
    fluid_player_t* m_pPlayer = nullptr;
    // Set on the output's thread.
    int m_nTotalTicks = -1;
    std::atomic<bool> m_bAtEnd = false;
    bool m_bEndReported = false;
};
