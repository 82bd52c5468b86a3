// The edit history through the real window: every operation that changes the
// book, from one known book, is one step; Undo gives that book back byte for
// byte with its current page and selection, Redo the changed book, and the
// menus name the step. Then the levels, the clean state and what empties it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>

#include "../dialogs/dialog_answer.h"
#include "app/kivelon_app.h"
#include "app/main_frame.h"
#include "document/cntr_item.h"
#include "document/dib_helper.h"
#include "document/document_edit.h"
#include "document/ole_package.h"
#include "document/page_canvas.h"
#include "editor_window.h"
#include "platform/cp932.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "text/font_dlg.h"
#include "text/text_edit_dlg.h"
#include "view/kivelon_view.h"
#include "view/page_sorter.h"
#include "sorter_mouse.h"

namespace {

// The text must be representable in code page 932, since the result is dereferenced without a
// test.
std::string Sjis(const char* utf8) { return *UnicodeToCp932(QString::fromUtf8(utf8)); }

// What Undo must give back: the stream as saved, the storages of the embedded
// items, the current page, and the selection (in the stream's records too).
struct Book {
    std::vector<std::uint8_t> stream;
    // Addresses only, which own nothing. They are compared by identity: Undo has to bring back the
    // very storage an item had, not a copy with equal contents.
    std::vector<const void*> storages;
    UINT page = 0;
    int selCount = 0;
    // The stream with every selected flag cleared: all but the selection.
    std::vector<std::uint8_t> content;
    // Compares every field, so a difference in page or selection alone is enough to fail. Where
    // these may rightly differ, the tests compare just the content.
    bool operator==(const Book&) const = default;
};

// GoogleTest finds this by argument lookup and prints the short summary for a failed comparison,
// instead of dumping every byte.
void PrintTo(const Book& b, std::ostream* out)
{
    *out << "page " << b.page << ", " << b.selCount << " selected, stream of " << b.stream.size() << " bytes";
}

// Drives the real window with mouse events and commands. Its helpers run the pending events before
// they return, wherever a later check could depend on them.
struct Editor : EditorWindow {
    Editor() : EditorWindow(QSize(1000, 900)) {}
    // Null when no in-place edit is open, or when the open one is of another type.
    CTextEditDlg* dialog() { return dynamic_cast<CTextEditDlg*>(canvas().GetInPlaceEdit()); }
    void Drag(POINT from, POINT to, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, keys);
        // Four moves in equal parts, the last one exactly at the target: from (150,120) to
        // (190,140) they are (160,125), (170,130), (180,135) and (190,140).
        for (int i = 1; i <= 4; ++i)
            Mouse(QEvent::MouseMove, POINT{from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4},
                  Qt::LeftButton, keys);
        // The release reports no button as held, as Qt does once the only pressed button has gone
        // up.
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton, keys);
        QApplication::processEvents();
    }
    // A drag of no length, so it still sends moves, all to the same point. These must not be taken
    // for moving an object.
    void Click(POINT p) { Drag(p, p); }
    // The page sorter, shown at its first use.
    CPageSorter* Sorter()
    {
        QDockWidget* dock = frame()->PageSorterDock();
        // The command toggles the dock, so it runs only while the dock is hidden; running it again
        // would close the sorter.
        if (dock->isHidden()) {
            Run(ID_VIEW_PAGE_SORTER);
            QApplication::processEvents();
        }
        return static_cast<CPageSorter*>(dock->widget());
    }
    QRect SorterCell(UINT page) { return Sorter()->CellRect(page); }
    // The sequence Qt delivers for a double click: a full click, then the double-click event in
    // place of a second press, then a release.
    void DoubleClick(POINT p)
    {
        Click(p);
        Mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
        QApplication::processEvents();
    }
    // Needs an open text dialog and the id of a push button in it, because neither is checked
    // before use.
    void Press(int button)
    {
        static_cast<QPushButton*>(dialog()->GetDlgItem(button))->click();
        QApplication::processEvents();
    }
    QString MenuText(int id)
    {
        // Refreshes the actions first, so the text read belongs to the present state and not to
        // the last refresh.
        frame()->UpdateCommandUI();
        return frame()->CommandAction(id)->text();
    }
    // Besides taking the state it checks two rules each time: the selection count equals the
    // number of flagged objects on the current page, and the delete command is enabled exactly
    // when that number is not zero.
    Book Capture()
    {
        Book b;
        EXPECT_TRUE(doc()->StoreContents(&b.stream).Ok());
        b.page = canvas().GetCurPage();
        b.selCount = canvas().GetSelCount();
        // The count is always the current page's selected flags.
        int flags = 0;
        for (int index : canvas().PageList())
            flags += canvas().GetObject(index)->IsSelected() ? 1 : 0;
        EXPECT_EQ(b.selCount, flags);
        EXPECT_EQ(app.GetRouter()->IsEnabled(ID_OBJECT_DELETE), flags > 0);
        for (const PageObjectPtr& obj : canvas().Objects()) {
            if (CKivelonCntrItem* item = obj->GetItem())
                b.storages.push_back(item->SharedStorage().get());
            // A copy of the record, so clearing the flag below leaves the object itself selected.
            OBJECTRECORD rec = obj->Record();
            rec.m_bSelected = FALSE;
            BYTE bytes[RECORD_SIZE_V3];
            WriteRecord(rec, bytes);
            // Record and text of the objects follow one another in the book's order, so a change
            // of that order shows as different content even if no object changed.
            b.content.insert(b.content.end(), bytes, bytes + sizeof bytes);
            b.content.insert(b.content.end(), obj->Text().begin(), obj->Text().end());
        }
        return b;
    }
};

