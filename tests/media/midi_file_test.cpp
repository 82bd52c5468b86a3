/*
 * Checks that MIDI data is either refused with a reason or turned into a complete file for the
 * synthesizer. Small builders join bytes into chunks and whole files in memory, and two tables
 * feed these to ParseMidiFile: one of input it must accept, mended where needed, and one of input
 * it must refuse. The remaining tests use files from the test data, first as they are, then cut
 * and corrupted. Mended output is parsed a second time, since it must not need mending again.
 */
#include "media/midi_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "support/test_env.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Be32(std::uint32_t v)
{
    return {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
}
// RIFF stores its sizes low byte first, unlike the chunk lengths of a MIDI file, which Be32
// writes.
Bytes Le32(std::uint32_t v)
{
    return {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
}

// A chunk; declared gives a length other than the real one.
Bytes Chunk(const char* id, const Bytes& data, std::optional<std::uint32_t> declared = {})
{
    // Four characters of the literal are the id, without its terminating zero. A declared length
    // replaces only the length field: with 1000 over the 12 bytes of kNoteAndEnd, the chunk still
    // holds 12.
    return Bytes(id, id + 4) + Be32(declared.value_or(std::uint32_t(data.size()))) + data;
}
Bytes Header(int format, int tracks, int division = 96)
{
    // The division goes in high byte first: 96 gives 00 60, while 0xE728 gives E7 28, whose set
    // top bit marks SMPTE time instead of ticks per quarter.
    return Chunk("MThd", {0, std::uint8_t(format), 0, std::uint8_t(tracks), std::uint8_t(division >> 8),
                          std::uint8_t(division)});
}
Bytes Track(const Bytes& events, std::optional<std::uint32_t> declared = {})
{
    return Chunk("MTrk", events, declared);
}

// A quarter note at 96 ticks a quarter.
const Bytes kNote = {0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x40};
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};

// ticks is the length of the longest track, and tracks counts those that were kept, which may be
// fewer than the header announces.
struct MendCase {
    const char* name;
    Bytes file;
    std::uint64_t ticks;
    int tracks;
    bool damaged;
    Bytes firstTrack;  // the events the synthesizer gets
};

void PrintTo(const MendCase& c, std::ostream* os)
{
    *os << c.name;
}

class MidiMending : public testing::TestWithParam<MendCase> {};

TEST_P(MidiMending, KeepsWhatComesBeforeTheDamage)
{
    const MendCase& c = GetParam();
    MidiSong song;
    const Status s = ParseMidiFile(c.file, &song);
    ASSERT_TRUE(s.Ok()) << s.Detail().toStdString();
    EXPECT_EQ(song.ticks, c.ticks);
    EXPECT_EQ(song.tracks, c.tracks);
    EXPECT_EQ(song.damaged, c.damaged);
    // The header chunk takes 14 bytes, and the id and length of the first track 8 more. This has
    // to hold before the fixed indexes below are used.
    ASSERT_GE(song.smf.size(), 22u);
    // Low byte of the header's track count, which must match the tracks kept: a file that
    // announces two and holds one comes out with 1.
    EXPECT_EQ(song.smf[11], c.tracks);
    const std::uint32_t length =
        std::uint32_t(song.smf[18]) << 24 | song.smf[19] << 16 | song.smf[20] << 8 | song.smf[21];
    EXPECT_EQ(Bytes(song.smf.begin() + 22, song.smf.begin() + 22 + length), c.firstTrack);

    // What the synthesizer gets is a whole file that reads the same again.
    MidiSong again;
    ASSERT_TRUE(ParseMidiFile(song.smf, &again).Ok());
    EXPECT_FALSE(again.damaged);
    EXPECT_EQ(again.ticks, song.ticks);
    EXPECT_EQ(again.smf, song.smf);
}

// Objects in one source file are initialized from top to bottom, so this has to stay below kNote
// and kEnd and above kMendCases, which copies it.
const Bytes kNoteAndEnd = kNote + kEnd;

Bytes Rmid(const Bytes& smf)
{
    const Bytes data = Bytes{'d', 'a', 't', 'a'} + Le32(std::uint32_t(smf.size())) + smf;
    // The RIFF size counts the form type and the data chunk but not its own 8 bytes. For the
    // 34-byte file in the table, the data chunk takes 42 bytes and the RIFF size is 46.
    return Bytes{'R', 'I', 'F', 'F'} + Le32(std::uint32_t(4 + data.size())) + Bytes{'R', 'M', 'I', 'D'} + data;
}

// clang-format off
const MendCase kMendCases[] = {
    {"Whole", Header(0, 1) + Track(kNoteAndEnd), 96, 1, false, kNoteAndEnd},
    {"RunningStatusWrittenOut",
     Header(0, 1) + Track(Bytes{0x00, 0x90, 0x3C, 0x64, 0x60, 0x3C, 0x00} + kEnd), 96, 1, false,
     Bytes{0x00, 0x90, 0x3C, 0x64, 0x60, 0x90, 0x3C, 0x00} + kEnd},
    {"RunningStatusOverATextEvent",
     Header(0, 1) + Track(Bytes{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x01, 'a', 0x60, 0x3C, 0x00} + kEnd),
     96, 1, false,
     Bytes{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x01, 'a', 0x60, 0x90, 0x3C, 0x00} + kEnd},
    {"SystemExclusive",
     Header(0, 1) + Track(Bytes{0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7} + kNoteAndEnd), 96, 1, false,
     Bytes{0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7} + kNoteAndEnd},
    {"CutInsideAnEvent", Header(0, 1) + Track(kNote + Bytes{0x60, 0x90, 0x3E}), 96, 1, true, kNoteAndEnd},
    {"DataByteWithTopBit", Header(0, 1) + Track(kNote + Bytes{0x60, 0x90, 0x3E, 0x90} + kEnd), 96, 1, true,
     kNoteAndEnd},
    {"RealTimeMessageInATrack", Header(0, 1) + Track(kNote + Bytes{0x00, 0xF8} + kEnd), 96, 1, true, kNoteAndEnd},
    {"DeltaTimeOfFiveBytes",
     Header(0, 1) + Track(kNote + Bytes{0x81, 0x81, 0x81, 0x81, 0x00, 0x90, 0x3C, 0x64}), 96, 1, true, kNoteAndEnd},
    {"SysExLongerThanTheTrack", Header(0, 1) + Track(kNote + Bytes{0x00, 0xF0, 0x40, 0x01}), 96, 1, true,
     kNoteAndEnd},
    {"NoEndOfTrack", Header(0, 1) + Track(kNote), 96, 1, true, kNoteAndEnd},
    {"TrackLongerThanTheFile", Header(0, 1) + Track(kNoteAndEnd, 1000), 96, 1, true, kNoteAndEnd},
    {"UnknownChunkSkipped", Header(0, 1) + Chunk("Junk", {1, 2, 3}) + Track(kNoteAndEnd), 96, 1, false,
     kNoteAndEnd},
    {"SecondTrackMissing", Header(1, 2) + Track(kNoteAndEnd), 96, 1, true, kNoteAndEnd},
    {"LongestTrackCounts", Header(1, 2) + Track(kEnd) + Track(kNote + kNote + kEnd), 192, 2, false, kEnd},
    {"InsideRmid", Rmid(Header(0, 1) + Track(kNoteAndEnd)), 96, 1, false, kNoteAndEnd},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Files, MidiMending, testing::ValuesIn(kMendCases),
                         [](const testing::TestParamInfo<MendCase>& info) { return std::string(info.param.name); });

TEST(MidiFile, RefusesWhatIsNoPlayableMidiFile)
{
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'm', 'i', 'd', 'i', ' ', 'f', 'i', 'l', 'e'}},
        {"header cut short", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1}},
        {"header length too small", Chunk("MThd", {0, 0, 0, 1}) + Track(kNoteAndEnd)},
        {"format 3", Header(3, 1) + Track(kNoteAndEnd)},
        {"no ticks per quarter", Header(0, 1, 0) + Track(kNoteAndEnd)},
        {"SMPTE time", Header(0, 1, 0xE728) + Track(kNoteAndEnd)},
        {"no track", Header(0, 1)},
        {"only an unknown chunk", Header(0, 1) + Chunk("Junk", {1, 2, 3})},
        {"no length", Header(0, 1) + Track(Bytes{0x00, 0x90, 0x3C, 0x64} + kEnd)},
        {"RMID without data", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'R', 'M', 'I', 'D'}},
    };
    // The case "no length" has a note-on at tick 0 and an End of Track right after it, so it adds
    // up to 0 ticks and is refused although its events are well formed.
    for (const auto& c : cases) {
        MidiSong song;
        const Status s = ParseMidiFile(c.file, &song);
        EXPECT_EQ(s.GetCode(), Status::damaged) << c.name;
        EXPECT_FALSE(s.Detail().isEmpty()) << c.name;
    }
}

