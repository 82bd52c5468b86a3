// The mouse on the page, through the real view: selecting, moving, resizing,
// bands, the tools, double clicks, the object commands and the clipboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QClipboard>
#include <QMainWindow>
#include <QMimeData>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include "app/kivelon_app.h"
#include "document/canvas_view.h"
#include "document/dib_helper.h"
#include "document/page_canvas.h"
#include "editor_window.h"
#include "platform/cp932.h"
#include "res/resource.h"
#include "text/text_edit_dlg.h"
#include "support/test_env.h"
#include "view/kivelon_view.h"

namespace {

// Plays mouse gestures and menu commands against a real editor window, then checks what the
// canvas, document, status line and clipboard hold. The gesture helpers all go through Send to the
// base's Mouse, so a gesture is the same run of press, moves with the button held, and release
// that the view gets from a user. Line puts a drawing on page 1 without using a tool, and the
// canvas owns the object whose pointer it returns. Positions given to RectAt follow the z-order,
// so the first Line on an empty page is position 0.
struct Editor : EditorWindow {
    // Mouse messages at page points (the view is not scrolled unless a test scrolls it).
    void Send(QEvent::Type type, POINT p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = {})
    {
        Mouse(type, p, buttons, mods);
    }
    void Press(POINT p, Qt::KeyboardModifiers mods = {}) { Send(QEvent::MouseButtonPress, p, Qt::LeftButton, mods); }
    void Move(POINT p) { Send(QEvent::MouseMove, p, Qt::LeftButton); }
    void Hover(POINT p) { Send(QEvent::MouseMove, p, Qt::NoButton); }
    // Qt reports the buttons still held after the event, so a release of the only button carries
    // none.
    void Release(POINT p) { Send(QEvent::MouseButtonRelease, p, Qt::NoButton); }
    void Click(POINT p, Qt::KeyboardModifiers mods = {})
    {
        Press(p, mods);
        Release(p);
    }
    void Drag(POINT from, POINT to, int steps = 4)
    {
        Press(from);
        // Multiplies before dividing, so rounding does not build up and the last step lands
        // exactly on the target. From (150,150) to (190,130) in four steps the moves are
        // (160,145), (170,140), (180,135) and (190,130).
        for (int i = 1; i <= steps; ++i)
            Move(POINT{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        Release(to);
    }
    // Qt sends the second press of a double click as MouseButtonDblClick in place of a press, so
    // the order is press, release, double click, release.
    void DoubleClick(POINT p)
    {
        Click(p);
        Send(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        Release(p);
    }
    CPageObject* Line(const RECT& r, int shape = ID_LINE_RECT)
    {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_LINE, r);
        obj->SetLine(shape, ID_LINE_WIDTH1, ID_LINE_SOLID);
        obj->SetPage(1);
        // Read before the object is added: on an empty page the first drawing gets 0 and the next
        // 1, which puts later ones on top.
        obj->SetZOrder(canvas().GetPageListCount());
        CPageObject* p = canvas().AddObject(std::move(obj));
        // The page list is what the position lookups read, so it is brought up to date before a
        // test asks for the new object.
        canvas().RebuildPageList();
        return p;
    }
    RECT RectAt(int pos) { return canvas().PageListObject(pos)->GetRect(); }
};

}  // namespace

TEST(Mouse, ClickSelectsDragMovesAndUndoPutsItBack)
{
    Editor e;
    e.Line(RECT{100, 100, 200, 200});
    e.Click(POINT{150, 150});
    EXPECT_EQ(e.canvas().GetSelCount(), 1);
    // A click without moving changes nothing and leaves no snapshot.
    EXPECT_FALSE(e.canvas().IsUndoAvailable());
    // This also shows that Line itself does not mark the document as modified, so the flag checked
    // after the drag comes from the drag.
    EXPECT_FALSE(e.app.GetDocument()->IsModified());
    e.Drag(POINT{150, 150}, POINT{190, 130});
    // The pointer went 40 right and 20 up, and every edge moved by the same amount: 100+40,
    // 100-20, 200+40, 200-20.
    EXPECT_EQ(e.RectAt(0), (RECT{140, 80, 240, 180}));
    EXPECT_TRUE(e.app.GetDocument()->IsModified());
    ASSERT_TRUE(e.router()->IsEnabled(ID_EDIT_UNDO));
    e.router()->Execute(ID_EDIT_UNDO);
    EXPECT_EQ(e.RectAt(0), (RECT{100, 100, 200, 200}));
    // The drag was four moves and a release but cost a single undo step: one undo restores the
    // start and leaves nothing more to take back.
    EXPECT_FALSE(e.router()->IsEnabled(ID_EDIT_UNDO));
    // A click on empty page area deselects.
    e.Click(POINT{500, 500});
    EXPECT_EQ(e.canvas().GetSelCount(), 0);
}

TEST(Mouse, HandlesResizeOnlyTheSelection)
{
    Editor e;
    e.Line(RECT{100, 100, 200, 200});
    CPageObject* other = e.Line(RECT{300, 100, 400, 200});
    e.Click(POINT{150, 150});
    // The cursor over a handle, and over the selection.
    e.Hover(POINT{198, 198});
    EXPECT_EQ(e.view()->CurrentCursor(), IDC_SIZENWSE);
    e.Hover(POINT{150, 150});
    EXPECT_EQ(e.view()->CurrentCursor(), IDC_HAND_OPEN);
    e.Drag(POINT{198, 198}, POINT{228, 178});
    // The corner moves by the pointer's travel and does not jump to the pointer: 200+30 and 200-20
    // give (230,180), although the drag ended at (228,178). The opposite corner stays.
    EXPECT_EQ(e.RectAt(0), (RECT{100, 100, 230, 180}));
    // A press on the handle square of an unselected object does not resize the selection.
    e.Drag(POINT{301, 101}, POINT{280, 90});
    EXPECT_EQ(e.RectAt(0), (RECT{100, 100, 230, 180}));
    // Travel is (-21,-11), so 300 becomes 279 and 100 becomes 89, with the size kept at 100 by
    // 100.
    EXPECT_EQ(other->GetRect(), (RECT{279, 89, 379, 189}));  // it was caught and moved instead
}

TEST(Mouse, BandsSelectAndGridPutStoresSnappedRectangles)
{
    Editor e;
    CPageObject* a = e.Line(RECT{13, 27, 95, 111});
    CPageObject* b = e.Line(RECT{300, 300, 350, 350});
    // The press is on empty page, so it starts a band. The band holds all of a and does not reach
    // b.
    e.Drag(POINT{5, 5}, POINT{200, 200});
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    e.canvas().SetGridPut(TRUE);
    e.Click(POINT{50, 50});
    // Each edge goes to the nearest multiple of 20 by itself: 13 to 20, 27 to 20, 95 to 100, 111
    // to 120. The size therefore changes too, from 82 by 84 to 80 by 100. With grid put on, a
    // click without movement is enough to do this.
    EXPECT_EQ(a->GetRect(), (RECT{20, 20, 100, 120}));
    // 350 is not a multiple of 20, so an unchanged b proves that only the clicked object was
    // snapped.
    EXPECT_EQ(b->GetRect(), (RECT{300, 300, 350, 350}));
}

TEST(Mouse, TheLineToolDrawsRisingLinesAndReturnsToTheCursor)
{
    Editor e;
    e.router()->Execute(ID_TOOL_LINE);
    e.canvas().SetDrawShape(ID_LINE_ELLIPSE);
    e.Drag(POINT{100, 300}, POINT{200, 200});
    ASSERT_EQ(e.canvas().GetPageListCount(), 1);
    const CPageObject& line = *e.canvas().PageListObject(0);
    // The drag ran from lower left to upper right, but the stored rectangle is normalised with top
    // above bottom. That loses the direction, so the rising flag has to keep it.
    EXPECT_EQ(line.GetRect(), (RECT{100, 200, 200, 300}));
    EXPECT_TRUE(line.GetLineRising());
    EXPECT_EQ(line.Record().m_nLineShape, ID_LINE_ELLIPSE);
    EXPECT_TRUE(line.IsSelected());
    EXPECT_EQ(e.canvas().GetTool(), ID_TOOL_CURSOR);
    // A click without moving makes a zero-size drawing, selected.
    e.router()->Execute(ID_TOOL_LINE);
    e.Click(POINT{400, 400});
    ASSERT_EQ(e.canvas().GetPageListCount(), 2);
    EXPECT_EQ(e.RectAt(1), (RECT{400, 400, 400, 400}));
    EXPECT_EQ(e.canvas().GetSelCount(), 1);
    e.router()->Execute(ID_EDIT_UNDO);
    // Each drawing is an undo step of its own: this one removes the zero-size drawing and leaves
    // the ellipse.
    EXPECT_EQ(e.canvas().GetPageListCount(), 1);
}

TEST(Mouse, TheBitmapToolPlacesTheChosenPictureOrNothing)
{
    Editor e;
    QString chosen = TestDataPath("bmp/bmpsuite/g/rgb24.bmp");
    // Stands in for the file dialog. It captures chosen by reference, so assigning a new path
    // below changes what the next pick returns.
    e.view()->m_pfnChooseBitmap = [&](int) { return chosen; };
    e.router()->Execute(ID_TOOL_BITMAP);
    e.Click(POINT{30, 40});
    ASSERT_EQ(e.canvas().GetPageListCount(), 1);
    // The click point is the top left corner and the picture keeps its pixel size of 127 by 64:
    // 30+127 is 157 and 40+64 is 104.
    EXPECT_EQ(e.RectAt(0), (RECT{30, 40, 157, 104}));
    EXPECT_TRUE(e.canvas().PageListObject(0)->IsSelected());
    EXPECT_EQ(e.canvas().GetTool(), ID_TOOL_CURSOR);
    // A file that cannot be read places nothing, and the status bar says why.
    chosen = TestDataPath("bmp/bmpsuite/b/badbitcount.bmp");
    // The tool went back to the cursor after the first placement, so it has to be chosen again for
    // each try.
    e.router()->Execute(ID_TOOL_BITMAP);
    e.Click(POINT{300, 300});
    EXPECT_EQ(e.canvas().GetObjectCount(), 1);
    EXPECT_TRUE(e.app.GetMainWnd()->findChild<QLabel*>("pane0")->text().contains("badbitcount.bmp"));
    // Cancel places nothing either.
    chosen.clear();
    e.router()->Execute(ID_TOOL_BITMAP);
    e.Click(POINT{300, 300});
    EXPECT_EQ(e.canvas().GetObjectCount(), 1);
}

TEST(Mouse, TheTextToolMakesATextWithAnEstimatedFrame)
{
    Editor e;
    e.router()->Execute(ID_TOOL_TEXT);
    e.Click(POINT{50, 60});
    auto* dialog = dynamic_cast<CTextEditDlg*>(e.canvas().GetInPlaceEdit());
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    // Kana reach an editor as text committed by an input method, not as key presses, so the first
    // line is sent that way and the rest as plain keys.
    QInputMethodEvent typed;
    typed.setCommitString(QString::fromUtf8("あいう"));
    QApplication::sendEvent(dialog->Edit(), &typed);
    QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    QTest::keyClicks(dialog->Edit(), "abcdefgh");
    // A click on the page commits the text.
    e.Click(POINT{600, 600});
    ASSERT_EQ(e.canvas().GetPageListCount(), 1);
    const CPageObject& text = *e.canvas().PageListObject(0);
    // The frame starts at the click point and comes out 64 wide and 34 high for two lines, the
    // longer one being the eight half-width letters.
    EXPECT_EQ(text.GetRect(), (RECT{50, 60, 114, 94}));
    // The object holds CP932 bytes with CR LF line ends, so the single Return typed above comes
    // back as two characters.
    EXPECT_EQ(Cp932ToUnicode(text.Text()), QString::fromUtf8("あいう\r\nabcdefgh"));
    EXPECT_EQ(e.canvas().GetTool(), ID_TOOL_CURSOR);
    // Once the text is committed the canvas has no editor any more, so dialog must not be used
    // from here on.
    EXPECT_FALSE(e.canvas().GetInPlaceEdit());
    EXPECT_TRUE(e.app.GetDocument()->IsModified());
}

TEST(Mouse, DoubleClickOpensTheLineDialogButNotForFreehand)
{
    Editor e;
    CPageObject* rect = e.Line(RECT{100, 100, 200, 200});
    rect->SetLine(ID_LINE_RECT, ID_LINE_WIDTH3, ID_LINE_DASHED);
    std::vector<LineSettings> seen;
    // Stands in for the line dialog: it gets the object's present settings, changes them in place
    // and returns true for OK. Each opening adds one entry to seen.
    e.view()->m_pfnEditLine = [&](LineSettings* line) {
        seen.push_back(*line);
        line->shape = ID_LINE_ELLIPSE;
        return true;
    };
    // Cleared first, so that the flag checked below can only come from accepting the dialog.
    e.app.GetDocument()->SetModifiedFlag(FALSE);
    e.DoubleClick(POINT{150, 150});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].shape, ID_LINE_RECT);
    EXPECT_EQ(seen[0].style, ID_LINE_DASHED);
    EXPECT_EQ(seen[0].width, ID_LINE_WIDTH3);
    EXPECT_EQ(rect->Record().m_nLineShape, ID_LINE_ELLIPSE);
    EXPECT_TRUE(e.app.GetDocument()->IsModified());
    rect->SetLine(ID_LINE_FREEHAND, ID_LINE_WIDTH1, ID_LINE_SOLID);
    e.DoubleClick(POINT{150, 150});
    // Still one entry: the double click on a freehand line did not open the dialog.
    EXPECT_EQ(seen.size(), 1u);
}