// Positions on the known book's page 2, back to front.
enum { kFirst = 0, kSecond = 1, kPicture = 2, kFrame = 3 };

// Three pages: a line on page 1; on page 2 (shown) two texts in a font of
// their own, a picture and a rectangle; on page 3 a text and an embedded item.
void MakeKnownBook(Editor& e)
{
    CPageCanvas& c = e.canvas();
    // Starts from the user's first font and changes face and height, so the texts differ from the
    // default and the commands that set a font have something to change.
    LOGFONT gothic = c.GetUserFont(0);
    gothic.SetFaceName(Sjis("ＭＳ ゴシック"));
    gothic.lfHeight = -20;
    // Fills in type, place, page and order before the canvas takes ownership. The pointer returned
    // is only borrowed, for the settings that follow.
    auto add = [&](UINT page, int z, int type, const RECT& r) {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(type, r);
        obj->SetPage(page);
        obj->SetZOrder(z);
        return c.AddObject(std::move(obj));
    };
    auto text = [&](UINT page, int z, const RECT& r, const char* utf8, int align) {
        CPageObject* t = add(page, z, OBJTYPE_TEXT, r);
        t->SetText(Sjis(utf8));
        t->SetFont(&gothic, "Regular", 0);
        t->SetAlign(align);
        return t;
    };
    add(1, 0, OBJTYPE_LINE, RECT{10, 10, 100, 100})->SetLine(ID_LINE_STRAIGHT, ID_LINE_WIDTH1, ID_LINE_SOLID);
    text(2, 0, RECT{100, 100, 300, 150}, "はじめに", 0);
    // Two lines and another alignment than the first text, so the rows for joining and aligning
    // work on texts that really differ.
    text(2, 1, RECT{100, 300, 300, 350}, "おわり\r\nです", 2);
    DWORD size = 0;
    HDIB dib = CDibHelper::LoadPictureFile(TestDataPath("bmp/bmpsuite/g/rgb24.bmp"), &size);
    // A missing picture ends just this function, not the test that called it; the book then lacks
    // everything from the picture on.
    ASSERT_TRUE(dib);
    add(2, 2, OBJTYPE_BITMAP, RECT{400, 100, 527, 164})->SetDib(dib, size);
    CPageObject* frame = add(2, 3, OBJTYPE_LINE, RECT{400, 400, 500, 500});
    frame->SetLine(ID_LINE_RECT, ID_LINE_WIDTH3, ID_LINE_DASHED);
    text(3, 0, RECT{10, 10, 200, 60}, "つづき", 0);
    // The document keeps the item in its own list, and the page object added below refers to it.
    CKivelonCntrItem* item = e.doc()->AddItem();
    item->SetItemNumber(e.doc()->GetNewItemNumber());
    item->SetStorage(MakePackageStorage(PackagedFile{"memo.txt", {}, {'a', 'b'}}));
    add(3, 1, OBJTYPE_OLE, RECT{300, 300, 500, 500})->SetItem(item);
    c.SetPageCount(3);
    // Page 2 is shown because the row positions and the mouse coordinates of the tests refer to
    // its objects.
    c.SetCurPage(2);
    // Building the book must not count as editing. With the history emptied and the flag cleared,
    // each test starts with no steps and an unmodified document.
    c.History().Clear();
    e.doc()->SetModifiedFlag(FALSE);
}

// The file is closed when the local QFile goes out of scope, so its bytes are written by the time
// the caller uses the path. A file of the same name is replaced.
QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = TempDir() + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

void Drop(Editor& e, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // A drop is preceded by a drag entering, which is where a widget accepts or refuses the data.
    // The events only point to the local data; sendEvent handles them before it goes away.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view()->viewport(), &enter);
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(e.view()->viewport(), &drop);
    QApplication::processEvents();
}

// Needs the in-place text dialog to be open already. It ends with the button that commits, so the
// whole entry is meant to be one step.
void EnterText(Editor& e, const char* utf8)
{
    ASSERT_TRUE(e.dialog());
    // As typed over the whole text.
    QTextCursor all(e.dialog()->Edit()->document());
    all.select(QTextCursor::Document);
    all.insertText(QString::fromUtf8(utf8));
    e.Press(IDC_TEXT_END);
}

struct Op {
    // The step's name, or null for an operation that is no step (a copy, a page turn).
    const char* step;
    std::function<void(Editor&)> act;
};

// One case of the big test: objects selected at the start, then operations run in order on the
// same book. Each row gets a fresh editor, so rows do not influence one another.
struct Row {
    const char* name;
    std::vector<int> selected;  // positions on page 2
    std::vector<Op> ops;
};

// Runs a menu command that has to be enabled, or the expectation fails. The default answer of yes
// lets commands that ask for confirmation go through.
Op Command(const char* step, int id, int answer = IDYES)
{
    return Op{step, [id, answer](Editor& e) {
                  MessageBoxRecorder box(answer);
                  EXPECT_TRUE(e.Run(id)) << id;
              }};
}

const Op kLineTool{"線画", [](Editor& e) {
                       e.Run(ID_TOOL_LINE);
                       // From (600,600) to (700,650) page 2 of the known book is empty, so the
                       // press starts a new line and meets no object.
                       e.Drag(POINT{600, 600}, POINT{700, 650});
                   }};

