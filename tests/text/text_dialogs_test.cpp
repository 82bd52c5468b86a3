// The text dialogs on their own: the text editing dialog (characters in, CP932
// out, split at the caret or the selection), the font dialog, and the two
// import dialogs with their ranges.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include "../dialogs/dialog_answer.h"
#include "dialogs/dialog_template.h"
#include "dialogs/spin_button_ctrl.h"
#include "platform/gdi.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "support/test_fonts.h"
#include "text/font_dlg.h"
#include "text/text_edit_dlg.h"
#include "text/text_import_dlg.h"

namespace {

// A text dialog over a plain window, recording the commands it sends.
struct EditDialog {
    // owner is declared before dlg, so the dialog is destroyed first. The other way round, the
    // parent would delete a child that is a member and not on the heap.
    EditDialog() : dlg(&owner, &owner, [this](int id) { posted.push_back(id); })
    {
        owner.resize(600, 500);
        owner.show();
        dlg.Show();
    }
    // As an input method hands over what was typed.
    void Type(const QString& text)
    {
        // A commit string goes in at the caret or over the selection without key events, so
        // characters that have no key, such as あ, can be entered.
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(dlg.Edit(), &commit);
    }
    void Caret(int start, int end = -1)
    {
        // textCursor gives a copy, which takes effect only once it is set back. The first
        // setPosition moves anchor and caret together; the second, with KeepAnchor, moves the
        // caret alone and so selects from start to end.
        QTextCursor c = dlg.Edit()->textCursor();
        c.setPosition(start);
        if (end >= 0)
            c.setPosition(end, QTextCursor::KeepAnchor);
        dlg.Edit()->setTextCursor(c);
    }
    std::vector<int> Posted()
    {
        // Commands arrive through the event loop, so it has to run before the list is read. Taking
        // the list also empties it: each check sees just the commands since the one before.
        QApplication::processEvents();
        return std::exchange(posted, {});
    }
    QWidget owner;
    CTextEditDlg dlg;
    std::vector<int> posted;
};

// ED40 reads as 纊, which goes back as FA5C: only an untouched text keeps it.
const std::string kOneWay = "\xED\x40";

}  // namespace

