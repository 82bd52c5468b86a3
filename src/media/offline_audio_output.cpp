/*
 * Renders on the caller's thread into two buffers and keeps the peak and the frame count. One
 * mutex covers opening, starting, closing, rendering and taking the peak, so the source stays set
 * for the whole of a Render.
 */
#include "media/offline_audio_output.h"

#include <algorithm>
#include <cmath>
#include <utility>

bool COfflineAudioOutput::Open(double sampleRate, CAudioSource* source)
{
    std::lock_guard lock(m_mutex);
    if (!m_bAvailable)
        return false;
    m_pSource = source;
    m_dSampleRate = sampleRate;
    m_bOpen = true;
    return true;
}

bool COfflineAudioOutput::Start()
{
    std::lock_guard lock(m_mutex);
    m_bStarted = m_bOpen && m_bStartable;
    return m_bStarted;
}

void COfflineAudioOutput::Close()
{
    std::lock_guard lock(m_mutex);
    m_pSource = nullptr;
    m_bOpen = false;
    m_bStarted = false;
}

bool COfflineAudioOutput::Render(int frames)
{
    std::lock_guard lock(m_mutex);
    if (!m_bOpen)
        return false;
    // Zeroed first, so an output that is open but not started gives silence, which still counts as
    // frames.
    m_left.assign(std::size_t(frames), 0.0f);
    m_right.assign(std::size_t(frames), 0.0f);
    // The mutex is held here: a source that closed this output from within its Render would
    // deadlock.
    if (m_bStarted)
        m_pSource->Render(frames, m_left.data(), m_right.data());
    for (int i = 0; i < frames; ++i)
        m_fPeak = std::max({m_fPeak, std::fabs(m_left[std::size_t(i)]), std::fabs(m_right[std::size_t(i)])});
    m_nFrames += frames;
    return true;
}

float COfflineAudioOutput::TakePeak()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_fPeak, 0.0f);
}
