// Embedded files through the real editor: inserting, opening with the desktop's
// application, taking a change back, and refusing to run programs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <optional>

#include <csignal>
#include <sys/resource.h>

#include "../dialogs/dialog_answer.h"
#include "app/kivelon_app.h"
#include "dialogs/insert_object_dlg.h"
#include "document/cntr_item.h"
#include "document/kivelon_doc.h"
#include "document/ole_package.h"
#include "document/page_canvas.h"
#include "editor_window.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "view/item_activation.h"
#include "view/kivelon_view.h"

namespace {

// An editor window whose activation never reaches the desktop: its opener is replaced by one that
// notes the path in `opened` and reports success. Tests send commands through the router, then
// compare `opened` with the state of the canvas and the document. The lambda keeps `this`, so an
// Editor must stay where it was built.
struct Editor : EditorWindow {
    Editor() : EditorWindow(QSize())
    {
        view()->ItemActivation()->m_pfnOpen = [this](const QString& path) {
            opened << path;
            return true;
        };
    }
    // Inserts `file` through the insert dialog.
    void InsertFile(const QString& file)
    {
        // The answer must exist before the command is sent, because Execute returns only once the
        // dialog has been shown and answered.
        DialogAnswer answer([&](CDialogBase& d) {
            d.CheckRadioButton(IDC_INSERT_NEW, IDC_INSERT_FROM_FILE, IDC_INSERT_FROM_FILE);
            d.SetDlgItemText(IDC_INSERT_FILE, file);
            d.accept();
        });
        app.GetRouter()->Execute(ID_OLE_INSERT_NEW);
        EXPECT_EQ(answer.shown, 1);
    }
    QStringList opened;
};

// The 2:1 size matters to callers that check the inserted rectangle, and the single colour lets
// one pixel identify the picture. QImage picks the format from the suffix, so `path` has to end in
// .png. A failed save is recorded as a test failure, but the path is still returned.
QString WritePng(const QString& path, QColor color)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(color);
    EXPECT_TRUE(image.save(path));
    return path;
}

}  // namespace

