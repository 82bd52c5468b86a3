#pragma once
// Where a playing piece's sound goes. An output pulls sound from its source on
// a thread of its own (the sound server's or the sound card's); tests use an
// offline output instead and pull the sound themselves.

#include <functional>
#include <memory>

class CAudioSource {
public:
    virtual ~CAudioSource() = default;
    // Fills both channels with the next frames of sound.
    virtual void Render(int frames, float* left, float* right) = 0;
};

class CAudioOutput {
public:
    virtual ~CAudioOutput() = default;
    // Opens a stereo stream at the given rate; false when no output is available.
    // Until Start the stream plays silence and the source is not called.
    virtual bool Open(double sampleRate, CAudioSource* source) = 0;
    virtual bool Start() = 0;
    // When this returns the source is no longer called and the stream is gone.
    virtual void Close() = 0;
};

using AudioOutputFactory = std::function<std::unique_ptr<CAudioOutput>()>;

// The desktop's sound server (PipeWire or PulseAudio), else ALSA's default device.
std::unique_ptr<CAudioOutput> MakeSystemAudioOutput();