TEST(TextEditDlg, IsAModelessSizableWindowWithTheEditBelowTheButtons)
{
    EditDialog d;
    EXPECT_TRUE(d.dlg.isVisible());
    EXPECT_FALSE(d.dlg.isModal());
    EXPECT_EQ(d.dlg.windowTitle(), QString::fromUtf8("テキスト編集"));
    EXPECT_EQ(d.dlg.GetDlgItem(IDC_TEXT_END)->toolTip(), QString::fromUtf8("テキスト編集を終了する"));
    EXPECT_EQ(d.dlg.GetDlgItem(IDC_TEXT_SPLIT)->toolTip(), QString::fromUtf8("テキストを２つに分割する"));
    EXPECT_FALSE(d.dlg.GetDlgItem(IDOK)->isVisible());
    EXPECT_FALSE(d.dlg.GetDlgItem(IDC_TEXT_ANCHOR)->isVisible());
    EXPECT_EQ(d.dlg.focusWidget(), d.dlg.Edit());
    // The hidden anchor control marks the top of the edit, which is why its position is used in
    // the size checks below.
    const int anchor = d.dlg.GetDlgItem(IDC_TEXT_ANCHOR)->y();
    // Lets the anchor overlap the button by a pixel: with a button bottom at 27, the anchor may
    // lie at 26 but not at 25.
    EXPECT_GT(anchor, d.dlg.GetDlgItem(IDC_TEXT_END)->geometry().bottom() - 2);
    // The edit takes the full width and all height below the anchor. With an anchor at 30, a
    // dialog of 300 x 200 leaves it 300 x 170.
    for (QSize size : {d.dlg.size(), QSize(300, 200), QSize(800, 600)}) {
        d.dlg.resize(size);
        QApplication::processEvents();
        EXPECT_EQ(d.dlg.Edit()->geometry(), QRect(0, anchor, d.dlg.width(), d.dlg.height() - anchor));
    }
    EXPECT_EQ(d.dlg.Edit()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

TEST(TextEditDlg, EndButtonEscapeAndTheCloseBoxAskTheViewToCommit)
{
    EditDialog d;
    static_cast<QPushButton*>(d.dlg.GetDlgItem(IDC_TEXT_END))->click();
    EXPECT_EQ(d.Posted(), std::vector<int>{ID_TEXT_EDIT});
    QTest::keyClick(d.dlg.Edit(), Qt::Key_Escape);
    EXPECT_EQ(d.Posted(), std::vector<int>{ID_TEXT_EDIT});
    // Closing is turned into the same request as the button and Escape. The dialog stays open, for
    // its owner to commit the text and take it down.
    d.dlg.close();
    EXPECT_TRUE(d.dlg.isVisible());
    EXPECT_EQ(d.Posted(), std::vector<int>{ID_TEXT_EDIT});
    // Enter types a line break.
    d.Type("a");
    QTest::keyClick(d.dlg.Edit(), Qt::Key_Return);
    d.Type("b");
    // Return must reach the edit and not press a default button, which would send a command.
    EXPECT_TRUE(d.Posted().empty());
    EXPECT_EQ(*d.dlg.GetEditText(), "a\r\nb");
}

TEST(TextEditDlg, CommandsOfADialogThatWentAreNotSent)
{
    // Owner and list are declared before the dialog and outlive it, so a late command would show
    // up in the list instead of touching freed memory.
    QWidget owner;
    std::vector<int> posted;
    auto dlg = std::make_unique<CTextEditDlg>(&owner, &owner, [&](int id) { posted.push_back(id); });
    dlg->Show();
    auto* end = static_cast<QPushButton*>(dlg->GetDlgItem(IDC_TEXT_END));
    end->click();
    end->click();
    // Both clicks are still waiting in the event loop at this point. Destroying the dialog has to
    // cancel them, or the view would get commands for a dialog it no longer has.
    dlg.reset();
    QApplication::processEvents();
    EXPECT_TRUE(posted.empty());
}

TEST(TextEditDlg, TextComesBackInCp932AndUntouchedTextWithItsOwnBytes)
{
    EditDialog d;
    const std::string stored = kOneWay + "\x82\xa0\r\nx\r\n";
    d.dlg.SetEditText(stored);
    EXPECT_EQ(d.dlg.Edit()->toPlainText(), QString::fromUtf8("纊あ\nx\n"));
    // A round trip through Unicode would turn ED40 into FA5C, so equality shows that the stored
    // bytes themselves come back.
    EXPECT_EQ(*d.dlg.GetEditText(), stored);
    // Typed: converted once, line breaks as CR LF.
    d.Caret(int(d.dlg.Edit()->toPlainText().size()));
    d.Type(QString::fromUtf8("①～"));
    // One edit makes the whole text go through conversion: the untouched first character now comes
    // out as FA5C, followed by ① as 8740 and ～ as 8160.
    EXPECT_EQ(*d.dlg.GetEditText(), "\xFA\x5C\x82\xa0\r\nx\r\n\x87\x40\x81\x60");

    // A character CP932 cannot hold is named, selected, and the text stays as typed.
    MessageBoxRecorder box;
    d.dlg.SetEditText("ab");
    d.Caret(1);
    d.Type(QString::fromUtf8("€"));
    // Failure is an empty result, not a text with the character dropped or replaced.
    EXPECT_FALSE(d.dlg.GetEditText());
    ASSERT_EQ(box.messages.size(), 1);
    EXPECT_TRUE(box.messages[0].contains(QString::fromUtf8("「€」(U+20AC)"))) << box.messages[0].toStdString();
    EXPECT_EQ(d.dlg.Edit()->toPlainText(), QString::fromUtf8("a€b"));
    // Selected, so that the next thing typed replaces the character at fault.
    EXPECT_EQ(d.dlg.Edit()->textCursor().selectedText(), QString::fromUtf8("€"));
    // Nothing is split off a text that cannot be committed.
    d.Caret(2);
    d.dlg.OnSplit();
    EXPECT_EQ(box.messages.size(), 2);
    EXPECT_TRUE(d.Posted().empty());
    EXPECT_EQ(d.dlg.Edit()->toPlainText(), QString::fromUtf8("a€b"));
}

// Pasted text that would make the text longer than the window takes adds
// nothing; up to the bound, and over a selection it replaces, it goes in.
TEST(TextEditDlg, PastingPastTheLongestTextAddsNothing)
{
    EditDialog d;
    d.Type("abc");
    QClipboard* clipboard = QGuiApplication::clipboard();
    // With "abc" in place this would make 3 + (max - 2) = max + 1 characters, one too many. The
    // paste is refused whole, not cut to fit.
    clipboard->setText(QString(kMaxEditTextLength - 2, QLatin1Char('x')));
    d.dlg.Edit()->paste();
    EXPECT_EQ(d.dlg.Edit()->toPlainText(), "abc");
    // Selects "bc". The two replaced characters no longer count, so the paste gives 1 + (max - 2)
    // = max - 1 and goes in.
    d.Caret(1, 3);
    d.dlg.Edit()->paste();
    EXPECT_EQ(d.dlg.Edit()->toPlainText().size(), kMaxEditTextLength - 1);
    EXPECT_TRUE(d.dlg.Edit()->toPlainText().startsWith("ax"));
    // Room is left for one character: "yz" would again reach max + 1, while "y" below lands
    // exactly on the bound and is accepted.
    clipboard->setText("yz");
    d.dlg.Edit()->paste();
    EXPECT_EQ(d.dlg.Edit()->toPlainText().size(), kMaxEditTextLength - 1);
    clipboard->setText("y");
    d.dlg.Edit()->paste();
    EXPECT_EQ(d.dlg.Edit()->toPlainText().size(), kMaxEditTextLength);
}

TEST(TextEditDlg, SplitTakesTheRestFromTheCaretOrTheSelection)
{
    // Positions count characters, with a line break as one: あいうえ, the break and お make 6. The
    // field rest is what stays in the dialog, split what GetSplitText hands over.
    struct Case {
        const char* name;
        int start, end;  // end -1: no selection
        const char* rest;
        const char* split;
    };
    // With a caret, all that follows it is split off. With a selection just the selected part
    // goes, and the text on both sides closes up: 1 to 3 takes いう and leaves あえ and お.
    const Case cases[] = {
        {"caret inside", 3, -1, "あいう", "え\nお"},
        {"caret at the start", 0, -1, "", "あいうえ\nお"},
        {"caret at the end", 6, -1, "あいうえ\nお", ""},
        {"selection", 1, 6, "あ", "いうえ\nお"},
        {"selection inside a line", 1, 3, "あえ\nお", "いう"},
    };
    for (bool touched : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (touched ? ", typed" : ", as stored"));
            EditDialog d;
            d.dlg.SetEditText(Sjis("あいうえ\r\nお"));
            if (touched) {
                // Types a character and deletes it again. The text is the same as before but has
                // been edited, so the cases run both on stored bytes and on converted text.
                d.Caret(6);
                d.Type("x");
                QTest::keyClick(d.dlg.Edit(), Qt::Key_Backspace);
            }
            d.Caret(c.start, c.end);
            d.dlg.OnSplit();
            EXPECT_EQ(d.Posted(), std::vector<int>{ID_TEXT_SPLIT});
            // The table writes breaks as a bare line feed in UTF-8; the dialog answers in CP932
            // with CR LF.
            auto crlf = [](const char* s) { return *UnicodeToCp932(QString::fromUtf8(s).replace("\n", "\r\n")); };
            EXPECT_EQ(d.dlg.GetSplitText(), crlf(c.split));
            EXPECT_EQ(*d.dlg.GetEditText(), crlf(c.rest));
        }
    }
    // An untouched text splits at its own bytes.
    EditDialog d;
    // The stored bytes are ED40, 61, ED40. Caret position 1 is one character but two bytes in, so
    // the split must map characters to byte offsets, and both halves must keep ED40 instead of
    // FA5C.
    d.dlg.SetEditText(kOneWay + "a" + kOneWay);
    d.Caret(1);
    d.dlg.OnSplit();
    EXPECT_EQ(d.dlg.GetSplitText(), "a" + kOneWay);
    EXPECT_EQ(*d.dlg.GetEditText(), kOneWay);
}