// The step names are the exact texts the menus show, half-width letters included, so renaming a
// step in the program means changing it here too. A new operation that alters the book needs a row
// of its own.
std::vector<Row> Rows()
{
    // The lambdas below capture this by value, since they run after this function has returned.
    const QString picture = TestDataPath("bmp/bmpsuite/g/rgb24.bmp");
    return {
        {"drag", {kFirst}, {{"移動", [](Editor& e) { e.Drag(POINT{150, 120}, POINT{190, 140}); }}}},
        {"resize by a handle", {kFirst}, {{"サイズ変更", [](Editor& e) { e.Drag(POINT{298, 148}, POINT{330, 170}); }}}},
        {"delete", {kFirst, kPicture}, {Command("削除", ID_OBJECT_DELETE)}},
        {"cut", {kSecond}, {Command("切り取り", ID_EDIT_CUT)}},
        {"copy and paste twice", {kFirst, kFrame},
         {Command(nullptr, ID_EDIT_COPY), Command("貼り付け", ID_EDIT_PASTE), Command("貼り付け", ID_EDIT_PASTE)}},
        {"plain text paste", {kSecond},
         {{"貼り付け",
           [](Editor& e) {
               QGuiApplication::clipboard()->setText(QString::fromUtf8("貼り付けた\nことば"));
               e.Run(ID_EDIT_PASTE);
           }}}},
        {"picture paste", {kSecond},
         {{"貼り付け",
           [](Editor& e) {
               QImage image(30, 20, QImage::Format_RGB32);
               image.fill(Qt::blue);
               QGuiApplication::clipboard()->setImage(image);
               e.Run(ID_EDIT_PASTE);
           }}}},
        {"transparency", {kFirst, kPicture}, {Command("透かし", ID_OBJECT_TRANSPARENT)}},
        {"one forward", {kSecond}, {Command("１つ前へ", ID_OBJECT_FORWARD)}},
        {"one backward", {kSecond}, {Command("１つ後ろへ", ID_OBJECT_BACKWARD)}},
        {"to the front", {kFirst}, {Command("一番前へ", ID_OBJECT_TO_FRONT)}},
        {"to the back", {kFrame}, {Command("一番後ろへ", ID_OBJECT_TO_BACK)}},
        {"align left", {kFirst, kPicture}, {Command("左寄せ", ID_OBJECT_ALIGN_LEFT)}},
        {"align centre", {kFirst, kPicture}, {Command("中央", ID_OBJECT_ALIGN_CENTER)}},
        {"align right", {kFirst, kPicture}, {Command("右寄せ", ID_OBJECT_ALIGN_RIGHT)}},
        {"bold", {kFirst, kSecond}, {Command("ﾎﾞﾙﾄﾞの変更", ID_TEXT_BOLD)}},
        {"italic", {kFirst}, {Command("ｲﾀﾘｯｸの変更", ID_TEXT_ITALIC)}},
        {"underline", {kFirst}, {Command("ｱﾝﾀﾞｰﾗｲﾝの変更", ID_TEXT_UNDERLINE)}},
        {"vertical writing", {kFirst, kSecond}, {Command("縦書きの変更", ID_TEXT_VERTICAL)}},
        {"vertical writing off", {kFirst},
         {Command("縦書きの変更", ID_TEXT_VERTICAL), Command("縦書きの変更", ID_TEXT_VERTICAL)}},
        // How texts are set is the user's, not the book's.
        {"line-breaking rules and readings", {kFirst},
         {Command(nullptr, ID_OPTION_KINSOKU), Command("縦書きの変更", ID_TEXT_VERTICAL),
          Command(nullptr, ID_OPTION_RUBY)}},
        {"larger", {kFirst}, {Command("ﾌｫﾝﾄを大きく", ID_TEXT_LARGER)}},
        {"smaller", {kFirst}, {Command("ﾌｫﾝﾄを小さく", ID_TEXT_SMALLER)}},
        {"just fit", {kFirst}, {Command("ｼﾞｬｽﾄﾌｨｯﾄ", ID_TEXT_JUSTFIT)}},
        {"frame fit", {kSecond}, {Command("枠のﾌｨｯﾄ", ID_TEXT_FRAME_FIT)}},
        {"default font", {kFirst}, {Command("ﾃﾞﾌｫﾙﾄﾌｫﾝﾄに変更", ID_TEXT_DEFAULT_FONT)}},
        {"font 1", {kFirst}, {Command("ﾌｫﾝﾄ1に変更", ID_TEXT_FONT1)}},
        {"font 2", {kSecond}, {Command("ﾌｫﾝﾄ2に変更", ID_TEXT_FONT2)}},
        {"font dialog", {kFirst},
         {{"ﾌｫﾝﾄの変更",
           [](Editor& e) {
               // Set up before the command runs, because the font dialog has to be answered while
               // that command is still waiting for it.
               DialogAnswer answer([](CDialogBase& d) {
                   static_cast<QLineEdit*>(d.GetDlgItem(IDC_FONT_SIZE))->setText("26");
                   static_cast<QPushButton*>(d.GetDlgItem(IDOK))->click();
               });
               e.Run(ID_TEXT_FONT);
           }}}},
        {"text left", {kSecond}, {Command("ﾃｷｽﾄの左寄せ", ID_TEXT_ALIGN_LEFT)}},
        {"text centre", {kFirst, kSecond}, {Command("ﾃｷｽﾄの中央", ID_TEXT_ALIGN_CENTER)}},
        {"text right", {kFirst}, {Command("ﾃｷｽﾄの右寄せ", ID_TEXT_ALIGN_RIGHT)}},
        {"text edit", {kFirst},
         {{"テキスト編集",
           [](Editor& e) {
               e.Run(ID_TEXT_EDIT);
               EnterText(e, "あたらしい");
           }}}},
        {"text tool", {kFirst, kPicture},
         {{"テキスト入力",
           [](Editor& e) {
               e.Run(ID_TOOL_TEXT);
               // Draws the frame of the new text on an empty part of the page. The release must
               // leave the text dialog open, which EnterText needs.
               e.Drag(POINT{500, 700}, POINT{700, 800});
               EnterText(e, "あらたに");
           }}}},
        {"split", {kFirst},
         {{"テキスト分割",
           [](Editor& e) {
               e.Run(ID_TEXT_EDIT);
               // textCursor returns a copy, so the moved cursor has to be set back. At position 2
               // はじめに is divided into はじ and めに.
               QTextCursor at = e.dialog()->Edit()->textCursor();
               at.setPosition(2);
               e.dialog()->Edit()->setTextCursor(at);
               e.Press(IDC_TEXT_SPLIT);
           }}}},
        {"join", {kFirst, kSecond}, {Command("ﾃｷｽﾄ結合", ID_TEXT_JOIN)}},
        {"bitmap tool", {kSecond},
         {{"ﾋﾞｯﾄﾏｯﾌﾟ貼り付け",
           [picture](Editor& e) {
               // Stands in for the file dialog, so the tool gets its picture without waiting for a
               // user.
               e.view()->m_pfnChooseBitmap = [picture](int) { return picture; };
               e.Run(ID_TOOL_BITMAP);
               e.Click(POINT{500, 600});
           }}}},
        {"line tool", {kFirst}, {kLineTool}},
        {"line dialog", {kFrame},
         {{"線画設定",
           [](Editor& e) {
               // Stands in for the line dialog; returning true means accepted. Shape and width
               // both differ from the known frame's rectangle of width 3, so there is a real
               // change to record.
               e.view()->m_pfnEditLine = [](LineSettings* line) {
                   line->shape = ID_LINE_ELLIPSE;
                   line->width = ID_LINE_WIDTH1;
                   return true;
               };
               e.DoubleClick(POINT{450, 450});
           }}}},
        {"page added", {kFirst}, {Command("ページ追加", ID_PAGE_ADD)}},
        {"new last page", {kFirst}, {Command(nullptr, ID_PAGE_NEXT), Command("ページ追加", ID_PAGE_NEXT)}},
        {"page deleted", {kFirst}, {Command("ページ削除", ID_PAGE_DELETE)}},
        {"page moved forward", {kFirst}, {Command("ﾍﾟｰｼﾞを前へ移動", ID_PAGE_MOVE_FORWARD)}},
        {"page moved backward twice", {kSecond},
         {Command("ﾍﾟｰｼﾞを後ろへ移動", ID_PAGE_MOVE_BACKWARD), Command(nullptr, ID_PAGE_PREV),
          Command("ﾍﾟｰｼﾞを後ろへ移動", ID_PAGE_MOVE_BACKWARD)}},
        {"page duplicated", {kFirst, kPicture}, {Command("ﾍﾟｰｼﾞの複製", ID_PAGE_DUPLICATE)}},
        {"page with an item duplicated", {},
         {Command(nullptr, ID_PAGE_NEXT), Command("ﾍﾟｰｼﾞの複製", ID_PAGE_DUPLICATE)}},
        // Through the page sorter: a page turned by a click is no step.
        {"pages dragged together to the front", {kSecond},
         {{nullptr, [](Editor& e) { SorterClick(e.Sorter(), 3, Qt::ControlModifier); }},
          {"ﾍﾟｰｼﾞの移動", [](Editor& e) { SorterDrag(e.Sorter(), e.SorterCell(3).center(), e.SorterCell(1).center()); }}}},
        {"a page dragged to the end", {kFirst},
         {{nullptr, [](Editor& e) { SorterClick(e.Sorter(), 1); }},
          {"ﾍﾟｰｼﾞの移動",
           [](Editor& e) {
               // The drag starts two cell heights above the middle of cell 3 and ends one height
               // below it. The end point lies past the last cell, which asks for the end of the
               // book.
               const QRect last = e.SorterCell(3);
               SorterDrag(e.Sorter(), last.center() - QPoint(0, 2 * last.height()), last.center() + QPoint(0, last.height()));
           }}}},
        {"pages deleted together in the sorter", {kFirst},
         {{nullptr, [](Editor& e) { SorterClick(e.Sorter(), 1, Qt::ShiftModifier); }},
          {"ページ削除", [](Editor& e) { SorterKey(e.Sorter(), Qt::Key_Delete); }}}},
        {"pages copied in the sorter", {kFirst},
         {{nullptr, [](Editor& e) { SorterClick(e.Sorter(), 3, Qt::ControlModifier); }},
          {"ﾍﾟｰｼﾞの複製", [](Editor& e) { e.Sorter()->DuplicateSelected(); }}}},
        {"grid put", {}, {Command("ｸﾞﾘｯﾄﾞへ配置", ID_OPTION_GRID_PUT)}},
        {"text import by lines", {kSecond},
         {{"ﾃｷｽﾄﾌｧｲﾙ取り込み",
           [](Editor& e) {
               // Fifty lines at 20 a time give portions of 20, 20 and 10. However many the import
               // makes, all of it must be one step.
               QByteArray lines;
               for (int i = 1; i <= 50; ++i)
                   lines += "line " + QByteArray::number(i) + "\r\n";
               const QString path = WriteFile("fifty.txt", lines);
               e.view()->m_pfnChooseTextFile = [path] { return path; };
               e.view()->m_nImportLines = 20;
               e.view()->m_nImportMode = 1;
               MessageBoxRecorder box;
               e.Run(ID_FILE_IMPORT_TEXT);
           }}}},
        {"text import on one page", {kSecond},
         {{"ﾃｷｽﾄﾌｧｲﾙ取り込み",
           [](Editor& e) {
               const QString path = WriteFile("short.txt", "once\r\nupon a time\r\n");
               e.view()->m_pfnChooseTextFile = [path] { return path; };
               e.view()->m_nImportMode = 0;
               e.Run(ID_FILE_IMPORT_TEXT);
           }}}},
        {"dropped picture", {kFirst}, {{"ﾋﾞｯﾄﾏｯﾌﾟ貼り付け", [picture](Editor& e) { Drop(e, {picture}); }}}},
        {"embedded object", {},
         {{"新規OLEｵﾌﾞｼﾞｪｸﾄ",
           [](Editor& e) {
               // Adding the item to the document is no step by itself; the step comes from putting
               // it on the page with CreateOleObject.
               CKivelonCntrItem* item = e.doc()->AddItem();
               item->SetItemNumber(e.doc()->GetNewItemNumber());
               item->SetStorage(MakePackageStorage(PackagedFile{"new.txt", {}, {'x'}}));
               e.canvas().CreateOleObject(item);
           }},
          {"ｵﾌﾞｼﾞｪｸﾄの編集",
           [](Editor& e) {
               CKivelonCntrItem* item = e.doc()->Items().front().get();
               // Hands over a new constant storage instead of altering the present one. A step can
               // so keep the former storage, and Capture sees by the address which of the two is
               // in place.
               e.canvas().ReplaceItemStorage(
                   item, std::make_shared<const CStorageNode>(MakePackageStorage(PackagedFile{"memo.txt", {}, {'c'}})),
                   QStringLiteral("ｵﾌﾞｼﾞｪｸﾄの編集"));
           }}}},
        {"turn right", {kPicture, kFirst}, {Command("右へ90°回転", ID_OBJECT_ROTATE_RIGHT)}},
        {"turn left", {kPicture, kFrame}, {Command("左へ90°回転", ID_OBJECT_ROTATE_LEFT)}},
        {"mirror", {kPicture}, {Command("左右反転", ID_OBJECT_FLIP_HORZ)}},
        {"upside down", {kPicture}, {Command("上下反転", ID_OBJECT_FLIP_VERT)}},
        {"original size", {kPicture},
         {{"サイズ変更", [](Editor& e) { e.Drag(POINT{524, 161}, POINT{600, 200}); }},
          Command("元の大きさ", ID_OBJECT_ORIGINAL_SIZE)}},
        {"resize keeping the proportions", {kPicture},
         {{"サイズ変更", [](Editor& e) { e.Drag(POINT{524, 161}, POINT{651, 170}, Qt::ShiftModifier); }}}},
        {"line colour", {kFrame},
         {{"線の色",
           [](Editor& e) {
               e.view()->m_pfnChooseColor = [](COLORREF* c) {
                   *c = RGB(255, 0, 0);
                   return true;
               };
               EXPECT_TRUE(e.Run(ID_LINE_COLOR));
           }}}},
        {"fill colour of a new drawing", {},
         {{"線画",
           [](Editor& e) {
               // The row selects nothing, so the fill colour of the second operation has to reach
               // the drawing just made here. A filled shape is chosen because the colour is for
               // its inside.
               e.Run(ID_TOOL_LINE);
               e.Run(ID_LINE_RECT_FILLED);
               e.Drag(POINT{600, 600}, POINT{700, 650});
           }},
          {"塗りの色",
           [](Editor& e) {
               e.view()->m_pfnChooseColor = [](COLORREF* c) {
                   *c = RGB(0, 255, 0);
                   return true;
               };
               EXPECT_TRUE(e.Run(ID_LINE_FILL_COLOR));
           }}}},
        // The faults of the one snapshot: a deleted page's objects came back
        // beyond the last page; an Undo after a paste also took the line drawn
        // before it; an inserted page's Undo moved the later pages' objects.
        {"delete, then the page", {kFirst}, {Command("削除", ID_OBJECT_DELETE), Command("ページ削除", ID_PAGE_DELETE)}},
        {"line, copy, paste", {}, {kLineTool, Command(nullptr, ID_EDIT_COPY), Command("貼り付け", ID_EDIT_PASTE)}},
        {"two moves", {kPicture},
         {{"移動", [](Editor& e) { e.Drag(POINT{450, 120}, POINT{470, 130}); }},
          {"移動", [](Editor& e) { e.Drag(POINT{470, 130}, POINT{500, 200}); }}}},
    };
}

}  // namespace