TEST(Items, AFileInsertedIsSelectedInFrontAndOpensWithItsApplication)
{
    Editor e;
    const QString png = WritePng(TempDir() + "/face.png", Qt::green);
    e.InsertFile(png);
    ASSERT_EQ(e.canvas().GetPageListCount(), 1);
    const CPageObject& obj = *e.canvas().PageListObject(0);
    EXPECT_EQ(obj.GetType(), OBJTYPE_OLE);
    // 40 x 20 pixels scaled to 200 wide gives 100 high, so from (10, 10) the far corner is (210,
    // 110).
    EXPECT_EQ(obj.GetRect(), (RECT{10, 10, 210, 110}));  // the picture's proportions, 200 units wide
    EXPECT_TRUE(obj.IsSelected());
    EXPECT_TRUE(e.canvas().IsUndoAvailable());
    EXPECT_TRUE(e.app.GetDocument()->IsModified());
    EXPECT_TRUE(e.opened.isEmpty());  // from a file: not opened at once

    // The verb opens a private copy; its changes come back into the item.
    ASSERT_TRUE(e.app.GetRouter()->IsEnabled(ID_OLE_VERB_FIRST));
    e.app.GetRouter()->Execute(ID_OLE_VERB_FIRST);
    ASSERT_EQ(e.opened.size(), 1);
    const QString copy = e.opened[0];
    EXPECT_EQ(QFileInfo(copy).fileName(), "face.png");
    // Masking leaves just the group and other read bits of the folder around the copy; neither may
    // be set.
    EXPECT_EQ(QFile::permissions(QFileInfo(copy).path()) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_TRUE(e.canvas().IsItemActive());
    EXPECT_FALSE(e.app.GetRouter()->IsEnabled(ID_TOOL_LINE));
    // Inserting has already set the flag. Without clearing it, the later check would pass even if
    // the edit never reached the document.
    e.app.GetDocument()->SetModifiedFlag(FALSE);
    // The spy is connected before the file is written, so a signal sent early cannot be missed.
    QSignalSpy changed(e.view()->ItemActivation(), &CItemActivation::itemChanged);
    WritePng(copy, Qt::magenta);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(e.app.GetDocument()->IsModified());
    // Read from the item's storage and not from the file on disk, which shows that the new bytes
    // really came back. PNG is lossless, so the colour can be compared exactly.
    std::optional<PackagedFile> file = ReadPackage(obj.GetItem()->Storage());
    ASSERT_TRUE(file);
    EXPECT_EQ(QImage::fromData(QByteArray(reinterpret_cast<const char*>(file->data.data()), qsizetype(file->data.size())))
                  .pixel(0, 0),
              QColor(Qt::magenta).rgb());
    // Ending it removes the private copy.
    e.app.GetRouter()->Execute(ID_CANCEL_EDIT_CNTR);
    EXPECT_FALSE(e.canvas().IsItemActive());
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST(Items, ANewPictureOpensAtOnce)
{
    Editor e;
    // Accepts the dialog untouched, so its default choices have to lead to a new picture.
    DialogAnswer answer([](CDialogBase& d) { d.accept(); });
    e.app.GetRouter()->Execute(ID_OLE_INSERT_NEW);
    ASSERT_EQ(e.opened.size(), 1);
    EXPECT_TRUE(e.opened[0].endsWith(".png"));
    EXPECT_FALSE(QImage(e.opened[0]).isNull());
    // A new document ends the activation and removes the copy.
    MessageBoxRecorder no(IDNO);
    // No cancel command comes first: the item is still active here, and replacing the document has
    // to end that by itself.
    e.app.OnFileNew();
    EXPECT_FALSE(QFileInfo::exists(e.opened[0]));
}

TEST(Items, ProgramsAndScriptsAreNeverRun)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Some cases have a telling name, others only telling contents, such as readme.txt with a
    // script's first line. Lengths are given where needed: the zero bytes in cached.pyc would
    // otherwise cut its 8 bytes down to 4. "\x7f" stands apart from "ELF" because the E would be
    // read as another hex digit.
    const Case cases[] = {
        {"tool", QByteArray("\x7f" "ELF\x02\x01\x01", 7)},
        {"setup.exe", "MZ\x90"},
        {"readme.txt", "#!/bin/sh\nrm -rf ~\n"},
        {"launch.desktop", "[Desktop Entry]\nExec=sh\n"},
        {"run.sh", "echo hi\n"},
        {"tool.pyw", "import os\n"},
        {"tool.pyz", QByteArray("PK\x03\x04", 4)},
        {"cached.pyc", QByteArray("\xa7\x0d\x0d\x0a\0\0\0\0", 8)},
        {"app.flatpakref", "[Flatpak Ref]\nName=org.example.App\nUrl=https://example.org/repo/\n"},
    };
    for (const Case& c : cases) {
        // A fresh window for each case, so `opened` starts empty and the verb acts on this case's
        // item.
        Editor e;
        const QString path = TempDir() + "/" + c.name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closed before inserting, so that buffered bytes are on disk when the editor reads the
        // file.
        f.close();
        e.InsertFile(path);
        // Refused with a reason; the user may keep a copy elsewhere instead.
        QString saved = TempDir() + "/kept-" + c.name;
        // Stands in for the save dialog and ignores the suggested name. The Yes given below is
        // what accepts the offer to keep a copy.
        e.view()->m_pfnAskSavePath = [&](const QString&) { return saved; };
        MessageBoxRecorder yes(IDYES);
        e.app.GetRouter()->Execute(ID_OLE_VERB_FIRST);
        EXPECT_TRUE(e.opened.isEmpty()) << c.name;
        ASSERT_EQ(yes.messages.size(), 1) << c.name;
        EXPECT_TRUE(yes.messages[0].contains(QString::fromUtf8("開きません"))) << yes.messages[0].toStdString();
        EXPECT_FALSE(e.canvas().IsItemActive());
        QFile kept(saved);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(kept.readAll(), c.bytes);
        // The kept copy has the same bytes but no execute permission, so saving it does not make
        // it runnable.
        EXPECT_FALSE(QFileInfo(saved).isExecutable());
    }
}

TEST(Items, ADoubleClickOpensAndAClickOutsideEndsIt)
{
    Editor e;
    e.InsertFile(WritePng(TempDir() + "/face.png", Qt::green));
    // Sends one event straight to the viewport. `buttons` is what remains held after the event,
    // hence NoButton for a release, although the left button caused it.
    auto click = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent ev(type, at, e.view()->viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                       buttons, Qt::NoModifier);
        QApplication::sendEvent(e.view()->viewport(), &ev);
    };
    // The sequence Qt delivers for a real double click: press, release, double click, release.
    click(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    click(QEvent::MouseButtonRelease, QPoint(100, 100), Qt::NoButton);
    click(QEvent::MouseButtonDblClick, QPoint(100, 100), Qt::LeftButton);
    click(QEvent::MouseButtonRelease, QPoint(100, 100), Qt::NoButton);
    // Lets work queued by the mouse events run before the result is checked.
    QApplication::processEvents();
    ASSERT_EQ(e.opened.size(), 1);
    EXPECT_TRUE(e.canvas().IsItemActive());
    click(QEvent::MouseButtonPress, QPoint(500, 500), Qt::LeftButton);
    click(QEvent::MouseButtonRelease, QPoint(500, 500), Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(e.canvas().IsItemActive());
}

TEST(Items, AnObjectOfAnyNameOpens)
{
    // 300 bytes of name: more than a file system takes.
    Editor e;
    // 74 characters of 3 bytes are 222, plus 74 and the 4 of ".png" makes 300 bytes, though only
    // 152 UTF-16 units. A limit counted in characters would let this name through.
    const QString label = QString(74, QChar(0x7D75)) + QString(74, 'a') + ".png";  // 絵...
    ASSERT_EQ(label.toUtf8().size(), 300);
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "png");
    // The item is built directly in the document, since no file with so long a name could be put
    // on disk for the insert dialog.
    CKivelonCntrItem* item = e.app.GetDocument()->AddItem();
    item->SetItemNumber(e.app.GetDocument()->GetNewItemNumber());
    item->SetStorage(MakePackageStorage(PackagedFile{label, {}, {png.begin(), png.end()}}));
    e.canvas().CreateOleObject(item);
    MessageBoxRecorder messages;
    e.app.GetRouter()->Execute(ID_OLE_VERB_FIRST);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('\n').toStdString();
    ASSERT_EQ(e.opened.size(), 1);
    const QString name = QFileInfo(e.opened[0]).fileName();
    EXPECT_LE(name.toUtf8().size(), 200);
    EXPECT_TRUE(name.endsWith(".png"));
    // Without its suffix the name must be an exact beginning of the label, so the cut may not
    // split a character. Of 200 bytes, 196 are left for the stem, which holds at most 65 whole
    // 3-byte characters (195 bytes).
    EXPECT_TRUE(label.startsWith(name.chopped(4)));
    EXPECT_EQ(QImage(e.opened[0]).pixel(0, 0), QColor(Qt::red).rgb());
    e.app.GetRouter()->Execute(ID_CANCEL_EDIT_CNTR);

    // A copy that cannot be written is refused with a reason in Japanese (here
    // a file size limit makes writes fail as on a full disk).
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error instead.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = old;
    // Far less than any PNG needs. Only the soft limit is lowered, so it can be raised again
    // without privileges.
    tiny.rlim_cur = 16;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    // The limit covers the whole process, so it surrounds this one command and is lifted before
    // the next ASSERT, which could leave the test early.
    e.app.GetRouter()->Execute(ID_OLE_VERB_FIRST);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previous);
    ASSERT_EQ(messages.messages.size(), 1);
    EXPECT_EQ(messages.messages[0], QString::fromUtf8("%1 を作業用フォルダに書き出せません。ファイルが大きすぎます。").arg(name))
        << messages.messages[0].toStdString();
    EXPECT_FALSE(e.canvas().IsItemActive());
    // Still the one path from the first activation: the opener was not called for the failed copy.
    EXPECT_EQ(e.opened.size(), 1);
}

