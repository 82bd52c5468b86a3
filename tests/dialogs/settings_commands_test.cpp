// The colour, directory and page commands through the real application, view
// and router, with the real dialogs answered as a user would.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>

#include "app/kivelon_app.h"
#include "dialog_answer.h"
#include "dialog_steps.h"
#include "dialogs/color_settings_dlg.h"
#include "dialogs/dir_settings_dlg.h"
#include "dialogs/page_dlg.h"
#include "document/page_canvas.h"
#include "media/dir_select_dlg.h"
#include "platform/profile.h"
#include "render/pixels.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "view/kivelon_view.h"

namespace {

// Starts the whole application for one test. The profile is emptied before InitInstance, so
// settings stored by an earlier test cannot reach the new canvas, and the window is made large
// enough to show the areas whose pixels are counted, which reach to 340.
struct AppFixture {
    AppFixture()
    {
        ResetProfile();
        app.m_bShowDialogs = false;
        app.InitInstance({"--no-splash"});
        app.GetMainWnd()->resize(600, 500);
    }
    CPageCanvas& canvas() { return *app.GetDocument()->GetCanvas(); }
    CCommandRouter& router() { return *app.GetRouter(); }
    CKivelonView* view() { return app.GetView(); }
    // The view as it shows now.
    QImage Screen() { return view()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    CKivelonApp app;
};

// These are QRgb values with red in the high colour byte. Pens and profile hold COLORREF, which
// has red in the low byte, so the two kinds must not be compared with each other.
constexpr QRgb kMagenta = qRgb(255, 0, 255);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);

}  // namespace

TEST(SettingsCommands, ColoursReloadThePensAfterOkAndTheViewIsRepaintedEitherWay)
{
    AppFixture f;
    auto line = std::make_unique<CPageObject>();
    line->SetTypeAndRect(OBJTYPE_LINE, RECT{100, 100, 200, 160});
    line->SetLine(ID_LINE_STRAIGHT, ID_LINE_WIDTH1, ID_LINE_SOLID);
    line->SetPage(1);
    f.canvas().AddObject(std::move(line));
    // The object was added directly to the canvas, so the page list is rebuilt and the view drawn
    // anew before its line can be counted. The green is the frame pen's starting colour, 0x00FF00.
    f.canvas().RebuildPageList();
    f.view()->InvalidateAll(true);
    ASSERT_GT(CountPixels(f.Screen(), QRect(90, 90, 120, 80), kGreen), 100);

    // Cancel has to come first: its pass expects the green pen and an empty profile entry, and the
    // OK pass changes both on the same application.
    for (int end : {IDCANCEL, IDOK}) {
        // A mark on the screen that only a repaint takes away.
        {
            CBrush magenta(RGB(255, 0, 255));
            f.view()->BackBufferDC()->FillRect(RECT{300, 300, 340, 340}, &magenta);
        }
        // The mark is 40 by 40, so 1600 pixels show that it reached the screen whole. Without this
        // check the later count of 0 would prove nothing.
        ASSERT_EQ(CountPixels(f.Screen(), QRect(300, 300, 40, 40), kMagenta), 1600);
        QString title;
        QStringList buttons;
        DialogAnswer answer([&](CDialogBase& d) {
            ClickRow(d, IDC_PEN_KIND, PEN_FRAME);
            // Set up before the click that opens the colour dialog, so that the answer is waiting
            // when it appears.
            WhenOpens<QColorDialog>([&](QColorDialog& cd) {
                title = cd.windowTitle();
                for (QPushButton* b : cd.findChildren<QPushButton*>())
                    buttons << b->text();
                // Red is accepted here in both passes. What differs is how the outer dialog ends,
                // so the Cancel pass shows that an accepted colour is still dropped with it.
                cd.setCurrentColor(Qt::red);
                cd.accept();
            });
            Click(d, IDC_PEN_COLOR_CHANGE);
            Click(d, end);
        });
        EXPECT_TRUE(f.router().Execute(ID_OPTION_COLORS));
        // Two dialogs open in each pass, but the colour dialog is Qt's own and no CDialogBase, so
        // the count is 1.
        EXPECT_EQ(answer.shown, 1);
        // The standard dialog speaks the program's language.
        EXPECT_EQ(title, QString::fromUtf8("色を選択"));
        EXPECT_TRUE(buttons.contains(QString::fromUtf8("キャンセル"))) << buttons.join(", ").toStdString();

        const QImage screen = f.Screen();
        EXPECT_EQ(CountPixels(screen, QRect(300, 300, 40, 40), kMagenta), 0) << end;
        const COLORREF frame = f.canvas().FramePens().Pen(PEN_FRAME).color;
        if (end == IDCANCEL) {
            EXPECT_EQ(frame, 0x00FF00u);
            // The default of -1 comes back when the entry is absent, and no RGB value equals it,
            // so this proves that Cancel stored nothing.
            EXPECT_EQ(GetProfileInt("Settings", "Pen1 Color", -1), -1);
            EXPECT_GT(CountPixels(screen, QRect(90, 90, 120, 80), kGreen), 100);
        } else {
            EXPECT_EQ(frame, RGB(255, 0, 0));
            EXPECT_EQ(GetProfileInt("Settings", "Pen1 Color", -1), int(RGB(255, 0, 0)));
            // The untouched background now comes from the profile as dotted.
            EXPECT_EQ(f.canvas().FramePens().Pen(PEN_BACKGROUND).style, PS_DOT);
            EXPECT_GT(CountPixels(screen, QRect(90, 90, 120, 80), kRed), 100);
            EXPECT_EQ(CountPixels(screen, QRect(90, 90, 120, 80), kGreen), 0);
        }
    }
    EXPECT_FALSE(f.app.GetDocument()->IsModified());
}