// Three passes for each row: run the operations and note the states around every step, undo from
// the newest step to the oldest, then redo from the oldest to the newest, comparing with the noted
// states each time.
TEST(History, EveryChangeIsOneStepThatUndoAndRedoTakeBackAndDoAgainExactly)
{
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        Editor e;
        MakeKnownBook(e);
        for (int pos : row.selected)
            e.canvas().SelectObject(e.canvas().PageListObject(pos), true);
        // Selecting the objects is neither a step nor a modification, so both must still be
        // untouched here.
        ASSERT_FALSE(e.canvas().IsUndoAvailable());
        ASSERT_FALSE(e.doc()->IsModified());
        EXPECT_EQ(e.MenuText(ID_EDIT_UNDO), QString::fromUtf8("元に戻す(&U)\tCtrl+Z"));

        // Before and after each step; what no step does goes into the state
        // the next step starts from.
        std::vector<Book> before, after;
        std::vector<QString> names;
        bool between = false;  // a change that is no step came between steps
        Book now = e.Capture();
        for (const Op& op : row.ops) {
            const int steps = e.canvas().History().Count();
            if (op.act)
                op.act(e);
            if (!op.step) {
                // An operation without a step name must leave the count alone. Its effect on page
                // or selection is taken into the state from which the next step starts.
                EXPECT_EQ(e.canvas().History().Count(), steps);
                now = e.Capture();
                // Counts only after a first step. A page turn before it is already part of
                // before[0]; one between two steps, as in the row that moves a page backward
                // twice, is recorded by neither.
                between = between || !names.empty();
                continue;
            }
            // Still the state from before the operation, since the new capture follows only after
            // the checks below.
            before.push_back(now);
            names.push_back(QString::fromUtf8(op.step));
            // Exactly one more: an operation that splits into two steps fails here, as does one
            // that records nothing.
            ASSERT_EQ(e.canvas().History().Count(), steps + 1);
            EXPECT_EQ(e.canvas().History().UndoText(), names.back());
            EXPECT_EQ(e.MenuText(ID_EDIT_UNDO), QStringLiteral("元に戻す - %1(&U)\tCtrl+Z").arg(names.back()));
            EXPECT_TRUE(e.doc()->IsModified());
            now = e.Capture();
            after.push_back(now);
        }
        ASSERT_EQ(e.canvas().History().Count(), int(names.size()));
        // The test happens before the decrement takes effect in the body, so an unsigned index
        // works: with two steps k is 1 and then 0.
        for (std::size_t k = names.size(); k-- > 0;) {
            SCOPED_TRACE(k);
            ASSERT_TRUE(e.Run(ID_EDIT_UNDO));
            // The newest step is undone directly from the state it left, so page and selection
            // must match too. For older ones that holds only if nothing unrecorded came in
            // between; otherwise the content alone is compared.
            if (k + 1 == names.size() || !between)
                EXPECT_EQ(e.Capture(), before[k]);
            else
                EXPECT_EQ(e.Capture().content, before[k].content);
            EXPECT_EQ(e.MenuText(ID_EDIT_REDO), QStringLiteral("やり直し - %1(&R)\tCtrl+Y").arg(names[k]));
        }
        EXPECT_FALSE(e.canvas().IsUndoAvailable());
        // With every step taken back the book equals its starting state, so it counts as
        // unmodified again without having been saved.
        EXPECT_FALSE(e.doc()->IsModified());
        for (std::size_t k = 0; k < names.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_TRUE(e.Run(ID_EDIT_REDO));
            // A selection changed between steps is no step: Redo cannot bring it.
            if (!between)
                EXPECT_EQ(e.Capture(), after[k]);
            else
                EXPECT_EQ(e.Capture().content, after[k].content);
        }
        EXPECT_FALSE(e.canvas().IsRedoAvailable());
        EXPECT_TRUE(e.doc()->IsModified());
    }
}