TEST(MidiFile, ReadsRealFilesAndRefusesOthers)
{
    MidiSong song;
    EXPECT_TRUE(ReadMidiFile(TestDataPath("midi/valid/test-c-major-scale.mid"), &song).Ok());
    EXPECT_EQ(song.ticks, 768u);
    EXPECT_FALSE(song.damaged);

    // The last byte of its End of Track is missing: everything before it plays.
    EXPECT_TRUE(ReadMidiFile(TestDataPath("midi/bad/test-corrupt-file-missing-byte.mid"), &song).Ok());
    EXPECT_EQ(song.ticks, 768u);
    EXPECT_TRUE(song.damaged);

    const QString notMidi = TestDataPath("midi/bad/test-not-a-midi-file.mid");
    EXPECT_EQ(ReadMidiFile(notMidi, &song).GetCode(), Status::damaged);
    EXPECT_EQ(ReadMidiFile(notMidi, &song).Path(), notMidi);
    // A missing file and a folder cannot be read at all, which has a different code from content
    // that was read and is not MIDI.
    for (const QString& path : {TempDir() + "/missing.mid", TempDir()})
        EXPECT_EQ(ReadMidiFile(path, &song).GetCode(), Status::cannotRead) << path.toStdString();
}

}  // namespace

namespace {

// Each file of the shared set cut at each length, and with each byte in turn
// damaged (a few hundred places in the larger files): refused, or mended into a file that reads the same again. Under
// the sanitizers this also shows that nothing is read outside the bytes.
TEST(MidiFile, CutsAndBadBytesAreRefusedOrMended)
{
    const QDir root(TestDataPath("midi"));
    int files = 0;
    for (const QString& folder : QStringList{"valid", "edge", "bad"}) {
        for (const QFileInfo& info : QDir(root.filePath(folder)).entryInfoList({"*.mid"}, QDir::Files)) {
            SCOPED_TRACE(info.fileName().toStdString());
            ++files;
            QFile file(info.filePath());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray data = file.readAll();
            const Bytes whole(data.begin(), data.end());
            // The ASSERT inside returns from the lambda alone, so a bad place is reported and the
            // loops go on with the next.
            auto check = [](std::span<const std::uint8_t> bytes, std::size_t at) {
                MidiSong song, again;
                if (!ParseMidiFile(bytes, &song).Ok())
                    return;
                ASSERT_TRUE(ParseMidiFile(song.smf, &again).Ok()) << at;
                EXPECT_FALSE(again.damaged) << at;
                EXPECT_EQ(again.ticks, song.ticks) << at;
            };
            // At most some 500 places a file, spread over it.
            const std::size_t step = std::max<std::size_t>(1, whole.size() / 500);
            // The step comes from a whole-number division: 600 bytes give step 1, 1500 bytes give
            // step 3. Cut 0 tries empty input.
            for (std::size_t cut = 0; cut < whole.size(); cut += step)
                check(std::span(whole).first(cut), cut);
            // The top bit turns a data byte into a status byte and back.
            Bytes bad = whole;
            for (std::size_t at = 0; at < bad.size(); at += step) {
                bad[at] ^= 0x80;
                check(bad, at);
                // Puts the byte back, so that one byte at a time is wrong.
                bad[at] = whole[at];
            }
        }
    }
    // An absent folder lists no files, and the loops would then pass without checking anything;
    // the count catches that.
    EXPECT_EQ(files, 11);
}

}  // namespace
