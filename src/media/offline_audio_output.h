#pragma once
// An output without a sound device: whoever holds it pulls the sound with
// Render, on any thread, and learns its length and loudness. Closing waits for
// a Render in progress, as closing a real stream waits for its thread.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "media/audio_output.h"

class COfflineAudioOutput : public CAudioOutput {
public:
    // An output that is missing, or that opens but refuses to start.
    bool m_bAvailable = true;
    bool m_bStartable = true;

    bool Open(double sampleRate, CAudioSource* source) override;
    bool Start() override;
    void Close() override;

    // Renders frames of sound now; false once the output is closed (or was never open).
    bool Render(int frames);

    bool IsOpen() const { return m_bOpen; }
    double SampleRate() const { return m_dSampleRate; }
    std::int64_t FramesRendered() const { return m_nFrames; }
    double SecondsRendered() const { return m_dSampleRate > 0 ? double(m_nFrames) / m_dSampleRate : 0; }
    // The loudest sample since the last call.
    float TakePeak();

private:
    std::mutex m_mutex;
    CAudioSource* m_pSource = nullptr;
    std::atomic<bool> m_bOpen = false;
    bool m_bStarted = false;
    double m_dSampleRate = 0;
    std::atomic<std::int64_t> m_nFrames = 0;
    float m_fPeak = 0;
    std::vector<float> m_left, m_right;
};
