#include "media/music_player.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <thread>

#include "media/music_settings.h"
#include "offline_outputs.h"
#include "platform/profile.h"
#include "support/test_env.h"

namespace {

constexpr int kBlock = 512;

struct Played {
    double seconds = 0;  // sound rendered until the end was told
    int ends = 0;
    float peak = 0;
};

class MusicPlayerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetProfile();
        QObject::connect(&player, &CMusicPlayer::notify, [this](int code, UINT device) {
            EXPECT_EQ(code, MCI_NOTIFY_SUCCESSFUL);
            ends.push_back(device);
        });
    }

    // Pulls sound from the last output until the end of the piece is told,
    // then as much again as afterSeconds, for ends told twice.
    Played RenderToEnd(double limitSeconds, double afterSeconds = 0)
    {
        COfflineAudioOutput* out = outputs.Last();
        const std::size_t before = ends.size();
        Played p;
        while (ends.size() == before && out->SecondsRendered() < limitSeconds) {
            out->Render(kBlock);
            QCoreApplication::processEvents();
        }
        p.seconds = out->SecondsRendered();
        p.peak = out->TakePeak();
        const double stop = p.seconds + afterSeconds;
        while (out->SecondsRendered() < stop) {
            out->Render(kBlock);
            QCoreApplication::processEvents();
        }
        p.ends = int(ends.size() - before);
        return p;
    }

    COfflineOutputs outputs;
    CMusicPlayer player{outputs.Factory()};
    std::vector<UINT> ends;
};

struct Piece {
    const char* file;
    double seconds;
};

// Lengths as an independent reader (mido 1.2.10) gives them. Files it refuses
// were measured mended by hand: the missing byte put back, the unknown chunk
// taken out; the two sequences of the type 2 file play at once.
constexpr Piece kPieces[] = {
    {"valid/python-midi_mary.mid", 18.507},
    {"valid/test-2-tracks-type-1.mid", 4.5},
    {"valid/test-all-gm-percussion.mid", 137.25},
    {"valid/test-c-major-scale.mid", 4.0},
    {"valid/test-rpn-00-05-modulation-depth-range.mid", 17.0},
    {"edge/test-2-tracks-type-0.mid", 4.5},
    {"edge/test-2-tracks-type-2.mid", 4.5},
    {"edge/test-non-midi-track.mid", 4.0},
    {"edge/test-vlq-4-byte.mid", 4.0},
    {"bad/test-corrupt-file-missing-byte.mid", 4.0},
};

TEST_F(MusicPlayerTest, EveryPiecePlaysItsLengthAndTellsItsEndOnce)
{
    for (const Piece& piece : kPieces) {
        SCOPED_TRACE(piece.file);
        const UINT device = player.Play(TestDataPath(QStringLiteral("midi/") + piece.file));
        ASSERT_NE(device, 0u);
        const Played p = RenderToEnd(piece.seconds * 1.5 + 5, 3.0);
        EXPECT_NEAR(p.seconds, piece.seconds, piece.seconds * 0.10);
        EXPECT_GT(p.peak, 0.01f) << "no sound";
        EXPECT_EQ(p.ends, 1);
        EXPECT_EQ(ends.back(), device);
        EXPECT_EQ(player.Close(device), TRUE);
        EXPECT_FALSE(outputs.Last()->IsOpen());
    }
}