TEST(Mouse, DraggingBelowTheWindowScrollsDown)
{
    Editor e;
    e.app.GetMainWnd()->resize(900, 500);
    // Lets the new size reach the viewport before its height is read below. The window is made low
    // so that the page is taller than the view and the scroll bar has room to move.
    QApplication::processEvents();
    e.Line(RECT{100, 100, 200, 200});
    e.Press(POINT{150, 150});
    const int before = e.view()->verticalScrollBar()->value();
    // The view is not scrolled yet, so a viewport height serves as a page coordinate here. The
    // point lies 50 below the visible area.
    const int below = e.view()->viewport()->height() + 50;
    e.Move(POINT{150, below});
    e.Move(POINT{150, below + 1});
    // Both moves together scroll by 20, counted from the value read after the press.
    EXPECT_EQ(e.view()->verticalScrollBar()->value(), before + 20);
    e.Release(POINT{150, below + 1});
}

TEST(ObjectCommandsInTheView, UpdateRulesFollowTheSelection)
{
    Editor e;
    CCommandRouter* r = e.router();
    e.Line(RECT{100, 100, 200, 200});
    e.Line(RECT{300, 100, 400, 200});
    for (int id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_OBJECT_DELETE, ID_OBJECT_TRANSPARENT, ID_OBJECT_FORWARD,
                   ID_OBJECT_ALIGN_LEFT})
        EXPECT_FALSE(r->IsEnabled(id)) << id;
    e.Click(POINT{150, 150});
    for (int id : {ID_EDIT_COPY, ID_OBJECT_DELETE, ID_OBJECT_TRANSPARENT, ID_OBJECT_FORWARD, ID_OBJECT_ALIGN_LEFT})
        EXPECT_TRUE(r->IsEnabled(id)) << id;
    e.Click(POINT{350, 150}, Qt::ControlModifier);
    EXPECT_EQ(e.canvas().GetSelCount(), 2);
    // Moving forward in the z-order is offered for a single object, so a second selected one
    // switches it off.
    EXPECT_FALSE(r->IsEnabled(ID_OBJECT_FORWARD));
    // Transparency asks with two selected.
    {
        // Answers No to the question and counts it. It lives only in this block, so the delete
        // below runs without it.
        MessageBoxRecorder no(IDNO);
        r->Execute(ID_OBJECT_TRANSPARENT);
        EXPECT_EQ(no.messages.size(), 1);
    }
    r->Execute(ID_OBJECT_DELETE);
    // The refused question left both objects selected, so one delete takes both.
    EXPECT_EQ(e.canvas().GetObjectCount(), 0);
}