TEST(TextEditDlg, StaysOverAPointOfItsView)
{
    EditDialog d;
    d.dlg.MoveOverViewPoint(POINT{30, 40});
    // The point is given in the view's own coordinates, while the position of a window counts from
    // the screen's origin.
    EXPECT_EQ(d.dlg.pos(), d.owner.mapToGlobal(QPoint(30, 40)));
}

namespace {
struct FontAnswer {
    LOGFONT lf;
    COLORREF color;
    std::string style;
    int result;
};
// Opens the dialog, lets the script act on it and reads the results after it has closed. The
// script has to close it, as by ClickOk, because DoModal does not return before that.
FontAnswer RunFontDlg(const LOGFONT& lf, COLORREF color, const std::string& style,
                      std::function<void(CFontDlg&)> script)
{
    CFontDlg dlg;
    dlg.SetFont(lf, color, style);
    // Must exist before DoModal, which blocks until the dialog ends, so there is no later point at
    // which to hook in the script.
    DialogAnswer answer([&](CDialogBase& d) { script(static_cast<CFontDlg&>(d)); });
    const int result = dlg.DoModal();
    return FontAnswer{dlg.GetLogFont(), dlg.GetColor(), dlg.GetStyleName(), result};
}
// These casts are unchecked: the id passed must belong to a control of that type.
QLineEdit* Edit(CDialogBase& d, int id) { return static_cast<QLineEdit*>(d.GetDlgItem(id)); }
QListWidget* List(CDialogBase& d, int id) { return static_cast<QListWidget*>(d.GetDlgItem(id)); }
void ClickOk(CDialogBase& d) { static_cast<QPushButton*>(d.GetDlgItem(IDOK))->click(); }
}  // namespace