TEST(History, OneLevelDropsTheStepOnAPageClickAndAPageChangeAndTheFaultsStayMended)
{
    for (int levels : {1, 100}) {
        SCOPED_TRACE(levels);
        Editor e;
        // The setting is written before the new document is made, because that is when the history
        // takes its limit; the check below confirms it.
        WriteProfileInt("Settings", "Undo Levels", levels);
        e.Run(ID_FILE_NEW);
        MakeKnownBook(e);
        EXPECT_EQ(e.canvas().History().Limit(), levels);
        e.canvas().SelectObject(e.canvas().PageListObject(kFirst), true);
        e.Run(ID_OBJECT_DELETE);
        e.Run(ID_PAGE_DELETE);
        // One level keeps only the newest step, and a page's Undo brings it back whole.
        EXPECT_EQ(e.canvas().History().Count(), levels == 1 ? 1 : 2);
        ASSERT_TRUE(e.Run(ID_EDIT_UNDO));
        // The deleted page is back, and no object may lie beyond the last page.
        EXPECT_EQ(e.canvas().GetPageCount(), 3u);
        for (const PageObjectPtr& obj : e.canvas().Objects())
            EXPECT_LE(obj->GetPage(), 3u);
        e.Click(POINT{700, 1000});  // a click on the page
        // With one level the click throws away the step that could be redone; with more levels it
        // stays.
        EXPECT_EQ(e.canvas().IsRedoAvailable(), levels > 1);
        // Either branch deletes the page again, by Redo where that is still possible and by the
        // command where it is not. Both so reach the page change below with a step that can be
        // undone.
        if (levels > 1)
            e.Run(ID_EDIT_REDO);
        else
            e.Run(ID_PAGE_DELETE);
        e.Run(ID_PAGE_PREV);  // a change of page
        EXPECT_EQ(e.canvas().IsUndoAvailable(), levels > 1);
        // The changes are still there to be saved.
        EXPECT_TRUE(e.doc()->IsModified());
    }
}