TEST(ObjectCommandsInTheView, CopyAndPasteThroughTheClipboard)
{
    Editor e;
    e.Line(RECT{100, 100, 200, 200});
    e.Click(POINT{150, 150});
    e.router()->Execute(ID_EDIT_COPY);
    EXPECT_EQ(e.canvas().GetSelCount(), 0);
    // The clipboard owns this data and may free it when its contents change, so it is read before
    // anything else is put there.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat("application/x-kivelon"));
    // The image goes along with our own format for programs that do not know it.
    EXPECT_TRUE(data->hasImage());
    ASSERT_TRUE(e.router()->IsEnabled(ID_EDIT_PASTE));
    e.router()->Execute(ID_EDIT_PASTE);
    e.router()->Execute(ID_EDIT_PASTE);
    ASSERT_EQ(e.canvas().GetPageListCount(), 3);
    EXPECT_EQ(e.RectAt(1), (RECT{120, 120, 220, 220}));
    // Each paste of the same copy goes 20 further right and down: 100, then 120, then 140.
    // Repeated pastes do not cover one another.
    EXPECT_EQ(e.RectAt(2), (RECT{140, 140, 240, 240}));
    EXPECT_FALSE(e.canvas().PageListObject(1)->IsSelected());
    EXPECT_TRUE(e.canvas().PageListObject(2)->IsSelected());
    // Text from another program becomes a text object at the visible corner.
    QGuiApplication::clipboard()->setText(QString::fromUtf8("ほかのﾌﾟﾛｸﾞﾗﾑ"));
    // setText replaced the whole clipboard, our own format included, so the paste has to fall back
    // to the text.
    e.router()->Execute(ID_EDIT_PASTE);
    ASSERT_EQ(e.canvas().GetPageListCount(), 4);
    EXPECT_EQ(e.canvas().PageListObject(3)->GetType(), OBJTYPE_TEXT);
    EXPECT_EQ(e.RectAt(3).left, 0);
    // And a picture becomes a bitmap.
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(picture);
    e.router()->Execute(ID_EDIT_PASTE);
    ASSERT_EQ(e.canvas().GetPageListCount(), 5);
    EXPECT_EQ(e.canvas().PageListObject(4)->GetType(), OBJTYPE_BITMAP);
    EXPECT_EQ(e.RectAt(4), (RECT{0, 0, 30, 20}));
}