TEST(FontDlg, OpensOnTheFontAndGivesItBackUntouched)
{
    // Width, quality, weight and pitch all differ from the helper's defaults, so a dialog that
    // rebuilt the font from such defaults would be noticed.
    LOGFONT lf = TestLogFont("ＭＳ ゴシック", -18, 49);
    lf.lfWeight = 600;
    lf.lfUnderline = 1;
    lf.lfWidth = 5;
    lf.lfQuality = 4;
    const FontAnswer a = RunFontDlg(lf, RGB(1, 2, 3), Sjis("標準"), [](CFontDlg& d) {
        EXPECT_EQ(Edit(d, IDC_FONT_FACE)->text(), QString::fromUtf8("ＭＳ ゴシック"));
        EXPECT_EQ(List(d, IDC_FONT_FACE_LIST)->currentItem()->text(), QString::fromUtf8("ＭＳ ゴシック"));
        const QStringList faces = CFontDlg::FaceNames();
        for (const char* face : {"ＭＳ 明朝", "ＭＳ Ｐ明朝", "ＭＳ Ｐゴシック", "IPAMincho", "IPAPGothic"})
            EXPECT_TRUE(faces.contains(QString::fromUtf8(face))) << face;
        EXPECT_EQ(Edit(d, IDC_FONT_STYLE)->text(), QString::fromUtf8("標準"));
        EXPECT_EQ(Edit(d, IDC_FONT_SIZE)->text(), "14");  // 18 units at 96 an inch: 13.5 points
        EXPECT_TRUE(d.IsDlgButtonChecked(IDC_FONT_UNDERLINE));
        EXPECT_FALSE(d.IsDlgButtonChecked(IDC_FONT_STRIKEOUT));
        // The colour matches no named entry and shows as the custom one, yet must come back
        // exactly.
        EXPECT_EQ(static_cast<QComboBox*>(d.GetDlgItem(IDC_FONT_COLOR))->currentText(), QString::fromUtf8("カスタム"));
        ClickOk(d);
    });
    EXPECT_EQ(a.result, IDOK);
    // The size shown is rounded, so it must not be converted back when untouched: 14 points would
    // give 14 * 96 / 72 = 18.7, a height of 19 and not 18.
    EXPECT_EQ(a.lf, lf);
    EXPECT_EQ(a.color, RGB(1, 2, 3));
    EXPECT_EQ(a.style, Sjis("標準"));
}