TEST(History, ModifiedFollowsTheStepsFromTheStateLastSavedAndANewChangeDropsRedo)
{
    Editor e;
    MakeKnownBook(e);
    e.canvas().SelectObject(e.canvas().PageListObject(kPicture), true);
    // A step made before saving, so the saved state lies one step into the history and not at its
    // start.
    e.Run(ID_OBJECT_ALIGN_LEFT);
    const QString path = TempDir() + "/history.kvn";
    ASSERT_TRUE(e.doc()->OnSaveDocument(path).Ok());
    EXPECT_FALSE(e.doc()->IsModified());
    // Saving keeps the history; back past the save is modified, forward to it clean again.
    ASSERT_TRUE(e.Run(ID_EDIT_UNDO));
    EXPECT_TRUE(e.doc()->IsModified());
    ASSERT_TRUE(e.Run(ID_EDIT_REDO));
    EXPECT_FALSE(e.doc()->IsModified());
    e.Run(ID_OBJECT_ALIGN_RIGHT);
    e.Run(ID_OBJECT_ALIGN_CENTER);
    EXPECT_TRUE(e.doc()->IsModified());
    // Two steps, centre and right, lead back to the saved state, which has only the left
    // alignment.
    e.Run(ID_EDIT_UNDO);
    e.Run(ID_EDIT_UNDO);
    EXPECT_FALSE(e.doc()->IsModified());
    // A new change after an Undo drops what could be redone, the saved state with it.
    e.Run(ID_EDIT_UNDO);
    e.Run(ID_OBJECT_TO_FRONT);
    EXPECT_FALSE(e.canvas().IsRedoAvailable());
    // Undoing the left alignment emptied the undo side, and moving to the front then dropped the
    // three steps waiting for Redo, so only the new one is left.
    EXPECT_EQ(e.canvas().History().Count(), 1);
    // Run gives false once the command is disabled, which ends the loop when no step is left.
    while (e.Run(ID_EDIT_UNDO)) {
    }
    // Even with nothing left to undo the book is not the saved one: the left alignment was lost
    // with the dropped steps.
    EXPECT_TRUE(e.doc()->IsModified());
    // A new or opened document starts with no steps.
    MessageBoxRecorder box(IDNO);
    // The document is modified, so a question about saving is answered with no, and the new
    // document is made without writing the file opened below.
    e.Run(ID_FILE_NEW);
    EXPECT_FALSE(e.canvas().IsUndoAvailable());
    EXPECT_FALSE(e.canvas().IsRedoAvailable());
    ASSERT_TRUE(e.app.OpenDocumentFile(path));
    EXPECT_FALSE(e.canvas().IsUndoAvailable());
    EXPECT_EQ(e.MenuText(ID_EDIT_REDO), QString::fromUtf8("やり直し(&R)\tCtrl+Y"));
}