TEST(ObjectCommandsInTheView, ARefusedPasteSaysWhyOnTheStatusLine)
{
    Editor e;
    e.Line(RECT{100, 100, 200, 200});
    e.Click(POINT{150, 150});
    e.router()->Execute(ID_EDIT_COPY);
    const QByteArray ours = QGuiApplication::clipboard()->mimeData()->data("application/x-kivelon");
    // 11 bytes of header come first, so the object's record starts at offset 11. The altered
    // copies below rely on this.
    ASSERT_EQ(ours.size(), 11 + 148);  // a line drawing: the record alone
    // Overwrites bytes in a copy without changing its length, so a refusal is due to the value and
    // not to a shifted or shortened blob.
    auto withBytes = [&](int at, const QByteArray& bytes) {
        QByteArray blob = ours;
        blob.replace(at, bytes.size(), bytes);
        return blob;
    };
    // The type is the first field of the record, low byte first: FF 7F 00 00 is 32767, the number
    // the message must name. The length is given because the bytes contain zeros, where a plain
    // string would end.
    QByteArray unknownType = withBytes(11, QByteArray("\xFF\x7F\0\0", 4));
    // Every case names the reason that must appear in the status line. The two signature cases
    // overwrite the first eight bytes; one that differs only in its last digit is reported as an
    // older version, not as a foreign file.
    const struct {
        const char* name;
        std::function<void(QMimeData*)> fill;
        const char* says;
    } cases[] = {
        {"an object of no kind we know", [&](QMimeData* d) { d->setData("application/x-kivelon", unknownType); },
         "種類の分からないオブジェクトがあります（種類 32767）。"},
        {"another signature",
         [&](QMimeData* d) { d->setData("application/x-kivelon", withBytes(0, "XVNFILE3")); },
         "きべろんのファイル形式ではありません"},
        {"an older version", [&](QMimeData* d) { d->setData("application/x-kivelon", withBytes(0, "KVNFILE2")); },
         "古い形式のデータです。"},
        {"bytes after the objects", [&](QMimeData* d) { d->setData("application/x-kivelon", ours + "x"); },
         "オブジェクトの後に余分なデータがあります"},
        {"a picture too large", [](QMimeData* d) { d->setImageData(QImage(9000, 8000, QImage::Format_Mono)); },
         "画像が大きすぎます。"},
        {"a text too long", [](QMimeData* d) { d->setText(QString(500001, QChar(0x3042))); }, "文字列が長すぎます。"},
    };
    QLabel* pane = e.app.GetMainWnd()->findChild<QLabel*>("pane0");
    // Is there to catch any message box: a refused paste must speak through the status line alone,
    // which the check after the loop confirms.
    MessageBoxRecorder box;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The clipboard takes ownership in setMimeData, so every case needs a new object and must
        // not delete it.
        auto* data = new QMimeData;
        c.fill(data);
        QGuiApplication::clipboard()->setMimeData(data);
        e.router()->Execute(ID_EDIT_PASTE);
        // Still only the drawing from the start: a refused paste adds nothing.
        EXPECT_EQ(e.canvas().GetObjectCount(), 1);
        EXPECT_TRUE(pane->text().startsWith(QString::fromUtf8("ｸﾘｯﾌﾟﾎﾞｰﾄﾞのﾃﾞｰﾀを貼り付けられません: ")) &&
                    pane->text().contains(QString::fromUtf8(c.says)))
            << pane->text().toStdString();
        EXPECT_FALSE(pane->text().contains('\n'));
    }
    EXPECT_TRUE(box.messages.isEmpty());
    EXPECT_TRUE(e.app.GetDocument()->Items().empty());
    // What our writer made pastes.
    auto* data = new QMimeData;
    // The untouched bytes are accepted, so the altered blobs were refused for their alteration and
    // not for how the test puts them on the clipboard.
    data->setData("application/x-kivelon", ours);
    QGuiApplication::clipboard()->setMimeData(data);
    e.router()->Execute(ID_EDIT_PASTE);
    EXPECT_EQ(e.canvas().GetObjectCount(), 2);
}