TEST(FontDlg, GivesBackTheChosenFaceStyleSizeEffectsAndColour)
{
    const LOGFONT lf = TestLogFont("ＭＳ 明朝", -16);
    const FontAnswer a = RunFontDlg(lf, 0, "Regular", [](CFontDlg& d) {
        QListWidget* faces = List(d, IDC_FONT_FACE_LIST);
        // front() needs a match, so the face must be in the list; choosing an entry also fills the
        // edit above it, as checked next.
        faces->setCurrentItem(faces->findItems(QString::fromUtf8("ＭＳ Ｐゴシック"), Qt::MatchExactly).front());
        EXPECT_EQ(Edit(d, IDC_FONT_FACE)->text(), QString::fromUtf8("ＭＳ Ｐゴシック"));
        QListWidget* styles = List(d, IDC_FONT_STYLE_LIST);
        styles->setCurrentItem(styles->findItems("Bold Italic", Qt::MatchExactly).front());
        // Typing finds the size in its list.
        QLineEdit* size = Edit(d, IDC_FONT_SIZE);
        size->clear();
        QTest::keyClicks(size, "24");
        EXPECT_EQ(List(d, IDC_FONT_SIZE_LIST)->currentItem()->text(), "24");
        // Clicks near the left edge, where a check box has its box; the middle of a wide control
        // may lie beyond the part that reacts.
        for (int id : {IDC_FONT_UNDERLINE, IDC_FONT_STRIKEOUT})
            QTest::mouseClick(d.GetDlgItem(id), Qt::LeftButton, {}, QPoint(6, d.GetDlgItem(id)->height() / 2));
        auto* color = static_cast<QComboBox*>(d.GetDlgItem(IDC_FONT_COLOR));
        color->setCurrentIndex(color->findText(QString::fromUtf8("赤")));
        ClickOk(d);
    });
    EXPECT_EQ(a.result, IDOK);
    EXPECT_EQ(Cp932ToUnicode(a.lf.FaceName()), QString::fromUtf8("ＭＳ Ｐゴシック"));
    // The pitch belongs to the face and follows the choice: the font came in with 17, and the
    // proportional gothic face makes it 48 | 2 = 50.
    EXPECT_EQ(a.lf.lfPitchAndFamily, FF_MODERN | VARIABLE_PITCH);
    // 24 points at 96 units an inch are 24 * 96 / 72 = 32. The minus sign marks a character
    // height, not a cell height.
    EXPECT_EQ(a.lf.lfHeight, -32);
    // The style "Bold Italic" is spread over two fields, the weight and the italic flag.
    EXPECT_EQ(a.lf.lfWeight, 700);
    EXPECT_EQ(a.lf.lfItalic, 1);
    EXPECT_EQ(a.lf.lfUnderline, 1);
    EXPECT_EQ(a.lf.lfStrikeOut, 1);
    EXPECT_EQ(a.lf.lfCharSet, 128);
    EXPECT_EQ(a.style, "Bold Italic");
    EXPECT_EQ(a.color, RGB(255, 0, 0));
}