TEST_F(MusicPlayerTest, APieceCutShortPlaysWhatItHoldsAndEnds)
{
    QFile whole(TestDataPath("midi/valid/test-all-gm-percussion.mid"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    const QString path = TempDir() + "/half.mid";
    QFile half(path);
    ASSERT_TRUE(half.open(QIODevice::WriteOnly));
    half.write(bytes.left(bytes.size() / 2));
    half.close();

    ASSERT_NE(player.Play(path), 0u);
    const Played p = RenderToEnd(200);
    EXPECT_EQ(p.ends, 1);
    EXPECT_GT(p.seconds, 30.0);
    EXPECT_LT(p.seconds, 110.0);
}

TEST_F(MusicPlayerTest, EachPlayStartsAtTheBeginning)
{
    const QString path = TestDataPath("midi/valid/test-c-major-scale.mid");
    const UINT first = player.Play(path);
    ASSERT_NE(first, 0u);
    // Half way through, closed, and opened again.
    while (outputs.Last()->SecondsRendered() < 2.0)
        outputs.Last()->Render(kBlock);
    player.Close(first);
    const UINT second = player.Play(path);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_NEAR(RenderToEnd(10).seconds, 4.0, 0.4);
}

TEST_F(MusicPlayerTest, TheEndOfAClosedDeviceIsNotTold)
{
    const UINT device = player.Play(TestDataPath("midi/valid/test-c-major-scale.mid"));
    ASSERT_NE(device, 0u);
    COfflineAudioOutput* out = outputs.Last();
    // The end is reached, but the device closes before the word arrives.
    while (out->SecondsRendered() < 5.0)
        out->Render(kBlock);
    player.Close(device);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ends.empty());
}

TEST_F(MusicPlayerTest, FailuresLeaveNothingOpen)
{
    CNamedPipe pipe(TempDir() + "/pipe.sf2");
    const QString damagedFont = TempDir() + "/damaged.sf2";
    {
        QFile f(damagedFont);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("RIFF\x40\0\0\0sfbkLIST", 16) + QByteArray(60, '\xEE'));
    }
    const QString midi = TestDataPath("midi/valid/test-c-major-scale.mid");
    const struct {
        const char* name;
        QString file;
        QString soundFont;  // the profile's choice
        bool available, startable;
        QStringList messages;
    } cases[] = {
        {"missing file", TempDir() + "/missing.mid", {}, true, true, {}},
        {"not a MIDI file", TestDataPath("midi/bad/test-not-a-midi-file.mid"), {}, true, true, {}},
        {"a folder", TempDir(), {}, true, true, {}},
        {"missing SoundFont", midi, TempDir() + "/missing.sf2", true, true, {}},
        {"a pipe for a SoundFont", midi, pipe.Path(), true, true, {}},
        {"a device for a SoundFont", midi, LinkToZero(TempDir() + "/zero.sf2"), true, true, {}},
        {"a SoundFont damaged after its header", midi, damagedFont, true, true, {}},
        {"no SoundFont", midi, midi, true, true, {}},
        {"no audio output", midi, {}, false, true, {}},
        {"output does not start",
         midi,
         {},
         true,
         false,
         {QStringLiteral("ＭＩＤＩが使用できないか、他で使用中です。")}},
    };
    // A piece played before leaves its synthesizer for the next: another
    // SoundFont must not be taken for it.
    ASSERT_EQ(player.Close(player.Play(midi)), TRUE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteProfileString(profile::kSettings, music::kSoundFont, c.soundFont);
        outputs.m_bAvailable = c.available;
        outputs.m_bStartable = c.startable;
        const int made = outputs.Count();
        MessageBoxRecorder box;
        EXPECT_EQ(player.Play(c.file), 0u);
        EXPECT_EQ(box.messages, c.messages);
        if (outputs.Count() > made) {
            EXPECT_FALSE(outputs.Last()->IsOpen());
        }
    }
}

TEST_F(MusicPlayerTest, ClosingWaitsForTheOutputsThread)
{
    auto local = std::make_unique<CMusicPlayer>(outputs.Factory());
    ASSERT_NE(local->Play(TestDataPath("midi/valid/test-all-gm-percussion.mid")), 0u);
    std::shared_ptr<COfflineAudioOutput> out = outputs.Share(0);
    std::atomic<bool> rendering = false;
    std::thread sound([&] {
        while (out->Render(64))
            rendering = true;
    });
    while (!rendering)
        std::this_thread::yield();
    // The player goes with its devices; the thread ends as a driver's would.
    local.reset();
    sound.join();
    EXPECT_FALSE(out->IsOpen());
    EXPECT_GT(out->FramesRendered(), 0);
}

}  // namespace

namespace {

// The real output, with whatever sound this machine has: none on a build
// machine, where Play must fail quietly; on a desktop the piece starts.
TEST(SystemAudioOutput, PlaysOrFailsQuietly)
{
    ResetProfile();
    MessageBoxRecorder box;
    CMusicPlayer player;
    const UINT device = player.Play(TestDataPath("midi/valid/test-c-major-scale.mid"));
    EXPECT_TRUE(box.messages.isEmpty());
    if (device != 0) {
        EXPECT_EQ(player.Close(device), TRUE);
    }
}

}  // namespace