TEST(DroppedFiles, PicturesCascadeAndTheFirstOtherFileIsHandedOn)
{
    Editor e;
    QStringList opened, imported;
    QObject::connect(e.view(), &CKivelonView::openDocumentRequested, [&](const QString& p) { opened << p; });
    QObject::connect(e.view(), &CKivelonView::importTextRequested, [&](const QString& p) { imported << p; });
    const QString text = TempDir() + "/story.txt";
    {
        // The block closes the file, so its text is on disk before the drop reads it.
        QFile story(text);
        ASSERT_TRUE(story.open(QIODevice::WriteOnly));
        story.write("once upon a time\r\n");
    }
    const QString bmp = TestDataPath("bmp/bmpsuite/g/rgb24.bmp");
    const QString png = TempDir() + "/red.png";
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(png));
    QMimeData data;
    // The order matters: the text comes first and the .kvn last, so only the text may be handed
    // on, and the pictures between them must be placed all the same.
    data.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(bmp), QUrl::fromLocalFile(png),
                  QUrl::fromLocalFile(TempDir() + "/other.kvn")});
    // Qt delivers a drop to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view()->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view()->viewport(), &drop);
    ASSERT_EQ(e.canvas().GetPageListCount(), 2);
    // Pictures start at (20,20), not at the drop point (100,100), and the text file ahead of this
    // one uses up no step: 20+127 is 147 and 20+64 is 84. The next picture starts 20 further on,
    // at (40,40).
    EXPECT_EQ(e.RectAt(0), (RECT{20, 20, 147, 84}));  // the second file of the drop
    EXPECT_EQ(e.RectAt(1), (RECT{40, 40, 48, 46}));   // a PNG made a DIB
    EXPECT_EQ(CDibHelper::GetDibBitCount(e.canvas().PageListObject(1)->GetDibBlock()->bytes()), 24);
    EXPECT_FALSE(e.canvas().PageListObject(0)->IsSelected());
    EXPECT_TRUE(e.canvas().PageListObject(1)->IsSelected());
    // Undo takes back the last picture placed.
    e.router()->Execute(ID_EDIT_UNDO);
    // Pictures of one drop are separate undo steps, so the first stays.
    EXPECT_EQ(e.canvas().GetPageListCount(), 1);
    // The text file is imported once the drop is done.
    QApplication::processEvents();
    EXPECT_EQ(imported, QStringList{text});
    EXPECT_TRUE(opened.isEmpty());
    // The list above only records the signal. The new object on the page shows that the
    // application acted on it as well.
    ASSERT_EQ(e.canvas().GetPageListCount(), 2);
    EXPECT_EQ(e.canvas().PageListObject(1)->Text(), "once upon a time\r\n");
}

TEST(DroppedFiles, PicturesThatAreNoFilesPlaceNothingAndSaySo)
{
    Editor e;
    // Makes files with a picture's ending that cannot be read as one, each paired with the reason
    // the user must be told.
    const CUnreadableFiles unreadable(TempDir(), ".bmp", kMaxPictureFileSize);
    QLabel* pane = e.app.GetMainWnd()->findChild<QLabel*>("pane0");
    for (const auto& c : unreadable.Files()) {
        SCOPED_TRACE(c.path.toStdString());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(c.path)});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.view()->viewport(), &enter);
        QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e.view()->viewport(), &drop);
        EXPECT_EQ(e.canvas().GetObjectCount(), 0);
        // The pane must name both the file and the reason, since a drop can hold several files.
        EXPECT_TRUE(pane->text().contains(c.path) && pane->text().contains(c.why)) << pane->text().toStdString();
        EXPECT_FALSE(pane->text().contains('\n'));
    }
    // A drop that placed nothing must not leave an undo step that would do nothing.
    EXPECT_FALSE(e.canvas().IsUndoAvailable());
}
