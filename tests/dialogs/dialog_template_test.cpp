/*
 * Checks template dialogs from the measuring of the font up to a finished modal run. Two constant
 * templates describe dialogs in dialog units; the tests build them, look controls up by id and
 * compare pixel geometry, radio grouping, mnemonics, results and control styles. TestDialog
 * records the radio clicks reported to it, so a user's click can be told apart from a check by
 * program. The modal runs need a DialogAnswer alive before DoModal, since its hook acts inside the
 * dialog's own loop.
 */
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "dialog_answer.h"
#include "dialogs/dialog_base.h"
#include "dialogs/dialog_template.h"
#include "dialogs/spin_button_ctrl.h"

namespace {

using K = DlgItemKind;
// IPAGothic stands in for this face: at 12 pixels every Latin letter is 6 wide
// and the cell 12 high, so the base units are 6 by 12.
constexpr DialogItem kItems[] = {
    {K::DefPushButton, IDOK, "OK", 170, 9, 50, 14},
    {K::PushButton, IDCANCEL, "ｷｬﾝｾﾙ", 171, 29, 50, 14},
    {K::GroupBox, IDC_STATIC, "組(&G)", 9, 8, 87, 109},
    {K::AutoRadioButton, 101, "一(&1)", 17, 23, 38, 10, WS_GROUP},
    {K::AutoRadioButton, 102, "二", 17, 41, 39, 10},
    {K::Static, IDC_STATIC, "名前(&N)：", 104, 60, 40, 8},
    {K::Edit, 110, nullptr, 104, 70, 50, 14},
    {K::AutoRadioButton, 103, "三", 112, 21, 38, 10, WS_GROUP},
    {K::AutoRadioButton, 104, "四", 112, 37, 39, 10},
    {K::Static, 120, "a&&b&c", 9, 118, 60, 8},
};
// The id 900 becomes the dialog's object name and 9 is the font size in points. The size of 227 by
// 127 dialog units is 340.5 by 190.5 pixels at base units of 6 by 12, which rounds to 341 by 191.
constexpr DialogTemplate kTemplate{900, "テスト", "ＭＳ ゴシック", 9, 227, 127, kItems};

class TestDialog : public CDialogBase {
public:
    // Appends the id of each click in the range, so the vector holds the order of the clicks as
    // well as their number.
    TestDialog() : CDialogBase(kTemplate) { OnBnClickedRange(101, 104, [this](int id) { clicks.push_back(id); }); }
    std::vector<int> clicks;
};

// Gives null when the id has no control or the control is not a button, so callers that
// dereference the result rely on the ids in the template.
QAbstractButton* Button(QWidget* dialog, int id) { return qobject_cast<QAbstractButton*>(GetDlgItem(dialog, id)); }

}  // namespace

TEST(DialogTemplate, BaseUnitsComeFromTheLettersOfTheRealFont)
{
    struct Case {
        const char* face;
        int pixels;
        DialogBaseUnits expected;
    } const cases[] = {
        {"ＭＳ ゴシック", 12, {6, 12}},
        {"ＭＳ 明朝", 16, {8, 16}},
        // Proportional letters average wider than the half-width "x" of 6.
        {"ＭＳ Ｐゴシック", 12, {7, 12}},
    };
    for (const Case& c : cases) {
        DialogBaseUnits u = DialogBaseUnits::ForFont(QString::fromUtf8(c.face), c.pixels);
        EXPECT_EQ(u.cx, c.expected.cx) << c.face;
        EXPECT_EQ(u.cy, c.expected.cy) << c.face;
    }
    // Points are 72 to the inch: 9 * 96 / 72 = 12 and 12 * 96 / 72 = 16, the pixel sizes measured
    // above.
    EXPECT_EQ(DialogFontPixelSize(9, 96), 12);
    EXPECT_EQ(DialogFontPixelSize(12, 96), 16);
    // Halves round away from zero, as MulDiv does.
    EXPECT_EQ((DialogBaseUnits{6, 12}.ToPixels(17, 23, 38, 10)), QRect(26, 35, 57, 15));
    // -17 * 6 / 4 is -25.5, which goes to -26; rounding halves upward would give -25.
    EXPECT_EQ(MulDiv(-17, 6, 4), -26);
}