TEST(Items, CopiesLeftWhenAnEditorDiedGoAtTheNextStart)
{
    // A copy that a running editor holds, and the folder of one that died.
    CKivelonDoc doc;
    doc.OnNewDocument();
    CKivelonCntrItem* item = doc.AddItem();
    item->SetStorage(MakePackageStorage(PackagedFile{"held.txt", {}, {'a'}}));
    // Plays the other running editor: an activation with no window, which keeps its copy open
    // while `next` starts.
    CItemActivation running;
    running.m_pfnOpen = [](const QString&) { return true; };
    ASSERT_TRUE(running.Activate(doc.GetCanvas(), item).Ok());
    // Two steps up from the copy: past its own folder to the directory where such folders lie side
    // by side.
    const QString root = QFileInfo(QFileInfo(running.FilePath()).path()).path();
    const QString stale = root + "/kivelon-item-Ab3dE9";
    // A nested folder and a file inside mean that the cleanup has to remove the whole tree; a
    // plain rmdir would fail.
    ASSERT_TRUE(QDir().mkpath(stale + "/sub"));
    QFile left(stale + "/left.txt");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.close();
    // Not ours: another name, and a file rather than a folder.
    ASSERT_TRUE(QDir().mkpath(root + "/kivelon-other"));
    QFile file(root + "/kivelon-item-Zz9yX8");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // Constructing the window is the start being tested; no command is needed for the cleanup.
    Editor next;
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(running.FilePath()));
    EXPECT_TRUE(QFileInfo::exists(root + "/kivelon-other"));
    EXPECT_TRUE(QFileInfo::exists(file.fileName()));
    running.Deactivate();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(running.FilePath()).path()));
}