// Typing the start of a name highlights the first entry that has it; OK takes
// that entry, though the edit still holds only what was typed.
TEST(FontDlg, TypingTheStartOfANameChoosesTheHighlightedEntry)
{
    const LOGFONT lf = TestLogFont("ＭＳ 明朝", -16);
    MessageBoxRecorder box;
    const FontAnswer a = RunFontDlg(lf, 0, "Regular", [](CFontDlg& d) {
        // Lower-case "ipa" must find the face, so case is ignored. "Bo" fits both "Bold" and "Bold
        // Italic"; the entry highlighted is "Bold".
        for (auto [edit, typed] : {std::pair{IDC_FONT_FACE, "ipa"}, std::pair{IDC_FONT_STYLE, "Bo"}}) {
            Edit(d, edit)->clear();
            QTest::keyClicks(Edit(d, edit), typed);
        }
        EXPECT_EQ(Edit(d, IDC_FONT_FACE)->text(), "ipa");
        EXPECT_EQ(List(d, IDC_FONT_FACE_LIST)->currentItem()->text(), "IPAGothic");
        EXPECT_EQ(List(d, IDC_FONT_STYLE_LIST)->currentItem()->text(), "Bold");
        ClickOk(d);
    });
    // "ipa" is no face of its own, yet OK raises no message, because the highlighted entry counts.
    EXPECT_TRUE(box.messages.isEmpty()) << box.messages.join(' ').toStdString();
    EXPECT_EQ(a.result, IDOK);
    EXPECT_EQ(a.lf.FaceName(), "IPAGothic");
    EXPECT_EQ(a.lf.lfWeight, 700);
    EXPECT_EQ(a.style, "Bold");
}

TEST(FontDlg, RefusesAFaceStyleOrSizeItDoesNotHave)
{
    const LOGFONT lf = TestLogFont("ＭＳ 明朝", -16);
    MessageBoxRecorder box;
    const FontAnswer a = RunFontDlg(lf, 0, "Regular", [&](CFontDlg& d) {
        struct Step {
            int id;
            const char* text;
        };
        for (Step s : {Step{IDC_FONT_FACE, "No Such Face"}, Step{IDC_FONT_STYLE, "Wavy"}, Step{IDC_FONT_SIZE, "0"},
                       Step{IDC_FONT_SIZE, "1639"}}) {
            // Put back after each step, so that one field at a time is wrong and each refusal adds
            // exactly one message.
            const QString before = Edit(d, s.id)->text();
            Edit(d, s.id)->setText(s.text);
            ClickOk(d);
            EXPECT_TRUE(d.isVisible()) << s.text;
            Edit(d, s.id)->setText(before);
        }
        EXPECT_EQ(box.messages.size(), 4);
        ClickOk(d);
    });
    EXPECT_EQ(a.result, IDOK);
    // Fields that were changed and restored count as unchanged. The size agrees too: height 16 is
    // 16 * 72 / 96 = 12 points with no rounding.
    EXPECT_EQ(a.lf, lf);
}

