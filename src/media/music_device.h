#pragma once
// One piece open for playing: a synthesizer with its SoundFont, the sequence
// player and the output it sounds on. The synthesizer runs on the output's
// thread; everything else is called on the thread that made the device.

#include <QString>
#include <atomic>
#include <functional>
#include <memory>

#include "media/audio_output.h"
#include "media/midi_file.h"

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_player_t fluid_player_t;

class CMusicDevice final : public CAudioSource {
public:
    static constexpr double kSampleRate = 44100.0;

    // onEnd runs once, on the output's thread, when the piece reaches its end.
    explicit CMusicDevice(std::function<void()> onEnd);
    ~CMusicDevice() override;
    CMusicDevice(const CMusicDevice&) = delete;
    CMusicDevice& operator=(const CMusicDevice&) = delete;

    // Loads the instruments and opens the output; false when either is missing.
    bool OpenOutput(std::unique_ptr<CAudioOutput> output, const QString& soundFont);
    // Starts song from its beginning.
    bool Start(const MidiSong& song);
    // Stops the output first, so nothing renders while the rest goes.
    void Close();

    void Render(int frames, float* left, float* right) override;

private:
    static int OnTick(void* data, int tick);

    std::function<void()> m_onEnd;
    std::unique_ptr<CAudioOutput> m_pOutput;
    fluid_settings_t* m_pSettings = nullptr;
    fluid_synth_t* m_pSynth = nullptr;
    fluid_player_t* m_pPlayer = nullptr;
    // Set on the output's thread.
    int m_nTotalTicks = -1;
    std::atomic<bool> m_bAtEnd = false;
    bool m_bEndReported = false;
};
