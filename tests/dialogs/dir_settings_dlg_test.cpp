/*
 * Runs the folder settings dialog against a reset profile and compares what its edits show at
 * opening, what the browse buttons put into them and what the profile holds afterwards. The
 * scripts act inside the dialog's loop through DialogAnswer and hand their findings to the test's
 * locals by reference. Browsing is tried with a function set by the test, with an adapter around a
 * chooser dialog, and with Qt's file dialog when no function is set.
 */
#include "dialogs/dir_settings_dlg.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <optional>

#include "dialog_answer.h"
#include "dialog_steps.h"
#include "platform/profile.h"
#include "support/test_env.h"

namespace {

// Passed as the default when reading the profile, so that a key never written differs from one
// stored as an empty string.
constexpr const char* kMissing = "<missing>";

struct Dirs {
    QString bmp, music;
    bool operator==(const Dirs&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Dirs;
// failures then print both paths as text.
void PrintTo(const Dirs& d, std::ostream* os)
{
    *os << '{' << d.bmp.toStdString() << ", " << d.music.toStdString() << '}';
}

Dirs ProfileDirs()
{
    return {GetProfileString("INST_SET", "GRP_DIR", kMissing), GetProfileString("INST_SET", "MUSIC_DIR", kMissing)};
}

Dirs Shown(CDialogBase& d)
{
    return {Text(d, IDC_BMP_DIR), Text(d, IDC_MUSIC_DIR)};
}

// A path of more than 260 bytes, with Japanese folder names.
const QString kLongPath = QStringLiteral("/home/user/") + QString::fromUtf8("絵本の絵/").repeated(30) + "end";
// Longer than a line edit holds unless told otherwise.
const QString kVeryLong = "/m/" + QString("x").repeated(40000);

}  // namespace

TEST(DirSettingsDlg, OpensWithTheProfileAndOkStoresWhatTheEditsShow)
{
    struct Case {
        const char* name;
        std::optional<Dirs> profile;
        Dirs shown;                       // at opening
        std::optional<QString> bmpTyped;  // typed into the BMP edit
        int end;
        Dirs stored;
    } const cases[] = {
        {"typed into an empty profile", std::nullopt, {"", ""}, "/srv/pictures", IDOK, {"/srv/pictures", ""}},
        {"no change", Dirs{"/a", "/b"}, {"/a", "/b"}, std::nullopt, IDOK, {"/a", "/b"}},
        // Empty is the browsers' default folder again.
        {"emptied", Dirs{"/a", "/b"}, {"/a", "/b"}, "", IDOK, {"", "/b"}},
        {"cancelled", Dirs{"/a", "/b"}, {"/a", "/b"}, "/c", IDCANCEL, {"/a", "/b"}},
        {"long path typed", std::nullopt, {"", ""}, kLongPath, IDOK, {kLongPath, ""}},
        {"long paths kept",
         Dirs{kLongPath, kVeryLong},
         {kLongPath, kVeryLong},
         std::nullopt,
         IDOK,
         {kLongPath, kVeryLong}},
    };
    // The path has 11 + 30 * 13 + 3 = 404 bytes in UTF-8 but only 164 characters, so the length
    // that matters here has to be taken from the bytes.
    ASSERT_GT(kLongPath.toUtf8().size(), 260);
    for (const Case& c : cases) {
        // Without the reset, a case with no profile of its own would open with the folders stored
        // by the case before it.
        ResetProfile();
        if (c.profile) {
            WriteProfileString("INST_SET", "GRP_DIR", c.profile->bmp);
            WriteProfileString("INST_SET", "MUSIC_DIR", c.profile->music);
        }
        Dirs shown;
        DialogAnswer answer([&](CDialogBase& d) {
            // Read before any typing, as this is the state at opening.
            shown = Shown(d);
            // An absent value leaves the edit alone, while an empty string clears it.
            if (c.bmpTyped)
                Type(d, IDC_BMP_DIR, *c.bmpTyped);
            Click(d, c.end);
        });
        CDirSettingsDlg dlg;
        EXPECT_EQ(dlg.DoModal(), c.end) << c.name;
        EXPECT_EQ(shown, c.shown) << c.name;
        // In the first case the music folder is stored as empty and not as missing, so OK writes
        // both keys even when one edit was not touched.
        EXPECT_EQ(ProfileDirs(), c.stored) << c.name;
    }
}

TEST(DirSettingsDlg, BrowsingStartsFromTheEditAndChangesOnlyThatEdit)
{
    ResetProfile();
    WriteProfileString("INST_SET", "GRP_DIR", "/pictures");
    WriteProfileString("INST_SET", "MUSIC_DIR", "/music");
    QStringList started;
    std::optional<QString> answer;  // the folder chosen; none: cancelled
    CDirSettingsDlg dlg;
    // The path goes both ways: on entry it holds the text of the edit, and on return of true the
    // chosen folder. It is recorded before being overwritten.
    dlg.m_pfnChooseDir = [&](QWidget* parent, QString* path) {
        EXPECT_EQ(parent, &dlg);
        started << *path;
        if (!answer)
            return false;
        *path = *answer;
        return true;
    };
    DialogAnswer script([&](CDialogBase& d) {
        // Typed before the other edit's browse button is clicked, to show that choosing a picture
        // folder keeps unsaved text in the music edit.
        Type(d, IDC_MUSIC_DIR, "/typed/music");
        answer = QString::fromUtf8("/選んだ/絵");
        Click(d, IDC_BMP_DIR_BROWSE);
        EXPECT_EQ(Shown(d), (Dirs{QString::fromUtf8("/選んだ/絵"), "/typed/music"}));
        // With no answer the chooser returns false, so the edit must keep its text.
        answer.reset();
        Click(d, IDC_MUSIC_DIR_BROWSE);
        EXPECT_EQ(Shown(d), (Dirs{QString::fromUtf8("/選んだ/絵"), "/typed/music"}));
        answer = "/chosen/music";
        QTest::keyClick(&d, Qt::Key_T, Qt::AltModifier);  // 参照(&T)...
        EXPECT_TRUE(QTest::qWaitFor([&] { return Text(d, IDC_MUSIC_DIR) == "/chosen/music"; }));
        // The profile waits for OK.
        EXPECT_EQ(ProfileDirs(), (Dirs{"/pictures", "/music"}));
        Click(d, IDOK);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The last two starts are equal because the cancelled browse left the typed folder in the edit
    // for the next one.
    EXPECT_EQ(started, (QStringList{"/pictures", "/typed/music", "/typed/music"}));
    EXPECT_EQ(ProfileDirs(), (Dirs{QString::fromUtf8("/選んだ/絵"), "/chosen/music"}));
}

namespace {
// A chooser with the shape the folder choosers have: a path in and out, and
// its own id for accepting.
constexpr int kAcceptId = 1009;
// The accept button's id is not IDOK, so an adapter that compared the result with IDOK would fail
// the test below.
constexpr DialogItem kChooserItems[] = {
    {DlgItemKind::DefPushButton, kAcceptId, "OK", 5, 5, 40, 14},
    {DlgItemKind::PushButton, IDCANCEL, "Cancel", 5, 25, 40, 14},
};
constexpr DialogTemplate kChooserTemplate{102, "chooser", "ＭＳ Ｐゴシック", 9, 60, 45, kChooserItems};
class CFakeChooser : public CDialogBase {
public:
    explicit CFakeChooser(QWidget* parent) : CDialogBase(kChooserTemplate, parent) {}
    QString m_strPath;
};
}  // namespace

TEST(DirSettingsDlg, AChooserDialogTakesTheStartAndGivesTheFolderOnlyWhenAccepted)
{
    // The adapter is given the id that counts as acceptance; the other results must leave the
    // caller's path as it was.
    const DirChooser choose = DirChooserOf<CFakeChooser>(kAcceptId);
    struct Case {
        int end;
        bool chosen;
        QString after;
    } const cases[] = {{kAcceptId, true, "/new"}, {IDOK, false, "/start"}, {IDCANCEL, false, "/start"}};
    for (const Case& c : cases) {
        QString seen;
        DialogAnswer answer([&](CDialogBase& d) {
            // The cast holds because the chooser is the only dialog opened while this script is
            // installed.
            auto& chooser = static_cast<CFakeChooser&>(d);
            seen = chooser.m_strPath;
            // Set in each case, even those that are not accepted, so a result copied back
            // regardless of how the dialog ended would show up as /new.
            chooser.m_strPath = "/new";
            chooser.EndDialog(c.end);
        });
        QString path = "/start";
        EXPECT_EQ(choose(nullptr, &path), c.chosen) << c.end;
        EXPECT_EQ(seen, "/start");
        EXPECT_EQ(path, c.after) << c.end;
    }
}

TEST(DirSettingsDlg, WithoutAChooserOfItsOwnItBrowsesInTheDesktopsFolderDialog)
{
    ResetProfile();
    WriteProfileString("INST_SET", "MUSIC_DIR", "/music");
    const QString pictures = TempDir();
    QString startedIn;
    DialogAnswer answer([&](CDialogBase& d) {
        Type(d, IDC_BMP_DIR, "/");
        // Must be armed before the click, which does not return until the file dialog has closed.
        WhenOpens<QFileDialog>([&](QFileDialog& fd) {
            startedIn = fd.directory().absolutePath();
            fd.setDirectory(pictures);
            // QFileDialog makes accept() protected while QDialog has it public; the call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog&>(fd).accept();  // as its Choose button does
        });
        Click(d, IDC_BMP_DIR_BROWSE);
        EXPECT_EQ(Text(d, IDC_BMP_DIR), pictures);
        WhenOpens<QFileDialog>([](QFileDialog& fd) { fd.reject(); });
        Click(d, IDC_MUSIC_DIR_BROWSE);
        EXPECT_EQ(Text(d, IDC_MUSIC_DIR), "/music");
        Click(d, IDOK);
    });
    CDirSettingsDlg dlg;
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(startedIn, "/");
    EXPECT_EQ(ProfileDirs(), (Dirs{pictures, "/music"}));
}
