// The text commands through the real view and dialogs: entering and editing
// texts, split and join, what text entry disables, the formatting commands with
// their questions and check marks, the fonts, pasting plain text, and importing
// text files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include "../dialogs/dialog_answer.h"
#include "app/kivelon_app.h"
#include "document/document_edit.h"
#include "document/page_canvas.h"
#include "editor_window.h"
#include "platform/cp932.h"
#include "platform/profile.h"
#include "res/command_table.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "support/test_fonts.h"
#include "text/font_dlg.h"
#include "text/text_edit_dlg.h"
#include "text/text_import.h"
#include "text/text_import_dlg.h"
#include "view/kivelon_view.h"

namespace {

// Wraps the real window for one test. Mouse positions and rectangles are given in page
// coordinates, and the helpers build on each other: clicks and drags go through Mouse, while Type
// and Press act on the entry dialog that a drag or a command has opened.
struct Editor : EditorWindow {
    // Null when no text is being entered, since the cast of a null or of another kind of in-place
    // editor gives null. The tests use it to ask whether an entry is open.
    CTextEditDlg* dialog() { return dynamic_cast<CTextEditDlg*>(canvas().GetInPlaceEdit()); }
    // Folds two answers into one number: -1 when the command is disabled, otherwise its check
    // state, 0 or 1. A disabled command therefore can't pass for one that is merely unchecked.
    int Check(int id)
    {
        CCmdUI ui(id);
        app.GetRouter()->Update(&ui);
        return ui.m_bEnabled ? ui.m_nCheck : -1;
    }
    void Mouse(QEvent::Type type, POINT p)
    {
        // The event needs a viewport position, so the scroll offset comes off first: page x 120
        // with the view scrolled by 50 lands at viewport x 70.
        const POINT s = view()->GetScrollOffset();
        const QPointF at(p.x - s.x, p.y - s.y);
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, view()->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view()->viewport(), &e);
    }
    void Click(POINT p)
    {
        Mouse(QEvent::MouseButtonPress, p);
        Mouse(QEvent::MouseButtonRelease, p);
        QApplication::processEvents();
    }
    void DoubleClick(POINT p)
    {
        // A user's double click reaches a widget as press, release, double click, release, so the
        // view handles an ordinary click at p before the double click arrives.
        Click(p);
        Mouse(QEvent::MouseButtonDblClick, p);
        Mouse(QEvent::MouseButtonRelease, p);
        QApplication::processEvents();
    }
    void DragText(POINT from, POINT to)
    {
        // The tool is chosen anew for each drag, because ending an entry gives back the cursor
        // tool and a second drag would then not start a text.
        Run(ID_TOOL_TEXT);
        Mouse(QEvent::MouseButtonPress, from);
        Mouse(QEvent::MouseMove, to);
        Mouse(QEvent::MouseButtonRelease, to);
        QApplication::processEvents();
    }
    // What an input method hands over.
    void Type(const QString& text)
    {
        // The string goes in at the caret in one piece, without key events, and takes the place of
        // any selected characters. A dialog must be open, as the pointer is used unchecked.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(dialog()->Edit(), &commit);
    }
    void Press(int button)
    {
        static_cast<QPushButton*>(dialog()->GetDlgItem(button))->click();
        QApplication::processEvents();
    }
    // Puts a finished text on the current page without going through the dialog. The source is
    // UTF-8 and is stored as CP932. The z-order is the number of objects already in the page list,
    // so with two there the new one gets 2 and lies on top.
    CPageObject* Text(const RECT& r, const char* utf8, bool selected = true)
    {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_TEXT, r);
        obj->SetText(Sjis(utf8));
        const LOGFONT lf = canvas().GetUserFont(0);
        obj->SetFont(&lf, "Regular", 0);
        obj->SetPage(canvas().GetCurPage());
        obj->SetZOrder(canvas().GetPageListCount());
        obj->SetSelected(selected);
        // A step of its own, so the steps before it stay.
        CDocumentEdit edit(canvas(), QStringLiteral("テキスト入力"));
        // Ownership passes to the canvas here. The pointer returned is borrowed and lets a test
        // look at the object after running commands on it.
        CPageObject* p = canvas().AddObject(std::move(obj));
        // PageListObject and GetPageListCount work from the page list, so it is rebuilt before a
        // test asks for the new text by position.
        canvas().RebuildPageList();
        edit.Commit();
        return p;
    }
    // The position counts from 0 in the current page's list, so the answer depends on which page
    // is current. The CP932 bytes are turned back to Unicode for comparison.
    QString TextAt(int pos) { return Cp932ToUnicode(canvas().PageListObject(pos)->Text()); }
};

