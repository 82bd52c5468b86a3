// MIDI files as the player reads them, bare or in a RIFF wrapper. What is
// accepted is written out plainly; that plain form must read again to itself,
// whole, so the synthesizer only ever sees files we have checked.

#include <cstdio>

#include "fuzz_input.h"
#include "media/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    MidiSong song;
    Status s = ReadMidiFile(file.Hold(data, size), &song);
    MidiSong direct;
    Status parsed = ParseMidiFile(std::span(data, size), &direct);
    FUZZ_CHECK(s.Ok() == parsed.Ok());
    if (!s.Ok()) {
        FUZZ_CHECK(!s.Message().isEmpty());
        FUZZ_CHECK(song.smf.empty());
        return 0;
    }
    FUZZ_CHECK(song.smf == direct.smf);
    FUZZ_CHECK(song.tracks > 0 && song.ticks > 0);

    MidiSong again;
    FUZZ_CHECK(ParseMidiFile(song.smf, &again).Ok());
    FUZZ_CHECK(!again.damaged);
    FUZZ_CHECK(again.smf == song.smf);
    FUZZ_CHECK(again.tracks == song.tracks);
    FUZZ_CHECK(again.ticks == song.ticks);
    return 0;
}