TEST(DialogTemplate, ControlsArePlacedInPixelsOfTheDialogFontAndFoundById)
{
    TestDialog dlg;
    // The pixel numbers below assume 96 dpi, where 9 points are 12 pixels. Another resolution ends
    // the test here instead of in a row of rectangle mismatches.
    ASSERT_EQ(dlg.logicalDpiY(), 96);
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("テスト"));
    EXPECT_EQ(dlg.objectName(), "900");
    EXPECT_EQ(dlg.font().family(), "IPAGothic");
    EXPECT_EQ(dlg.font().pixelSize(), 12);
    EXPECT_EQ(dlg.size(), QSize(341, 191));
    // Equal limits mean that the user cannot resize the dialog.
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());

    struct Expect {
        int id;
        const char* className;
        QRect geometry;
    } const expected[] = {
        {IDOK, "QPushButton", {255, 14, 75, 21}},
        {IDCANCEL, "QPushButton", {257, 44, 75, 21}},
        {101, "QRadioButton", {26, 35, 57, 15}},
        {104, "QRadioButton", {168, 56, 59, 15}},
        {110, "QLineEdit", {156, 105, 75, 21}},
        {120, "QLabel", {14, 177, 90, 12}},
    };
    // A horizontal unit is a quarter of 6 pixels and a vertical one an eighth of 12, so both scale
    // by 1.5. Item 104 at 112, 37, 39, 10 becomes 168, 55.5, 58.5, 15 and is placed at 168, 56,
    // 59, 15.
    for (const Expect& e : expected) {
        QWidget* w = dlg.GetDlgItem(e.id);
        ASSERT_NE(w, nullptr) << e.id;
        EXPECT_STREQ(w->metaObject()->className(), e.className) << e.id;
        EXPECT_EQ(w->objectName(), QString::number(e.id));
        EXPECT_EQ(w->geometry(), e.geometry) << e.id;
    }
    EXPECT_EQ(dlg.GetDlgItem(105), nullptr);
    // The group box and the name label both carry IDC_STATIC, so this id names no single control
    // and the lookup yields null.
    EXPECT_EQ(dlg.GetDlgItem(IDC_STATIC), nullptr);
    EXPECT_TRUE(static_cast<QPushButton*>(dlg.GetDlgItem(IDOK))->isDefault());
    EXPECT_FALSE(static_cast<QPushButton*>(dlg.GetDlgItem(IDCANCEL))->isDefault());
}

TEST(DialogTemplate, RadioButtonsAreExclusiveWithinAGroupOnly)
{
    TestDialog dlg;
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    // WS_GROUP on 101 and on 103 starts a group, and the radio buttons after each join it until
    // the next WS_GROUP. The label and the edit between 102 and 103 play no part.
    QButtonGroup* first = Button(&dlg, 101)->group();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->exclusive());
    EXPECT_EQ(Button(&dlg, 102)->group(), first);
    EXPECT_NE(Button(&dlg, 103)->group(), first);
    EXPECT_EQ(Button(&dlg, 104)->group(), Button(&dlg, 103)->group());

    // The click on 103 must leave 102 checked, as they are in different groups; the click on 101
    // then clears 102 and leaves 103 alone.
    QTest::mouseClick(Button(&dlg, 102), Qt::LeftButton);
    QTest::mouseClick(Button(&dlg, 103), Qt::LeftButton);
    EXPECT_TRUE(dlg.IsDlgButtonChecked(102));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(103));
    QTest::mouseClick(Button(&dlg, 101), Qt::LeftButton);
    EXPECT_TRUE(dlg.IsDlgButtonChecked(101));
    EXPECT_FALSE(dlg.IsDlgButtonChecked(102));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(103));
    EXPECT_EQ(dlg.clicks, (std::vector<int>{102, 103, 101}));
    EXPECT_EQ(dlg.GetCheckedRadioButton(101, 102), 101);

    // Checking by program sends no click, and a check outside the range clears it.
    dlg.CheckRadioButton(103, 104, 104);
    EXPECT_FALSE(dlg.IsDlgButtonChecked(103));
    EXPECT_TRUE(dlg.IsDlgButtonChecked(104));
    dlg.CheckRadioButton(101, 102, 0);
    // 0 is the answer when no button of the range is checked.
    EXPECT_EQ(dlg.GetCheckedRadioButton(101, 102), 0);
    EXPECT_EQ(dlg.clicks.size(), 3u);
}

TEST(DialogTemplate, MnemonicsActAsOnWindows)
{
    TestDialog dlg;
    dlg.show();
    dlg.activateWindow();
    // The focus checks below need an active window; without one, focusWidget() can be null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    // Texts keep their "&", which Qt shows as the underlined mnemonic.
    EXPECT_EQ(Button(&dlg, 101)->text(), QString::fromUtf8("一(&1)"));
    // A label with nothing after it to focus shows its text without mnemonics.
    EXPECT_EQ(dlg.GetDlgItemText(120), "a&bc");

    // A button's mnemonic clicks it, shown pressed for a moment.
    QTest::keyClick(&dlg, Qt::Key_1, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg.IsDlgButtonChecked(101) != 0; }));
    EXPECT_EQ(dlg.clicks, std::vector<int>{101});
    // A label's and a group box's mnemonics focus the next control that takes the focus.
    QTest::keyClick(&dlg, Qt::Key_N, Qt::AltModifier);
    // The label with &N stands just before edit 110 in the template, and the group box with &G
    // just before radio 101. Reordering the items would change where these mnemonics lead.
    EXPECT_EQ(QApplication::focusWidget(), dlg.GetDlgItem(110));
    QTest::keyClick(&dlg, Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), dlg.GetDlgItem(101));
}

