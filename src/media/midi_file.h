#pragma once
// MIDI files as the synthesizer gets them. A standard MIDI file, bare or in a
// RIFF "RMID" wrapper, is read, checked and written out again in a plain form:
// every event with its status byte, unknown chunks left out, each track closed
// by an End of Track. A file damaged part-way keeps what comes before the
// damage, and the synthesizer never parses outside input.

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/status.h"

struct MidiSong {
    std::vector<std::uint8_t> smf;
    // Length of the longest track in ticks.
    std::uint64_t ticks = 0;
    int tracks = 0;
    // Something was cut off or left out because it could not be read.
    bool damaged = false;
};

// Larger files are refused: a piece of music is never that big.
inline constexpr std::size_t kMaxMidiFileSize = 32u << 20;

// Fails (with Status::damaged) on anything that is not a playable MIDI file:
// no header, a header cut short, time in SMPTE frames, no track, no length.
Status ParseMidiFile(std::span<const std::uint8_t> bytes, MidiSong* song);
Status ReadMidiFile(const QString& path, MidiSong* song);