TEST(History, TheLimitDropsTheOldestStep)
{
    Editor e;
    WriteProfileInt("Settings", "Undo Levels", 3);
    e.Run(ID_FILE_NEW);
    MakeKnownBook(e);
    e.canvas().SelectObject(e.canvas().PageListObject(kPicture), true);
    // Four alignments that each move the picture. The last repeats the first command, but starts
    // from the centre and so is a real change as well.
    for (int id : {ID_OBJECT_ALIGN_LEFT, ID_OBJECT_ALIGN_RIGHT, ID_OBJECT_ALIGN_CENTER, ID_OBJECT_ALIGN_LEFT})
        e.Run(id);
    EXPECT_EQ(e.canvas().History().Count(), 3);
    int undone = 0;
    while (e.Run(ID_EDIT_UNDO))
        ++undone;
    EXPECT_EQ(undone, 3);
    // The first alignment stays: the state saved is out of reach.
    EXPECT_EQ(e.canvas().PageListObject(kPicture)->GetRect().left, 0);
    EXPECT_TRUE(e.doc()->IsModified());
}

TEST(History, ThePopupMenuAndTheToolBarNameTheStepToo)
{
    Editor e;
    MakeKnownBook(e);
    e.canvas().SelectObject(e.canvas().PageListObject(kSecond), true);
    e.Run(ID_OBJECT_DELETE);
    e.frame()->UpdateCommandUI();
    // Entries of the popup are found by the command id in their data, because their texts are what
    // is being tested.
    auto popupItem = [&](int id) -> QAction* {
        for (QAction* a : e.frame()->PopupMenu()->actions())
            if (a->data().toInt() == id)
                return a;
        return nullptr;
    };
    // Emitted by hand, so the popup brings its entries up to date without being opened; the
    // matching signal for hiding follows below. Its texts carry neither mnemonic nor shortcut,
    // unlike those of the menu bar.
    emit e.frame()->PopupMenu()->aboutToShow();
    ASSERT_TRUE(popupItem(ID_EDIT_UNDO));
    EXPECT_EQ(popupItem(ID_EDIT_UNDO)->text(), QString::fromUtf8("元に戻す - 削除"));
    EXPECT_TRUE(popupItem(ID_EDIT_UNDO)->isEnabled());
    EXPECT_EQ(popupItem(ID_EDIT_REDO)->text(), QString::fromUtf8("やり直し"));
    EXPECT_FALSE(popupItem(ID_EDIT_REDO)->isEnabled());
    emit e.frame()->PopupMenu()->aboutToHide();
    EXPECT_EQ(e.frame()->CommandAction(ID_EDIT_UNDO)->toolTip(), QString::fromUtf8("元に戻す - 削除"));
    // Ctrl+Z and Ctrl+Y, and Ctrl+Shift+Z as well.
    QTest::keyClick(e.view(), Qt::Key_Z, Qt::ControlModifier);
    // Page 2 holds four objects and one was deleted, so 4 means undone and 3 means redone.
    EXPECT_EQ(e.canvas().GetPageListCount(), 4);
    QTest::keyClick(e.view(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(e.canvas().GetPageListCount(), 3);
    QTest::keyClick(e.view(), Qt::Key_Z, Qt::ControlModifier);
    // Follows an undo, so a count of 3 afterwards shows that Shift turns the key into Redo.
    QTest::keyClick(e.view(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(e.canvas().GetPageListCount(), 3);
}

TEST(History, WhatChangesNothingIsNoStep)
{
    Editor e;
    MakeKnownBook(e);
    // A damaged clipboard stream and an overlong text are refused before
    // anything changes; the status bar says why.
    QStringList refused;
    QObject::connect(e.view(), &CKivelonView::statusMessage, [&](const QString& text) { refused << text; });
    auto* data = new QMimeData;
    // The length is given because the data contains zero bytes; without it the array would end at
    // the first one, after 8 bytes instead of 11. The clipboard takes ownership of the object set
    // below.
    data->setData(QStringLiteral("application/x-kivelon"), QByteArray("KVNFILE3\0\x01\x00", 11));
    QGuiApplication::clipboard()->setMimeData(data);
    e.Run(ID_EDIT_PASTE);
    QGuiApplication::clipboard()->setText(QString(600000, QLatin1Char('x')));
    e.Run(ID_EDIT_PASTE);
    // One message for each refusal, and none of the two pastes may leave a step behind.
    EXPECT_EQ(refused.size(), 2);
    EXPECT_EQ(e.canvas().History().Count(), 0);
    // Selecting, copying, turning pages, and an alignment that moves nothing.
    e.Click(POINT{150, 120});
    e.Run(ID_EDIT_COPY);
    e.Click(POINT{150, 120});
    e.Run(ID_OBJECT_ALIGN_CENTER);
    e.Run(ID_PAGE_NEXT);
    e.Run(ID_PAGE_PREV);
    e.Run(ID_OBJECT_ALIGN_CENTER);
    // The one step is the first centring. Selecting, copying and turning pages add none, and
    // neither does the second centring.
    EXPECT_EQ(e.canvas().History().Count(), 1);
    EXPECT_FALSE(e.canvas().IsRedoAvailable());
    // An edit that is not committed takes back what it did.
    const Book before = e.Capture();
    {
        // The block ends without a commit, so leaving it has to take back both changes, the
        // object's new rectangle and the deleted page. The capture compares page and selection
        // too.
        CDocumentEdit edit(e.canvas(), QStringLiteral("移動"));
        e.canvas().Book().Change(e.canvas().PageListObject(kFirst))->SetRect(RECT{0, 0, 1, 1});
        e.canvas().DeletePage();
    }
    EXPECT_EQ(e.Capture(), before);
    EXPECT_EQ(e.canvas().History().Count(), 1);
}

TEST(CommandStates, TheVerticalWritingMarkFollowsTheSelection)
{
    Editor e;
    MakeKnownBook(e);
    // The action is fetched once and only read afterwards, so its states must follow each click by
    // themselves.
    QAction* vertical = e.frame()->CommandAction(ID_TEXT_VERTICAL);
    e.Click(POINT{150, 120});
    EXPECT_TRUE(vertical->isEnabled());
    EXPECT_FALSE(vertical->isChecked());
    ASSERT_TRUE(e.Run(ID_TEXT_VERTICAL));
    EXPECT_TRUE(vertical->isChecked());
    EXPECT_TRUE(IsVerticalFont(e.canvas().PageListObject(kFirst)->Record().m_logFont));
    // Another text, written across: no mark; the first again: the mark.
    e.Click(POINT{150, 320});
    EXPECT_FALSE(vertical->isChecked());
    e.Click(POINT{150, 120});
    EXPECT_TRUE(vertical->isChecked());
    // A picture is no text.
    e.Click(POINT{450, 130});
    // The point lies in the picture, so the command is disabled altogether, whereas a text written
    // across merely has no mark.
    EXPECT_FALSE(vertical->isEnabled());
    // Undo takes the mark back with the writing.
    e.Click(POINT{150, 120});
    ASSERT_TRUE(e.Run(ID_EDIT_UNDO));
    // Selects the text again after the Undo, so that the mark is read for this object.
    e.Click(POINT{150, 120});
    EXPECT_FALSE(vertical->isChecked());
}

// Menus, tool bars and the popup take their states from the document's and the
// view's signals as soon as the message is handled, with no clock polling them.
TEST(CommandStates, FollowTheSelectionTheToolTheHistoryTheClipboardAndTheBars)
{
    Editor e;
    MakeKnownBook(e);
    // An active timer with an interval under a second would mean polling; slower ones are allowed.
    for (QTimer* timer : e.frame()->findChildren<QTimer*>())
        EXPECT_FALSE(timer->isActive() && timer->interval() < 1000) << timer->interval();
    QAction* cut = e.frame()->CommandAction(ID_EDIT_CUT);
    QAction* undo = e.frame()->CommandAction(ID_EDIT_UNDO);
    // The last refresh asked for in this test. The states read further down have to arrive through
    // signals.
    e.frame()->UpdateCommandUI();
    EXPECT_FALSE(cut->isEnabled());
    // A click selects: no command ran, the document told of it.
    e.Click(POINT{150, 120});
    EXPECT_TRUE(cut->isEnabled());
    e.Drag(POINT{150, 120}, POINT{160, 140});
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QString::fromUtf8("元に戻す - 移動(&U)\tCtrl+Z"));
    // The line tool goes back to the cursor by itself at the release.
    e.Run(ID_TOOL_LINE);
    // The line shapes can be chosen only while the line tool is active; after the drag they must
    // be disabled again.
    EXPECT_TRUE(e.frame()->CommandAction(ID_LINE_RECT)->isEnabled());
    e.Drag(POINT{600, 600}, POINT{650, 700});
    EXPECT_TRUE(e.frame()->CommandAction(ID_TOOL_CURSOR)->isChecked());
    EXPECT_FALSE(e.frame()->CommandAction(ID_LINE_RECT)->isEnabled());
    EXPECT_EQ(undo->text(), QString::fromUtf8("元に戻す - 線画(&U)\tCtrl+Z"));
    // Another program fills the clipboard.
    QGuiApplication::clipboard()->clear();
    // Lets the clipboard's change be delivered before the paste state is read; the same is done
    // after each change below.
    QApplication::processEvents();
    EXPECT_FALSE(e.frame()->CommandAction(ID_EDIT_PASTE)->isEnabled());
    QGuiApplication::clipboard()->setText("words");
    QApplication::processEvents();
    EXPECT_TRUE(e.frame()->CommandAction(ID_EDIT_PASTE)->isEnabled());
    // A bar closed from its own window.
    e.frame()->GetControlBar(ID_VIEW_MUSICBAR)->hide();
    QApplication::processEvents();
    // The mark in the menu follows the bar's real visibility, even though no show or hide command
    // was run.
    EXPECT_FALSE(e.frame()->CommandAction(ID_VIEW_MUSICBAR)->isChecked());
}