TEST(DialogTemplate, EndsWithOkOrCancelAsAWindowsDialogDoes)
{
    struct Case {
        const char* action;
        std::function<void(CDialogBase&)> act;
        int result;
    } const cases[] = {
        {"OK", [](CDialogBase& d) { QTest::mouseClick(Button(&d, IDOK), Qt::LeftButton); }, IDOK},
        {"Cancel", [](CDialogBase& d) { QTest::mouseClick(Button(&d, IDCANCEL), Qt::LeftButton); }, IDCANCEL},
        {"Enter", [](CDialogBase& d) { QTest::keyClick(&d, Qt::Key_Return); }, IDOK},
        {"Escape", [](CDialogBase& d) { QTest::keyClick(&d, Qt::Key_Escape); }, IDCANCEL},
        {"close box", [](CDialogBase& d) { d.close(); }, IDCANCEL},
        {"Enter on the focused Cancel",
         [](CDialogBase& d) {
             // With the focus on Cancel, Enter presses that button and not the default OK, unlike
             // the plain Enter case above.
             d.GetDlgItem(IDCANCEL)->setFocus();
             QTest::keyClick(d.GetDlgItem(IDCANCEL), Qt::Key_Return);
         },
         IDCANCEL},
    };
    for (const Case& c : cases) {
        // The hook must be installed before DoModal shows the dialog. A new pair for each case
        // lets the count below be exactly 1.
        DialogAnswer answer(c.act);
        TestDialog dlg;
        EXPECT_EQ(dlg.DoModal(), c.result) << c.action;
        EXPECT_EQ(answer.shown, 1) << c.action;
    }
}

namespace {
// The up-down must directly follow its edit: UDS_AUTOBUDDY takes the control before it as the
// buddy, and UDS_SETBUDDYINT writes the position there as text.
constexpr DialogItem kInputItems[] = {
    {K::Edit, 201, nullptr, 10, 10, 30, 14},
    {K::UpDown, 202, nullptr, 40, 10, 8, 14, UDS_AUTOBUDDY | UDS_SETBUDDYINT},
    {K::ComboBox, 203, nullptr, 10, 30, 47, 68},
    {K::ListBox, 204, nullptr, 60, 30, 49, 62, LBS_SORT},
    {K::Edit, 205, nullptr, 120, 10, 80, 60, ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL},
    {K::Custom, 206, nullptr, 0, 17, 110, 1, WS_HIDDEN},
    {K::CheckBox, 207, "選ぶ(&K)", 120, 80, 60, 10, WS_DISABLED},
};
constexpr DialogTemplate kInputTemplate{901, "入力", "ＭＳ Ｐゴシック", 9, 210, 110, kInputItems};
}  // namespace

TEST(DialogTemplate, InputControlsTakeTheirKindsAndStyles)
{
    CDialogBase dlg(kInputTemplate);
    auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(201));
    auto* spin = qobject_cast<CSpinButtonCtrl*>(dlg.GetDlgItem(202));
    auto* combo = qobject_cast<QComboBox*>(dlg.GetDlgItem(203));
    auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(204));
    auto* text = qobject_cast<QPlainTextEdit*>(dlg.GetDlgItem(205));
    // A control of the wrong kind gives a null pointer, so the test stops before the checks below
    // dereference it.
    ASSERT_TRUE(edit && spin && combo && list && text);
    EXPECT_FALSE(combo->isEditable());
    // The template gives a combo box the height of its list; the field keeps its own.
    EXPECT_EQ(combo->height(), combo->sizeHint().height());
    EXPECT_TRUE(list->isSortingEnabled());
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_TRUE(dlg.GetDlgItem(206)->isHidden());
    EXPECT_FALSE(dlg.GetDlgItem(207)->isEnabled());

    // The up-down steps within its range and shows the position in the edit before it.
    ASSERT_EQ(spin->GetBuddy(), edit);
    spin->SetRange(1, 10);
    spin->SetPos(9);
    EXPECT_EQ(dlg.GetDlgItemText(201), "9");
    // The first click goes from 9 to 10 and the second is held at the upper bound.
    spin->UpButton()->click();
    spin->UpButton()->click();
    EXPECT_EQ(dlg.GetDlgItemText(201), "10");
    // What the user typed counts as the number it starts with.
    dlg.SetDlgItemText(201, "abc");
    EXPECT_EQ(spin->GetPos(), 0);
    // One step down from 0 would be -1, which the range 1 to 10 turns into 1.
    spin->DownButton()->click();
    EXPECT_EQ(dlg.GetDlgItemText(201), "1");
    dlg.SetDlgItemText(201, "7x");
    // The leading 7 counts and the x is ignored, so one step down gives 6.
    spin->DownButton()->click();
    EXPECT_EQ(spin->GetPos(), 6);
}