TEST(TextImportDlgs, LinesMustBeOneToAThousandInEitherMode)
{
    struct Case {
        const char* text;
        int lines;  // 0: refused
    };
    // Both ends of the range and their neighbours. Leading space and trailing words are ignored,
    // so " 25 lines" is 25, and a number too long for an int is refused, not wrapped round into
    // the range.
    const Case cases[] = {{"1", 1}, {"1000", 1000}, {"0", 0}, {"1001", 0}, {"", 0}, {"-5", 0}, {" 25 lines", 25},
                          {"99999999999999999999", 0}};
    for (bool options : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.text) + (options ? " (options)" : " (import)"));
            std::unique_ptr<CTextImportDlgBase> dlg;
            if (options)
                dlg = std::make_unique<CTextImportOptionsDlg>();
            else
                dlg = std::make_unique<CTextImportDlg>();
            dlg->SetLines(40);
            // In the options dialog mode 0 has the line controls disabled, as the next test shows.
            // setText still fills the edit, and OK checks its range all the same.
            dlg->SetMode(0);
            MessageBoxRecorder box;
            DialogAnswer answer([&](CDialogBase& d) {
                Edit(d, IDC_IMPORT_LINES)->setText(c.text);
                ClickOk(d);
                if (c.lines == 0) {
                    EXPECT_TRUE(d.isVisible());
                    // A refusal leaves the dialog open, so the script has to end it, or DoModal
                    // would not return. That is also why a refused case yields IDCANCEL.
                    d.EndDialog(IDCANCEL);
                }
            });
            const int result = dlg->DoModal();
            EXPECT_EQ(result, c.lines ? IDOK : IDCANCEL);
            if (c.lines) {
                EXPECT_EQ(dlg->GetLines(), c.lines);
                EXPECT_TRUE(box.messages.isEmpty());
            } else {
                // Compares the whole list, so a refusal must give this message exactly once.
                EXPECT_EQ(box.messages, QStringList{QString::fromUtf8("指定範囲外の値です。正しい値を入力して下さい")});
            }
        }
    }
}

TEST(TextImportDlgs, TheModeEnablesTheLineControlsAndTheSpinStaysInRange)
{
    CTextImportOptionsDlg dlg;
    // One below the top, so that the three clicks upwards further down run into the limit: the
    // first reaches 1000, the others change nothing.
    dlg.SetLines(999);
    dlg.SetMode(0);
    dlg.SetCheck(TRUE);
    DialogAnswer answer([](CDialogBase& d) {
        EXPECT_TRUE(d.IsDlgButtonChecked(IDC_IMPORT_CHECK));
        EXPECT_TRUE(d.IsDlgButtonChecked(IDC_IMPORT_ONE_PAGE));
        for (int id : {IDC_IMPORT_LINES, IDC_IMPORT_SPIN, IDC_IMPORT_LINES_LABEL, IDC_IMPORT_RANGE_LABEL})
            EXPECT_FALSE(d.GetDlgItem(id)->isEnabled()) << id;
        // Choosing to split by lines clears the one-page choice and enables all four line controls
        // at once.
        QTest::mouseClick(d.GetDlgItem(IDC_IMPORT_BY_LINES), Qt::LeftButton);
        EXPECT_FALSE(d.IsDlgButtonChecked(IDC_IMPORT_ONE_PAGE));
        for (int id : {IDC_IMPORT_LINES, IDC_IMPORT_SPIN, IDC_IMPORT_LINES_LABEL, IDC_IMPORT_RANGE_LABEL})
            EXPECT_TRUE(d.GetDlgItem(id)->isEnabled()) << id;
        EXPECT_EQ(Edit(d, IDC_IMPORT_LINES)->text(), "999");
        auto* spin = static_cast<CSpinButtonCtrl*>(d.GetDlgItem(IDC_IMPORT_SPIN));
        for (int i = 0; i < 3; ++i)
            spin->UpButton()->click();
        EXPECT_EQ(Edit(d, IDC_IMPORT_LINES)->text(), "1000");
        // One step down from 1000 gives the 999 expected after OK. Had the spin counted on past
        // the limit to 1002, the result would differ.
        spin->DownButton()->click();
        QTest::mouseClick(d.GetDlgItem(IDC_IMPORT_CHECK), Qt::LeftButton);
        ClickOk(d);
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetMode(), 1);
    EXPECT_EQ(dlg.GetLines(), 999);
    // Set to TRUE before opening and clicked once, so it has to come back cleared.
    EXPECT_FALSE(dlg.GetCheck());
}