TEST(Items, APipeADeviceOrAHugeFileIsNotEmbeddedAndAPipeForTheCopyIsNotRead)
{
    Editor e;
    const QString dir = TempDir();
    const QString face = WritePng(dir + "/face.png", Qt::green);
    // Refused by the dialog, which stays open.
    for (const QString& path : {dir, LinkToZero(dir + "/zero.png")}) {
        SCOPED_TRACE(path.toStdString());
        MessageBoxRecorder box;
        DialogAnswer answer([&](CDialogBase& d) {
            d.CheckRadioButton(IDC_INSERT_NEW, IDC_INSERT_FROM_FILE, IDC_INSERT_FROM_FILE);
            d.SetDlgItemText(IDC_INSERT_FILE, path);
            d.accept();
            EXPECT_TRUE(d.isVisible());
            // The refusal leaves the dialog running, so it must be ended here or Execute would not
            // return.
            d.EndDialog(IDCANCEL);
        });
        e.app.GetRouter()->Execute(ID_OLE_INSERT_NEW);
        EXPECT_EQ(box.messages, QStringList{QString::fromUtf8("%1 はファイルではないため、埋め込めません。").arg(path)});
    }
    // Refused when read: too large, or a pipe put in the file's place after the dialog.
    const QString swapped = dir + "/swapped.png";
    QFile::copy(face, swapped);
    // Declared outside the cases so that the pipe, made only in mid-command, lasts until the test
    // ends.
    std::optional<CNamedPipe> swappedPipe;
    const struct {
        QString path;
        std::function<void()> afterDialog;
        const char* says;
    } cases[] = {
        {SparseFile(dir + "/huge.png", kMaxPackagedFileSize + 1), [] {}, "読み込めるのは 1 GB までです。"},
        {swapped,
         [&] {
             // The name has to be free before a pipe can be created under it. `swapped` is a copy,
             // so `face` remains for the insertion further down.
             QFile::remove(swapped);
             swappedPipe.emplace(swapped);
         },
         "名前付きパイプで、ファイルではありません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        MessageBoxRecorder box;
        DialogAnswer answer([&](CDialogBase& d) {
            d.CheckRadioButton(IDC_INSERT_NEW, IDC_INSERT_FROM_FILE, IDC_INSERT_FROM_FILE);
            d.SetDlgItemText(IDC_INSERT_FILE, c.path);
            d.accept();
            // Runs after the dialog has accepted the path but before control goes back to the
            // insert command, so the later read meets the pipe.
            c.afterDialog();
        });
        e.app.GetRouter()->Execute(ID_OLE_INSERT_NEW);
        ASSERT_EQ(box.messages.size(), 1);
        EXPECT_TRUE(box.messages[0].contains(c.path) && box.messages[0].contains(QString::fromUtf8(c.says)))
            << box.messages[0].toStdString();
    }
    // Both are checked, because a failed insert could leave an item in the document without any
    // object on the page.
    EXPECT_EQ(e.canvas().GetObjectCount(), 0);
    EXPECT_TRUE(e.app.GetDocument()->Items().empty());

    // The private copy made a pipe while it is open: what the item holds stays.
    e.InsertFile(face);
    const CPageObject& obj = *e.canvas().PageListObject(0);
    // A copy of the bytes, taken before activation, to compare with after the item is closed.
    const std::vector<std::uint8_t> before = ReadPackage(obj.GetItem()->Storage())->data;
    e.app.GetRouter()->Execute(ID_OLE_VERB_FIRST);
    ASSERT_EQ(e.opened.size(), 1);
    ASSERT_TRUE(QFile::remove(e.opened[0]));
    {
        // The pipe takes the copy's exact path and lasts just for the cancel command. Opening a
        // pipe for reading normally waits for a writer, so an attempt to read it back could hang
        // the editor.
        CNamedPipe copy(e.opened[0]);
        e.app.GetRouter()->Execute(ID_CANCEL_EDIT_CNTR);
        EXPECT_FALSE(e.canvas().IsItemActive());
    }
    EXPECT_EQ(ReadPackage(obj.GetItem()->Storage())->data, before);
}
