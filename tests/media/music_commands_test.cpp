/*
 * Runs the music commands of a whole application through its command router and checks which
 * commands are enabled, what the status panes say and which audio outputs were opened.
 * MusicFixture prepares the profile, starts the application and swaps in offline outputs, so a
 * piece advances as PlayToEnd renders it. Tests replace the file chooser and the program starter
 * with lambdas before executing the command that uses them. Some change the working directory or
 * the environment of the process and put it back at the end. The last test checks FindMixer alone,
 * with a made-up set of installed programs.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>

#include "app/kivelon_app.h"
#include "media/desktop_mixer.h"
#include "media/midi_file.h"
#include "media/music_settings.h"
#include "offline_outputs.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "view/kivelon_view.h"

namespace {

const QString kScale = QStringLiteral("midi/valid/test-c-major-scale.mid");  // 4 s
const QString kMary = QStringLiteral("midi/valid/python-midi_mary.mid");     // 18.5 s

// The first three tell whether the command is enabled; repeatChecked tells whether Repeat is
// ticked.
struct MusicState {
    bool play, stop, repeat, repeatChecked;
    bool operator==(const MusicState&) const = default;
};
std::ostream& operator<<(std::ostream& os, const MusicState& s)
{
    return os << "{play " << s.play << ", stop " << s.stop << ", repeat " << s.repeat << ", checked " << s.repeatChecked
              << "}";
}
constexpr MusicState kNoMusic{false, false, false, false};
constexpr MusicState kStopped{true, false, true, false};
constexpr MusicState kPlaying{false, true, true, false};
constexpr MusicState kPlayingRepeat{false, true, true, true};

// The editor with the music file the profile names (none when empty).
struct MusicFixture {
    explicit MusicFixture(const QString& musicFile = {})
    {
        // The profile is emptied first so that settings from an earlier test do not carry over,
        // and the file is named before InitInstance so that the application starts with it.
        ResetProfile();
        if (!musicFile.isEmpty())
            WriteProfileString(profile::kSettings, music::kMusicFile, musicFile);
        app.m_bShowDialogs = false;
        app.InitInstance({"--no-splash"});
        // Needs the view, so it comes after InitInstance, and it has to come before the first
        // Play, which would otherwise not open an output that the test can count and render.
        view().m_pfnMakeAudioOutput = outputs.Factory();
    }
    CKivelonView& view() { return *app.GetView(); }
    CCommandRouter& router() { return *app.GetRouter(); }
    MusicState State()
    {
        // IsEnabled tells nothing about the tick, so Repeat is asked through a CCmdUI that Update
        // fills in; 1 in m_nCheck means ticked.
        CCmdUI repeat(ID_MUSIC_REPEAT);
        router().Update(&repeat);
        return {router().IsEnabled(ID_MUSIC_PLAY), router().IsEnabled(ID_MUSIC_STOP), repeat.m_bEnabled,
                repeat.m_nCheck == 1};
    }
    QString MusicPane() { return app.GetMainWnd()->findChild<QLabel*>(QStringLiteral("pane2"))->text(); }
    // Plays the sound of the open output until the view has heard of the end
    // (the output closes, or a new one opens); the seconds rendered.
    double PlayToEnd(double limit = 60)
    {
        // Kept for the whole call: when Repeat opens another output, Last would name that one,
        // while the seconds wanted are those of the piece that ended.
        COfflineAudioOutput* out = outputs.Last();
        const int count = outputs.Count();
        // The limit ends the loop if the piece never does; the returned seconds then miss the
        // expected length, and the test fails instead of hanging.
        while (out->IsOpen() && outputs.Count() == count && out->SecondsRendered() < limit) {
            out->Render(512);
            // Lets the view handle the end of the piece; the loop waits for its reaction, not
            // merely for the last sound.
            QCoreApplication::processEvents();
        }
        return out->SecondsRendered();
    }

    // Members are destroyed in reverse order, so outputs and box have to stay above app: they are
    // still there while the application shuts down and closes its output.
    COfflineOutputs outputs;
    MessageBoxRecorder box;
    CKivelonApp app;
};

TEST(MusicCommands, WithoutAMusicFileOnlySelectAndVolumeWork)
{
    MusicFixture f;
    EXPECT_EQ(f.State(), kNoMusic);
    EXPECT_TRUE(f.router().IsEnabled(ID_MUSIC_SELECT));
    EXPECT_TRUE(f.router().IsEnabled(ID_MUSIC_VOLUME));
    EXPECT_EQ(f.MusicPane(), QStringLiteral("なし"));
    f.router().Execute(ID_MUSIC_PLAY);
    EXPECT_EQ(f.outputs.Count(), 0);
    EXPECT_EQ(f.State(), kNoMusic);
}

TEST(MusicCommands, PlayAndStopAndStopAgain)
{
    MusicFixture f(TestDataPath(kScale));
    EXPECT_EQ(f.State(), kStopped);
    EXPECT_EQ(f.MusicPane(), QStringLiteral("test-c-major-scale.mid"));
    EXPECT_EQ(f.app.GetDocument()->GetMusicFile(), TestDataPath(kScale));

    f.router().Execute(ID_MUSIC_PLAY);
    EXPECT_EQ(f.State(), kPlaying);
    ASSERT_EQ(f.outputs.Count(), 1);
    EXPECT_TRUE(f.outputs.Last()->IsOpen());

    f.router().Execute(ID_MUSIC_STOP);
    EXPECT_EQ(f.State(), kStopped);
    EXPECT_FALSE(f.outputs.Last()->IsOpen());
    f.router().Execute(ID_MUSIC_STOP);
    EXPECT_EQ(f.State(), kStopped);
    EXPECT_EQ(f.outputs.Count(), 1);
    EXPECT_TRUE(f.box.messages.isEmpty());
}

TEST(MusicCommands, TheEndOfThePieceStopsOrRepeatsFromTheStart)
{
    MusicFixture f(TestDataPath(kScale));
    f.router().Execute(ID_MUSIC_PLAY);
    EXPECT_NEAR(f.PlayToEnd(), 4.0, 0.4);
    EXPECT_EQ(f.State(), kStopped);
    EXPECT_EQ(f.outputs.Count(), 1);

    f.router().Execute(ID_MUSIC_REPEAT);
    f.router().Execute(ID_MUSIC_PLAY);
    EXPECT_EQ(f.State(), kPlayingRepeat);
    for (int round = 1; round <= 3; ++round) {
        // Each end closes the output and opens a new one at the beginning.
        EXPECT_NEAR(f.PlayToEnd(), 4.0, 0.4) << round;
        // One output from the first play, one from the play with Repeat on, and one more per
        // round: 3 after round 1, 5 after round 3. Share counts from 0, so Share(round) is the
        // output that has just ended.
        EXPECT_EQ(f.outputs.Count(), 2 + round);
        EXPECT_FALSE(f.outputs.Share(round)->IsOpen());
        EXPECT_EQ(f.State(), kPlayingRepeat);
    }
    // Repeat turned off while the piece plays: it ends as usual.
    f.router().Execute(ID_MUSIC_REPEAT);
    EXPECT_EQ(f.State(), kPlaying);
    EXPECT_NEAR(f.PlayToEnd(), 4.0, 0.4);
    EXPECT_EQ(f.State(), kStopped);
    EXPECT_EQ(f.outputs.Count(), 5);
}

TEST(MusicCommands, APlayThatFailsLeavesThePieceStopped)
{
    const struct {
        const char* name;
        QString file;
        bool available, startable;
        QStringList messages;
    } cases[] = {
        {"missing file", TempDir() + "/gone.mid", true, true, {}},
        {"no audio output", TestDataPath(kScale), false, true, {}},
        {"output does not start",
         TestDataPath(kScale),
         true,
         false,
         {QStringLiteral("ＭＩＤＩが使用できないか、他で使用中です。")}},
    };
    // Only an output that exists but does not start brings up a message box; a missing file or an
    // absent output leaves the piece stopped without one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MusicFixture f(c.file);
        f.outputs.m_bAvailable = c.available;
        f.outputs.m_bStartable = c.startable;
        f.router().Execute(ID_MUSIC_PLAY);
        EXPECT_EQ(f.State(), kStopped);
        EXPECT_EQ(f.box.messages, c.messages);
    }
}

// The music file is remembered, so a pipe or device chosen once is met at
// every Play: it is refused at once, each time, and the status line says why.
TEST(MusicCommands, PlayOnAPipeOrADeviceIsRefusedAtOnce)
{
    const CUnreadableFiles unreadable(TempDir(), ".mid", kMaxMidiFileSize);
    for (const auto& c : unreadable.Files()) {
        SCOPED_TRACE(c.path.toStdString());
        MusicFixture f(c.path);
        QLabel* pane = f.app.GetMainWnd()->findChild<QLabel*>(QStringLiteral("pane0"));
        for (int round = 0; round < 2; ++round) {
            f.router().Execute(ID_MUSIC_PLAY);
            EXPECT_EQ(f.State(), kStopped);
            EXPECT_EQ(f.outputs.Count(), 0);
            EXPECT_TRUE(pane->text().contains(c.path) && pane->text().contains(c.why))
                << pane->text().toStdString();
            // Emptied so that the second round cannot pass on the text left by the first.
            pane->clear();
        }
        EXPECT_TRUE(f.box.messages.isEmpty());
    }
}

TEST(MusicCommands, SelectRecordsTheFileAndSwitchesAPlayingPiece)
{
    MusicFixture f;
    QString chosen = TestDataPath(kScale);
    // chosen is captured by reference, so each later assignment sets what the next Select returns;
    // an empty path stands for a cancelled chooser.
    f.view().m_pfnChooseMusic = [&](const QString&) { return chosen; };
    f.router().Execute(ID_MUSIC_SELECT);
    EXPECT_EQ(f.State(), kStopped);
    EXPECT_EQ(f.outputs.Count(), 0);
    EXPECT_EQ(f.MusicPane(), QStringLiteral("test-c-major-scale.mid"));
    // On disk at once, for the next start.
    ResetProfileForTests();
    EXPECT_EQ(GetProfileString(profile::kSettings, music::kMusicFile), chosen);

    f.router().Execute(ID_MUSIC_PLAY);
    chosen = TestDataPath(kMary);
    f.router().Execute(ID_MUSIC_SELECT);
    EXPECT_EQ(f.State(), kPlaying);
    ASSERT_EQ(f.outputs.Count(), 2);
    EXPECT_FALSE(f.outputs.Share(0)->IsOpen());
    EXPECT_EQ(f.MusicPane(), QStringLiteral("python-midi_mary.mid"));
    EXPECT_NEAR(f.PlayToEnd(), 18.5, 1.0);

    // Cancel changes nothing.
    chosen.clear();
    f.router().Execute(ID_MUSIC_SELECT);
    EXPECT_EQ(f.app.GetDocument()->GetMusicFile(), TestDataPath(kMary));
}

TEST(MusicCommands, TheChooserOpensInTheMusicFolder)
{
    const QString cwd = TempDir();
    const QString withMusic = TempDir();
    QDir(withMusic).mkdir("MUSIC");
    const QString before = QDir::currentPath();
    const struct {
        const char* name;
        QString setting, current, expected;
    } cases[] = {
        {"the setting", "/srv/songs", withMusic, "/srv/songs"},
        {"MUSIC below the current folder", {}, withMusic, withMusic + "/MUSIC"},
        {"the current folder", {}, cwd, cwd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MusicFixture f;
        // Written after the application has started, so the folder has to be looked up when the
        // command runs. In the first case the current folder has a MUSIC folder too, which the
        // setting overrides.
        WriteProfileString(profile::kInstSet, profile::kMusicDir, c.setting);
        ASSERT_TRUE(QDir::setCurrent(c.current));
        QString folder;
        f.view().m_pfnChooseMusic = [&](const QString& at) {
            folder = at;
            return QString();
        };
        f.router().Execute(ID_MUSIC_SELECT);
        EXPECT_EQ(folder, c.expected);
        EXPECT_EQ(f.State(), kNoMusic);
    }
    QDir::setCurrent(before);
}

TEST(MusicCommands, AMusicPathLongerThan260BytesIsKeptWhole)
{
    QString dir = TempDir();
    // Counts UTF-8 bytes, not characters: each turn adds 28 bytes, a slash and nine characters of
    // three. The length comes from many short names because file systems limit a single name too.
    while (dir.toUtf8().size() < 300)
        dir += QStringLiteral("/ばっくみゅーじっく");
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString path = dir + "/scale.mid";
    ASSERT_TRUE(QFile::copy(TestDataPath(kScale), path));

    MusicFixture f(path);
    EXPECT_EQ(f.app.GetDocument()->GetMusicFile(), path);
    f.router().Execute(ID_MUSIC_PLAY);
    EXPECT_EQ(f.State(), kPlaying);
    EXPECT_NEAR(f.PlayToEnd(), 4.0, 0.4);
}

TEST(MusicCommands, ANewDocumentKeepsTheMusicAndQuittingClosesIt)
{
    // Shared ownership keeps the output alive after the fixture is gone, so it can still be asked
    // whether the application closed it.
    std::shared_ptr<COfflineAudioOutput> out;
    {
        MusicFixture f(TestDataPath(kScale));
        f.router().Execute(ID_MUSIC_PLAY);
        f.app.OnFileNew();
        EXPECT_EQ(f.State(), kPlaying);
        EXPECT_EQ(f.app.GetDocument()->GetMusicFile(), TestDataPath(kScale));
        out = f.outputs.Share(0);
        EXPECT_TRUE(out->IsOpen());
    }
    EXPECT_FALSE(out->IsOpen());
}

TEST(MusicCommands, VolumeStartsTheMixerOrSaysThereIsNone)
{
    const QString bin = TempDir();
    const QByteArray path = qgetenv("PATH"), desktop = qgetenv("XDG_CURRENT_DESKTOP");
    // A PATH that holds just an empty folder hides the mixers installed on the machine running the
    // test.
    qputenv("PATH", QFile::encodeName(bin));
    qputenv("XDG_CURRENT_DESKTOP", "XFCE");
    MusicFixture f;
    QStringList started;
    f.view().m_pfnStartProgram = [&](const QString& program, const QStringList& args) {
        started << program << args;
        return true;
    };
    f.router().Execute(ID_MUSIC_VOLUME);
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(f.box.messages.size(), 1);
    EXPECT_TRUE(f.box.messages[0].startsWith(QStringLiteral("音量を調整するﾐｷｻｰがｲﾝｽﾄｰﾙされていません。")));

    QFile mixer(bin + "/pavucontrol");
    ASSERT_TRUE(mixer.open(QIODevice::WriteOnly));
    mixer.write("#!/bin/sh\n");
    mixer.close();
    mixer.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The program appeared after the first try, so the search has to be made anew for this
    // command. The list compared below holds the path alone, so no arguments were passed.
    f.router().Execute(ID_MUSIC_VOLUME);
    EXPECT_EQ(started, QStringList{bin + "/pavucontrol"});
    EXPECT_EQ(f.box.messages.size(), 1);
    qputenv("PATH", path);
    qputenv("XDG_CURRENT_DESKTOP", desktop);
}

TEST(DesktopMixer, TheDesktopsOwnFirstThenTheSoundServers)
{
    const struct {
        const char* desktops;
        QStringList installed;
        std::optional<MixerProgram> expected;
    } cases[] = {
        {"ubuntu:GNOME", {"gnome-control-center", "pavucontrol"}, MixerProgram{"/bin/gnome-control-center", {"sound"}}},
        {"KDE", {"systemsettings"}, MixerProgram{"/bin/systemsettings", {"kcm_pulseaudio"}}},
        {"X-Cinnamon", {"cinnamon-settings"}, MixerProgram{"/bin/cinnamon-settings", {"sound"}}},
        {"MATE", {"mate-volume-control", "pavucontrol"}, MixerProgram{"/bin/mate-volume-control", {}}},
        {"GNOME", {"pavucontrol"}, MixerProgram{"/bin/pavucontrol", {}}},
        {"", {"gnome-control-center", "pavucontrol-qt"}, MixerProgram{"/bin/pavucontrol-qt", {}}},
        {"LXQt", {"pavucontrol-qt"}, MixerProgram{"/bin/pavucontrol-qt", {}}},
        {"KDE", {"gnome-control-center"}, std::nullopt},
        {"", {}, std::nullopt},
    };
    // The desktop string may be a colon-separated list, as in ubuntu:GNOME. A desktop's own
    // program is used only under that desktop: gnome-control-center is passed over with an empty
    // name or KDE, even where nothing else is installed. The pavucontrol programs are the
    // fallback, as for GNOME without its control center.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.desktops);
        const auto found = FindMixer(QString::fromLatin1(c.desktops), [&](const QString& name) {
            return c.installed.contains(name) ? "/bin/" + name : QString();
        });
        EXPECT_EQ(found.has_value(), c.expected.has_value());
        // EXPECT does not stop the test, so this guard keeps a mismatch from reading an empty
        // optional.
        if (found && c.expected) {
            EXPECT_EQ(found->program, c.expected->program);
            EXPECT_EQ(found->arguments, c.expected->arguments);
        }
    }
}

}  // namespace