TEST(SettingsCommands, DirectoriesAreChosenInTheDirectoryChooserAndStoredOnOk)
{
    AppFixture f;
    const QString root = TempDir();
    const QString pictures = root + QString::fromUtf8("/絵本");
    const QString music = root + QString::fromUtf8("/音楽");
    ASSERT_TRUE(QDir().mkpath(pictures) && QDir().mkpath(music));
    WriteProfileString("INST_SET", "MUSIC_DIR", music);
    QStringList chooserStarts;
    // One callback answers both the settings dialog and the chooser that opens from inside it. The
    // object name, which carries the resource number, tells which one is being shown.
    DialogAnswer answer([&](CDialogBase& d) {
        if (d.objectName() == QString::number(IDD_DIR_SELECT)) {
            chooserStarts << Text(d, IDC_DIR_PATH);
            auto* list = qobject_cast<QListWidget*>(d.GetDlgItem(IDC_DIR_LIST));
            const auto found = list->findItems(QString::fromUtf8("絵本"), Qt::MatchExactly);
            // The first chooser starts in the root folder and finds the picture folder there. The
            // second starts in the music folder, which is empty, and takes this branch.
            if (found.isEmpty()) {
                Click(d, IDCANCEL);
                return;
            }
            // Lays the rows out at once, so that the row found has a position when it is clicked.
            list->doItemsLayout();
            ClickRow(d, IDC_DIR_LIST, list->row(found[0]));
            Click(d, IDC_DIR_OK);
            return;
        }
        EXPECT_EQ(d.windowTitle(), QString::fromUtf8("ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘ設定"));
        // The typed path is not stored yet, but the chooser opened next must already start from
        // it, as the recorded starts show.
        Type(d, IDC_BMP_DIR, root);
        Click(d, IDC_BMP_DIR_BROWSE);
        EXPECT_EQ(Text(d, IDC_BMP_DIR), pictures);
        // Cancelled in the music folder, which has no "絵本": nothing changes.
        Click(d, IDC_MUSIC_DIR_BROWSE);
        EXPECT_EQ(Text(d, IDC_MUSIC_DIR), music);
        Click(d, IDOK);
    });
    EXPECT_TRUE(f.router().Execute(ID_OPTION_CURDIR));
    // The settings dialog and its two choosers make three.
    EXPECT_EQ(answer.shown, 3);
    EXPECT_EQ(chooserStarts, (QStringList{root, music}));
    EXPECT_EQ(GetProfileString("INST_SET", "GRP_DIR"), pictures);
    EXPECT_EQ(GetProfileString("INST_SET", "MUSIC_DIR"), music);
    EXPECT_FALSE(f.app.GetDocument()->IsModified());
}

TEST(SettingsCommands, GoToPageShowsTheChosenPageOfTheDocument)
{
    AppFixture f;
    f.canvas().SetPageCount(10);
    f.canvas().SetCurPage(2);
    // The rows run on one document and build on each other: page 7 from the first row is still
    // current after the cancelled second, which therefore expects 7 and not the typed 3.
    struct Case {
        const char* typed;
        int end;
        UINT page;
    } const cases[] = {{"7", IDOK, 7}, {"3", IDCANCEL, 7}, {"10", IDOK, 10}};
    for (const Case& c : cases) {
        QString range, shown;
        DialogAnswer answer([&](CDialogBase& d) {
            range = Text(d, IDC_PAGE_RANGE);
            shown = Text(d, IDC_PAGE_NUMBER);
            Type(d, IDC_PAGE_NUMBER, c.typed);
            Click(d, c.end);
        });
        // Read before the command, since the dialog must open with the page shown until then: 2,
        // then 7, then 7 again.
        const UINT before = f.canvas().GetCurPage();
        EXPECT_TRUE(f.router().IsEnabled(ID_PAGE_GOTO));
        EXPECT_TRUE(f.router().Execute(ID_PAGE_GOTO));
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(range, QString::fromUtf8("（ 1 ～ 10 ）"));
        EXPECT_EQ(shown, QString::number(before));
        EXPECT_EQ(f.canvas().GetCurPage(), c.page) << c.typed;
    }
    // Going to a page must leave the page count alone, even when the last page is chosen.
    EXPECT_EQ(f.canvas().GetPageCount(), 10u);
}