// The file is closed when the local QFile goes out of scope, so the bytes are on disk before the
// caller hands the path to an import. An earlier file of the same name is overwritten.
QString WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = TempDir() + "/" + name;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray NumberedLines(int count)
{
    QByteArray b;
    for (int i = 1; i <= count; ++i)
        b += "line " + QByteArray::number(i) + "\r\n";
    return b;
}

}  // namespace

TEST(TextCommands, TypeCommitDoubleClickToEditAndCommitAgain)
{
    Editor e;
    e.DragText(POINT{100, 120}, POINT{400, 300});
    ASSERT_TRUE(e.dialog());
    EXPECT_EQ(e.Check(ID_TEXT_EDIT), 1);
    e.Type(QString::fromUtf8("むかしむかし"));
    // Return starts a new line in the edit rather than ending the entry. The edit holds it as a
    // single LF, while the stored text below has CR LF.
    QTest::keyClick(e.dialog()->Edit(), Qt::Key_Return);
    QTest::keyClicks(e.dialog()->Edit(), "Once upon a time");
    e.Press(IDC_TEXT_END);
    EXPECT_FALSE(e.dialog());
    ASSERT_EQ(e.canvas().GetPageListCount(), 1);
    EXPECT_EQ(e.TextAt(0), QString::fromUtf8("むかしむかし\r\nOnce upon a time"));
    EXPECT_EQ(e.canvas().PageListObject(0)->GetRect(), (RECT{100, 120, 400, 300}));

    // A double click opens it again with its text; Escape commits the change.
    e.DoubleClick(POINT{200, 200});
    ASSERT_TRUE(e.dialog());
    EXPECT_EQ(e.dialog()->Edit()->toPlainText(), QString::fromUtf8("むかしむかし\nOnce upon a time"));
    // The caret is put at the end explicitly, so the full stop lands after the last word wherever
    // the reopened edit had placed it.
    QTextCursor end = e.dialog()->Edit()->textCursor();
    end.movePosition(QTextCursor::End);
    e.dialog()->Edit()->setTextCursor(end);
    e.Type(QString::fromUtf8("。"));
    QTest::keyClick(e.dialog()->Edit(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(e.dialog());
    EXPECT_EQ(e.TextAt(0), QString::fromUtf8("むかしむかし\r\nOnce upon a time。"));
    EXPECT_EQ(e.canvas().GetPageListCount(), 1);
    // ID_TEXT_EDIT opens the selected text; the same command commits.
    ASSERT_TRUE(e.Run(ID_TEXT_EDIT));
    ASSERT_TRUE(e.dialog());
    ASSERT_TRUE(e.Run(ID_TEXT_EDIT));
    EXPECT_FALSE(e.dialog());
    EXPECT_EQ(e.Check(ID_TEXT_EDIT), 0);
}

// An entry ended with nothing typed makes nothing and, like any other, gives
// back the cursor tool: the next click selects instead of opening a window.
TEST(TextCommands, AnEmptyEntryEndsWithTheCursorTool)
{
    Editor e;
    e.Text(RECT{400, 400, 500, 500}, "there", false);
    e.DragText(POINT{100, 120}, POINT{300, 300});
    ASSERT_TRUE(e.dialog());
    e.Press(IDC_TEXT_END);
    EXPECT_FALSE(e.dialog());
    // The one object is the text made at the start; the empty entry added none.
    EXPECT_EQ(e.canvas().GetObjectCount(), 1);
    EXPECT_EQ(e.canvas().GetTool(), ID_TOOL_CURSOR);
    EXPECT_EQ(e.Check(ID_TOOL_CURSOR), 1);
    // The point lies inside the 400 to 500 square of the existing text. With the text tool still
    // in hand this click could not simply select it.
    e.Click(POINT{450, 450});
    EXPECT_FALSE(e.dialog());
    EXPECT_EQ(e.canvas().GetSelCount(), 1);
}

TEST(TextCommands, AnUnencodableCharacterIsRefusedAndTheTextStaysAsTyped)
{
    Editor e;
    MessageBoxRecorder box;
    e.DragText(POINT{100, 100}, POINT{300, 300});
    // CP932 has no code for the euro sign, so this entry can't be stored as typed.
    e.Type(QString::fromUtf8("値段は€5"));
    // The click on the page that commits gives the keyboard to the main window.
    e.app.GetMainWnd()->activateWindow();
    // Activation is asynchronous. Without waiting for it, the later check that the keyboard
    // returned to the dialog would prove nothing, because the focus might never have left.
    ASSERT_TRUE(QTest::qWaitForWindowActive(e.app.GetMainWnd()));
    // The click falls outside the 100 to 300 frame of the entry, which asks for a commit. The
    // refusal must leave the dialog open and the page empty.
    e.Click(POINT{600, 600});
    ASSERT_TRUE(e.dialog());
    EXPECT_EQ(e.canvas().GetObjectCount(), 0);
    ASSERT_EQ(box.messages.size(), 1);
    EXPECT_TRUE(box.messages[0].contains(QString::fromUtf8("「€」"))) << box.messages[0].toStdString();
    EXPECT_EQ(e.dialog()->Edit()->toPlainText(), QString::fromUtf8("値段は€5"));
    // After the message the keyboard is back on the character to put right.
    EXPECT_TRUE(QTest::qWaitForWindowActive(e.dialog()));
    EXPECT_EQ(QApplication::focusWidget(), e.dialog()->Edit());
    EXPECT_EQ(e.dialog()->Edit()->textCursor().selectedText(), QString::fromUtf8("€"));
    // The character is selected: typing over it puts it right.
    e.Type(QString::fromUtf8("ユーロ"));
    e.Press(IDC_TEXT_END);
    EXPECT_FALSE(e.dialog());
    EXPECT_EQ(e.TextAt(0), QString::fromUtf8("値段はユーロ5"));
}

TEST(TextCommands, WhileATextIsEnteredEditingCommandsAndScrollingRest)
{
    Editor e;
    // A window this small shows just part of the page, which gives the vertical bar a range to
    // scroll through.
    e.app.GetMainWnd()->resize(500, 400);
    QApplication::processEvents();
    e.Text(RECT{10, 10, 100, 100}, "selected");
    QGuiApplication::clipboard()->setText("clip");
    e.Run(ID_OBJECT_DELETE);  // leaves an undo step
    e.Text(RECT{10, 10, 100, 100}, "selected");
    // All five commands are shown to be enabled first, with a selected object, text on the
    // clipboard and a step to undo. When they are disabled below, the open entry is the one thing
    // that has changed.
    for (int id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO, ID_OBJECT_DELETE})
        EXPECT_TRUE(e.app.GetRouter()->IsEnabled(id)) << id;
    e.Run(ID_TEXT_EDIT);
    ASSERT_TRUE(e.dialog());
    for (int id : {ID_EDIT_COPY, ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO, ID_OBJECT_DELETE})
        EXPECT_FALSE(e.app.GetRouter()->IsEnabled(id)) << id;
    EXPECT_FALSE(e.view()->verticalScrollBar()->isEnabled());
    // The keys go to the view itself, not to the edit, so a bar that stays at 0 shows that the
    // view ignores them during an entry.
    for (int key : {Qt::Key_PageDown, Qt::Key_Down, Qt::Key_End}) {
        QTest::keyClick(e.view(), Qt::Key(key));
        EXPECT_EQ(e.view()->verticalScrollBar()->value(), 0);
    }
    e.Run(ID_TEXT_EDIT);
    EXPECT_TRUE(e.view()->verticalScrollBar()->isEnabled());
    // The same key scrolls once the entry has ended. This shows the zeros above came from the
    // entry and not from a bar with nowhere to go.
    QTest::keyClick(e.view(), Qt::Key_PageDown);
    EXPECT_GT(e.view()->verticalScrollBar()->value(), 0);
}

TEST(TextCommands, TheDialogFollowsItsTextWhenTheWindowMovesOrScrolls)
{
    Editor e;
    e.app.GetMainWnd()->resize(500, 400);
    QApplication::processEvents();
    e.DragText(POINT{120, 150}, POINT{300, 200});
    ASSERT_TRUE(e.dialog());
    // Works out where the top left corner of the dragged frame, page point 120, 150, now lies on
    // the screen. It reads the scroll offset at each call, so after scrolling by 50 the corner is
    // expected at viewport x 70.
    auto over = [&] {
        const POINT s = e.view()->GetScrollOffset();
        return e.view()->viewport()->mapToGlobal(QPoint(120 - s.x, 150 - s.y));
    };
    e.app.GetMainWnd()->move(e.app.GetMainWnd()->pos() + QPoint(30, 20));
    QApplication::processEvents();
    EXPECT_EQ(e.dialog()->pos(), over());
    e.view()->horizontalScrollBar()->setValue(50);
    QApplication::processEvents();
    EXPECT_EQ(e.view()->GetScrollOffset().x, 50);
    EXPECT_EQ(e.dialog()->pos(), over());
    e.app.GetMainWnd()->resize(420, 380);
    QApplication::processEvents();
    EXPECT_EQ(e.dialog()->pos(), over());
}

TEST(TextCommands, SplitAtTheCaretThenJoinAndUndo)
{
    Editor e;
    e.Text(RECT{100, 100, 500, 300}, "はじめにおわり");
    e.Run(ID_TEXT_EDIT);
    QTextCursor caret = e.dialog()->Edit()->textCursor();
    // Position 4 falls after the fourth character, which leaves four characters in the first text
    // and three in the second.
    caret.setPosition(4);
    e.dialog()->Edit()->setTextCursor(caret);
    e.Press(IDC_TEXT_SPLIT);
    EXPECT_FALSE(e.dialog());
    ASSERT_EQ(e.canvas().GetPageListCount(), 2);
    EXPECT_EQ(e.TextAt(0), QString::fromUtf8("はじめに"));
    EXPECT_EQ(e.TextAt(1), QString::fromUtf8("おわり"));
    // Each part gets a frame fitted to its own characters, 16 wide and 17 high: four make 64, so
    // 100 to 164, and three make 48, so 120 to 168. The second part starts 20 to the right of and
    // 20 below the first.
    EXPECT_EQ(e.canvas().PageListObject(0)->GetRect(), (RECT{100, 100, 164, 117}));
    EXPECT_EQ(e.canvas().PageListObject(1)->GetRect(), (RECT{120, 120, 168, 137}));
    // Split without an open dialog does nothing.
    e.app.GetRouter()->Execute(ID_TEXT_SPLIT);
    EXPECT_EQ(e.canvas().GetPageListCount(), 2);

    // Join works on the selection, so both parts are selected here. They come together in page
    // order with no line break between them.
    for (int pos : {0, 1})
        e.canvas().SelectObject(e.canvas().PageListObject(pos), true);
    ASSERT_TRUE(e.Run(ID_TEXT_JOIN));
    ASSERT_EQ(e.canvas().GetPageListCount(), 1);
    EXPECT_EQ(e.TextAt(0), QString::fromUtf8("はじめにおわり"));
    EXPECT_FALSE(e.app.GetRouter()->IsEnabled(ID_TEXT_JOIN));  // nothing selected now
    ASSERT_TRUE(e.Run(ID_EDIT_UNDO));
    EXPECT_EQ(e.canvas().GetPageListCount(), 2);
}

TEST(TextCommands, FormattingAsksBeforeItReachesSeveralTextsAndChecksWhatAllHave)
{
    // One formatting command: the question expected when it would change two texts, and a test of
    // a single text that tells whether the command has reached it. For commands that ask, the test
    // must fail on an untouched text, since a refusal is checked with it too.
    struct Case {
        int id;
        const char* question;  // asked with two texts selected; null: never asked
        std::function<bool(const CPageObject&)> done;
    };
    // The expected values start from a font height of -16, where a larger negative number means
    // larger characters. Larger and smaller move it by 2, to -18 and -14. The frame fit expects
    // the left edge at 100, one character of 16 and 4 more, so 120.
    const Case cases[] = {
        {ID_TEXT_BOLD, "選択されている全てのテキストをボルドに設定しますか？",
         [](const CPageObject& t) { return t.Record().m_logFont.lfWeight == 700 && t.StyleName() == "Bold"; }},
        {ID_TEXT_ITALIC, "選択されている全てのテキストをイタリックに設定しますか？",
         [](const CPageObject& t) { return t.Record().m_logFont.lfItalic == 1 && t.StyleName() == "Italic"; }},
        {ID_TEXT_UNDERLINE, "選択されている全てのテキストをアンダーバーに設定しますか？",
         [](const CPageObject& t) { return t.Record().m_logFont.lfUnderline == 1; }},
        {ID_TEXT_VERTICAL, "選択されている全てのテキストを縦書きに設定しますか？",
         [](const CPageObject& t) {
             // Vertical writing takes the face whose name begins with @, which has its characters
             // turned, and rotates the line by 2700 tenths of a degree, that is 270 degrees. Both
             // angles have to agree.
             const LOGFONT& lf = t.Record().m_logFont;
             return lf.FaceName() == Sjis("@ＭＳ 明朝") && lf.lfEscapement == 2700 && lf.lfOrientation == 2700;
         }},
        {ID_TEXT_ALIGN_CENTER, "選択されている全てのテキストを中央に設定しますか？",
         [](const CPageObject& t) { return t.GetAlign() == 1; }},
        {ID_TEXT_ALIGN_RIGHT, "選択されている全てのテキストを右寄せに設定しますか？",
         [](const CPageObject& t) { return t.GetAlign() == 2; }},
        {ID_TEXT_LARGER, nullptr, [](const CPageObject& t) { return t.Record().m_logFont.lfHeight == -18; }},
        {ID_TEXT_SMALLER, nullptr, [](const CPageObject& t) { return t.Record().m_logFont.lfHeight == -14; }},
        {ID_TEXT_JUSTFIT, nullptr, [](const CPageObject& t) { return t.Record().m_logFont.lfHeight < -16; }},
        {ID_TEXT_FRAME_FIT, nullptr, [](const CPageObject& t) { return t.GetRect().right == 100 + 16 + 4; }},
        {ID_TEXT_DEFAULT_FONT, nullptr, [](const CPageObject& t) { return t.StyleName() == "Regular"; }},
    };
    for (const Case& c : cases) {
        for (int selected : {1, 2}) {
            for (int answer : {IDNO, IDYES}) {
                // With a single text no question is asked, so the answer can't matter and one run
                // is enough. Each command thus runs three times: on one text, on two with no, and
                // on two with yes.
                if (selected == 1 && answer == IDNO)
                    continue;
                SCOPED_TRACE(CommandName(c.id).toStdString() + " on " + std::to_string(selected) +
                             (answer == IDYES ? ", yes" : ", no"));
                // A new window for each run keeps the formatting and the undo steps of one case
                // out of the next.
                Editor e;
                MessageBoxRecorder box(answer);
                std::vector<CPageObject*> texts;
                // The frames are 200 apart, at 100 to 150 and 300 to 350, so two texts don't
                // overlap. Both stay selected, because Text selects what it adds.
                for (int i = 0; i < selected; ++i)
                    texts.push_back(e.Text(RECT{100, 100 + 200 * i, 300, 150 + 200 * i}, "あ"));
                // The texts begin as Regular, which is just what this command sets. One is made
                // Bold first, so that the command has something to change.
                if (c.id == ID_TEXT_DEFAULT_FONT)
                    texts[0]->SetStyleName("Bold");
                // Adding the texts is a change of its own. The flag is cleared and the steps are
                // counted here, so the checks below measure the command alone.
                e.doc()->SetModifiedFlag(FALSE);
                const int steps = e.canvas().History().Count();
                ASSERT_TRUE(e.Run(c.id));
                // A question is expected when the command has one and two texts are selected.
                // Commands without a question apply even in the run whose answer is no, as nobody
                // reads that answer.
                const bool asked = c.question && selected == 2;
                EXPECT_EQ(box.messages, asked ? QStringList{QString::fromUtf8(c.question)} : QStringList{});
                const bool applied = !asked || answer == IDYES;
                for (CPageObject* t : texts)
                    EXPECT_EQ(c.done(*t), applied);
                EXPECT_EQ(e.doc()->IsModified(), applied);
                // Two changed texts make one undo step together, and a refused command leaves
                // none.
                EXPECT_EQ(e.canvas().History().Count(), steps + (applied ? 1 : 0));
            }
        }
    }
}

TEST(TextCommands, CheckMarksFollowTheSelectionAndTheTogglesTurnBack)
{
    Editor e;
    MessageBoxRecorder box(IDYES);
    CPageObject* a = e.Text(RECT{0, 0, 100, 100}, "a");
    CPageObject* b = e.Text(RECT{0, 200, 100, 300}, "b");
    LOGFONT bold = a->Record().m_logFont;
    bold.lfWeight = 700;
    a->SetFont(&bold, "Bold", 0);
    // One bold text beside a regular one gives no mark: a check stands for what all the selected
    // texts share.
    EXPECT_EQ(e.Check(ID_TEXT_BOLD), 0);
    EXPECT_EQ(e.Check(ID_TEXT_ALIGN_LEFT), 1);
    b->SetFont(&bold, "Bold", 0);
    EXPECT_EQ(e.Check(ID_TEXT_BOLD), 1);
    // All bold: the command takes bold away, after its question.
    e.Run(ID_TEXT_BOLD);
    EXPECT_EQ(box.messages, QStringList{QString::fromUtf8("選択されている全てのテキストのボルドを解除しますか？")});
    // 400 is the normal weight, so the toggle goes back from 700 to regular.
    EXPECT_EQ(a->Record().m_logFont.lfWeight, 400);
    EXPECT_EQ(e.Check(ID_TEXT_BOLD), 0);
    // Texts that all have the alignment already are not asked about it.
    box.messages.clear();
    e.Run(ID_TEXT_ALIGN_LEFT);
    EXPECT_TRUE(box.messages.isEmpty());
    // With one text left and the other right aligned, neither alignment is common to both, so both
    // marks are off while the commands stay enabled.
    b->SetAlign(2);
    EXPECT_EQ(e.Check(ID_TEXT_ALIGN_LEFT), 0);
    EXPECT_EQ(e.Check(ID_TEXT_ALIGN_RIGHT), 0);
    // Anything but texts in the selection turns the commands off.
    auto line = std::make_unique<CPageObject>();
    // The line goes on page 1, which is the current one, above the two texts, and is selected
    // along with them. A mixed selection is what the loop below needs.
    line->SetTypeAndRect(OBJTYPE_LINE, RECT{0, 400, 100, 500});
    line->SetPage(1);
    line->SetZOrder(2);
    line->SetSelected(TRUE);
    e.canvas().AddObject(std::move(line));
    e.canvas().RebuildPageList();
    for (int id : {ID_TEXT_BOLD, ID_TEXT_ALIGN_LEFT, ID_TEXT_FONT, ID_TEXT_JOIN, ID_TEXT_LARGER, ID_TEXT_EDIT})
        EXPECT_EQ(e.Check(id), -1) << id;
}

TEST(TextCommands, TheFontDialogAndTheUserFontCommands)
{
    Editor e;
    CPageObject* t = e.Text(RECT{0, 0, 100, 100}, "a");
    // The same answer serves both font dialogs of this test, the one for the selected text and the
    // one for font 2. The shown count tells that each command opened just one.
    DialogAnswer answer([](CDialogBase& d) {
        auto* faces = static_cast<QListWidget*>(d.GetDlgItem(IDC_FONT_FACE_LIST));
        faces->setCurrentItem(faces->findItems(QString::fromUtf8("ＭＳ ゴシック"), Qt::MatchExactly).front());
        static_cast<QLineEdit*>(d.GetDlgItem(IDC_FONT_SIZE))->setText("18");
        static_cast<QPushButton*>(d.GetDlgItem(IDOK))->click();
    });
    ASSERT_TRUE(e.Run(ID_TEXT_FONT));
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(Cp932ToUnicode(t->Record().m_logFont.FaceName()), QString::fromUtf8("ＭＳ ゴシック"));
    // 18 points make 24 pixels at 96 to the inch: 18 * 96 / 72. The height is stored negative.
    EXPECT_EQ(t->Record().m_logFont.lfHeight, -24);

    // Font 2 goes to the profile at once; applying it gives it to the text.
    ASSERT_TRUE(e.Run(ID_OPTION_FONT2));
    EXPECT_EQ(answer.shown, 2);
    EXPECT_EQ(GetProfileString("Settings", "FaceName2"), QString::fromUtf8("ＭＳ ゴシック"));
    EXPECT_EQ(GetProfileInt("Settings", "Height2", 0), -24);
    // The text goes back to the default font first. It already had the face and size chosen above,
    // so the comparison after the next command could otherwise hold without the command doing
    // anything.
    t->SetFont(&e.canvas().GetUserFont(0), "Regular", 0);
    ASSERT_TRUE(e.Run(ID_TEXT_FONT2));
    EXPECT_EQ(t->Record().m_logFont, e.canvas().GetUserFont(2));
    // The options are there whatever is selected.
    e.canvas().DeselectAll();
    for (int id : {ID_OPTION_DEFAULT_FONT, ID_OPTION_FONT1, ID_OPTION_FONT2})
        EXPECT_TRUE(e.app.GetRouter()->IsEnabled(id));
}

TEST(TextCommands, PlainTextPastesAsATextUnlessACharacterCannotBeHeld)
{
    Editor e;
    MessageBoxRecorder box;
    QGuiApplication::clipboard()->setText(QString::fromUtf8("貼り付け\npaste"));
    e.doc()->SetModifiedFlag(FALSE);
    ASSERT_TRUE(e.Run(ID_EDIT_PASTE));
    ASSERT_EQ(e.canvas().GetPageListCount(), 1);
    EXPECT_EQ(e.TextAt(0), QString::fromUtf8("貼り付け\r\npaste"));
    // The frame fits the text: the wider line has four characters of 16, so 64, and two lines of
    // 17 make 34.
    EXPECT_EQ(e.canvas().PageListObject(0)->GetRect(), (RECT{0, 0, 64, 34}));
    EXPECT_TRUE(e.doc()->IsModified());
    EXPECT_FALSE(e.canvas().GetInPlaceEdit());
    QGuiApplication::clipboard()->setText(QString::fromUtf8("emoji 😀"));
    // The command still counts as run. The refusal shows in the unchanged number of texts and the
    // one message.
    ASSERT_TRUE(e.Run(ID_EDIT_PASTE));
    EXPECT_EQ(e.canvas().GetPageListCount(), 1);
    EXPECT_EQ(box.messages.size(), 1);
}

TEST(TextCommands, ClosingTheDocumentCommitsTheOpenEntryFirst)
{
    Editor e;
    e.DragText(POINT{10, 10}, POINT{300, 300});
    e.Type(QString::fromUtf8("まだ途中"));
    // What is typed stays in the dialog until the commit, so the document is still unmodified
    // here.
    EXPECT_FALSE(e.doc()->IsModified());
    MessageBoxRecorder box(IDCANCEL);
    // False means that closing is called off. The commit comes before the question, so the text is
    // stored and the dialog gone even though the answer was cancel.
    EXPECT_FALSE(e.app.SaveModified());
    // The text is in the document, so the question about saving is asked.
    ASSERT_EQ(box.messages.size(), 1);
    EXPECT_EQ(e.TextAt(0), QString::fromUtf8("まだ途中"));
    EXPECT_FALSE(e.dialog());
}

TEST(TextCommands, ImportByLinesReportsThePagesAndTheOptionsStayInTheProfile)
{
    Editor e;
    MessageBoxRecorder box;
    const QString file = WriteFile("story.txt", NumberedLines(100));
    // Stands in for the file dialog, so the import command gets its path without a window waiting
    // for the user.
    e.view()->m_pfnChooseTextFile = [&] { return file; };
    DialogAnswer options([](CDialogBase& d) {
        static_cast<QAbstractButton*>(d.GetDlgItem(IDC_IMPORT_BY_LINES))->click();
        static_cast<QLineEdit*>(d.GetDlgItem(IDC_IMPORT_LINES))->setText("30");
        static_cast<QPushButton*>(d.GetDlgItem(IDOK))->click();
    });
    ASSERT_TRUE(e.Run(ID_OPTION_TEXT_IMPORT));
    // The default passed to each read differs from the value expected, so a setting that was never
    // written fails the check instead of slipping through.
    EXPECT_EQ(GetProfileInt("Settings", "Opt Text Line", 0), 30);
    EXPECT_EQ(GetProfileInt("Settings", "Opt Text Mode", 0), 1);
    EXPECT_EQ(GetProfileInt("Settings", "Opt Text Check", 1), 0);
    // The check option was just stored as 0, so this import goes ahead with the saved options and
    // doesn't ask.
    ASSERT_TRUE(e.Run(ID_FILE_IMPORT_TEXT));
    EXPECT_EQ(box.messages, QStringList{QString::fromUtf8("1～4ページに読み込まれました。")});
    EXPECT_EQ(e.canvas().GetPageCount(), 4u);
    EXPECT_EQ(e.canvas().GetCurPage(), 4u);
    EXPECT_TRUE(e.TextAt(0).startsWith("line 91\r\n"));
    EXPECT_TRUE(e.doc()->IsModified());
}

TEST(TextCommands, ImportAsksWhenTheOptionsSayAndRefusesCharactersItCannotHold)
{
    Editor e;
    MessageBoxRecorder box;
    WriteProfileInt("Settings", "Opt Text Check", 1);
    // The view is initialised again after the profile is written, so that it takes up the new
    // option before the import.
    e.view()->OnInitialUpdate();
    const QString file = WriteFile("story.txt", NumberedLines(10));
    // Cancelled: nothing is read.
    {
        // The block limits this answer to the cancelled import. The next block sets up another one
        // for the same dialog.
        DialogAnswer cancel([](CDialogBase& d) { d.EndDialog(IDCANCEL); });
        e.view()->ImportTextFile(file);
        EXPECT_EQ(cancel.shown, 1);
    }
    EXPECT_EQ(e.canvas().GetObjectCount(), 0);
    EXPECT_FALSE(e.doc()->IsModified());
    // Mode 0 chosen for this import only: one fitted text, no message.
    {
        DialogAnswer once([](CDialogBase& d) { static_cast<QPushButton*>(d.GetDlgItem(IDOK))->click(); });
        e.view()->ImportTextFile(file);
    }
    ASSERT_EQ(e.canvas().GetPageListCount(), 1);
    // The stored bytes equal the file's, CR LF included, because plain ASCII is the same in CP932.
    EXPECT_EQ(e.canvas().PageListObject(0)->Text(), NumberedLines(10).toStdString());
    EXPECT_TRUE(box.messages.isEmpty());

    // A UTF-8 file with characters CP932 cannot hold imports nothing and says which.
    WriteProfileInt("Settings", "Opt Text Check", 0);
    e.view()->OnInitialUpdate();
    const QString utf8 = WriteFile("utf8.txt", QString::fromUtf8("一行目\n二行目 😀\n").toUtf8());
    e.view()->ImportTextFile(utf8);
    EXPECT_EQ(e.canvas().GetObjectCount(), 1);
    ASSERT_EQ(box.messages.size(), 1);
    // The message names the line, counted from 1, then the character and its code point. The
    // single object is still the text of the earlier import.
    EXPECT_TRUE(box.messages[0].contains(QString::fromUtf8("2行目 「😀」(U+1F600)"))) << box.messages[0].toStdString();
    // A file that cannot be opened says so in the status bar only.
    e.view()->ImportTextFile(TempDir() + "/missing.txt");
    EXPECT_EQ(box.messages.size(), 1);
    EXPECT_TRUE(e.app.GetMainWnd()->findChild<QLabel*>("pane0")->text().contains("missing.txt"));
}

TEST(TextCommands, ImportReadsUtf16AndRefusesPipesDevicesHugeAndBinaryFiles)
{
    Editor e;
    MessageBoxRecorder box;
    // Supplies files that the import has to turn down, each with the reason expected in the status
    // bar. The size limit is passed in so that one of them can be made too big.
    const CUnreadableFiles unreadable(TempDir(), ".txt", kMaxImportFileSize);
    // Said at once in the status bar, on its one line.
    QLabel* pane = e.app.GetMainWnd()->findChild<QLabel*>("pane0");
    for (const auto& c : unreadable.Files()) {
        SCOPED_TRACE(c.path.toStdString());
        e.view()->ImportTextFile(c.path);
        EXPECT_TRUE(pane->text().contains(c.path) && pane->text().contains(c.why))
            << pane->text().toStdString();
        EXPECT_FALSE(pane->text().contains('\n'));
    }
    EXPECT_TRUE(box.messages.isEmpty());
    EXPECT_EQ(e.canvas().GetObjectCount(), 0);

    // A program named .txt is no text.
    QFile self(QCoreApplication::applicationFilePath());
    // The running test program serves as the binary: its first 65536 bytes are saved under a .txt
    // name. The refusal must come from the contents, since the name looks right.
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    e.view()->ImportTextFile(WriteFile("program.txt", self.read(1 << 16)));
    EXPECT_EQ(box.messages,
              QStringList{QString::fromUtf8("program.txt はテキストファイルではないため、読み込みませんでした。")});
    EXPECT_EQ(e.canvas().GetObjectCount(), 0);
    EXPECT_FALSE(e.doc()->IsModified());

    // UTF-16 after its mark is converted as UTF-8 is.
    QByteArray utf16("\xFF\xFE");
    // Each character is written low byte first, as the mark FF FE announces: U+3080 becomes 80 30.
    const QString story = QString::fromUtf8("むかしむかし\r\n");
    for (QChar c : story)
        utf16 += QByteArray(1, char(c.unicode() & 0xFF)) + QByteArray(1, char(c.unicode() >> 8));
    e.view()->ImportTextFile(WriteFile("utf16.txt", utf16));
    ASSERT_EQ(e.canvas().GetObjectCount(), 1);
    EXPECT_EQ(Cp932ToUnicode(e.canvas().GetObject(0)->Text()), story);
}

// A whole novel on one page: a short one is fitted without a word, a long one
// keeps the smallest height and the message points to the lines-a-page mode.
// The just fit command says it too.
TEST(TextCommands, AWholeTextTooLongForItsFrameIsReported)
{
    Editor e;
    MessageBoxRecorder box;
    e.view()->ImportTextFile(TestDataPath("text-sjis/mujina.txt"));
    EXPECT_TRUE(box.messages.isEmpty());
    e.view()->ImportTextFile(TestDataPath("text-sjis/rashomon.txt"));
    ASSERT_EQ(box.messages.size(), 1);
    for (const char* part : {"最小の 10", "ｵﾌﾟｼｮﾝ → ﾃｷｽﾄ取り込みｵﾌﾟｼｮﾝ変更", "最大読み込み行数にしたがって読み込む"})
        EXPECT_TRUE(box.messages[0].contains(QString::fromUtf8(part))) << part;
    // The text just imported is the one selected, so the just fit command below works on it and
    // meets the same lack of room.
    ASSERT_EQ(e.canvas().GetSelCount(), 1);
    box.messages.clear();
    ASSERT_TRUE(e.Run(ID_TEXT_JUSTFIT));
    ASSERT_EQ(box.messages.size(), 1);
    EXPECT_TRUE(box.messages[0].contains(QString::fromUtf8("枠に収まりません"))) << box.messages[0].toStdString();
    // Position 1 is the second import, as the short text holds position 0. Its height ends at the
    // smallest allowed size, negative like the others.
    EXPECT_EQ(e.canvas().PageListObject(1)->Record().m_logFont.lfHeight, -JUSTFIT_SMALLEST_HEIGHT);
}
