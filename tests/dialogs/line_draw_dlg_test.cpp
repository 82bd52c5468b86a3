/*
 * Drives the line drawing dialog both by itself and through EditLineDrawing, which opens it for an
 * object on the page. By itself, the dialog takes values through Set, changes them with each click
 * and gives them back through Get. EditLineDrawing loads the object's values and writes them back
 * on OK, so most of its cases compare the object before and after. Scripts run inside the modal
 * loop and must end the dialog themselves.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "dialog_answer.h"
#include "dialog_steps.h"
#include "dialogs/line_draw_dlg.h"
#include "document/page_object.h"
#include "res/resource.h"

namespace {

// Walks the ids from the first shape to the last width, so it relies on their numeric order:
// shapes, then styles, then widths. Expected lists follow the same order.
std::vector<int> CheckedRadios(CDialogBase& d)
{
    std::vector<int> ids;
    for (int id = IDC_LINE_STRAIGHT; id <= IDC_LINE_WIDTH4; ++id)
        if (d.IsDlgButtonChecked(id))
            ids.push_back(id);
    return ids;
}

// The order is that of the dialog's Set and Get. The page object's SetLine and GetLine put the
// width before the style, and as all three are plain ints, a swap would compile.
struct LineValues {
    int shape, style, width;
};

}  // namespace

TEST(LineDrawDlg, OpensWithTheRadiosOfItsValuesChecked)
{
    struct Case {
        const char* name;
        std::optional<LineValues> set;
        std::vector<int> checked;
    } const cases[] = {
        {"initial values", std::nullopt, {IDC_LINE_STRAIGHT, IDC_LINE_SOLID, IDC_LINE_WIDTH1}},
        {"dashed width-3 rectangle",
         LineValues{ID_LINE_RECT, ID_LINE_DASHED, ID_LINE_WIDTH3},
         {IDC_LINE_RECT, IDC_LINE_DASHED, IDC_LINE_WIDTH3}},
        {"last of each group",
         LineValues{ID_LINE_ELLIPSE_FILLED, ID_LINE_DASHED, ID_LINE_WIDTH4},
         {IDC_LINE_ELLIPSE_FILLED, IDC_LINE_DASHED, IDC_LINE_WIDTH4}},
        // The freehand curve has no radio: no shape is checked.
        {"freehand", LineValues{ID_LINE_FREEHAND, ID_LINE_SOLID, ID_LINE_WIDTH2}, {IDC_LINE_SOLID, IDC_LINE_WIDTH2}},
    };
    for (const Case& c : cases) {
        std::vector<int> checked;
        QString caption;
        DialogAnswer answer([&](CDialogBase& d) {
            checked = CheckedRadios(d);
            caption = d.windowTitle();
            Click(d, IDCANCEL);
        });
        CLineDrawDlg dlg;
        // Without a Set, the dialog must open with its own initial values: straight, solid, width
        // 1.
        if (c.set)
            dlg.Set(c.set->shape, c.set->style, c.set->width);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.name;
        EXPECT_EQ(checked, c.checked) << c.name;
        EXPECT_EQ(caption, QString::fromUtf8("線画設定"));
    }
}

TEST(LineDrawDlg, AClickStoresItsValueAtOnceAndOkReturnsThem)
{
    std::vector<LineValues> seen;
    CLineDrawDlg dlg;
    // Reads the dialog's values while it is still open, which shows that a click is stored at once
    // and not first on OK.
    auto record = [&] {
        LineValues v{};
        dlg.Get(&v.shape, &v.style, &v.width);
        seen.push_back(v);
    };
    DialogAnswer answer([&](CDialogBase& d) {
        Click(d, IDC_LINE_ELLIPSE);
        record();
        Click(d, IDC_LINE_DASHED);
        record();
        QTest::keyClick(&d, Qt::Key_I, Qt::AltModifier);  // 丸（塗りつぶし）(&I), clicked after a moment
        // The mnemonic's click comes late; without the wait, the record after the width click
        // could still hold the earlier ellipse.
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.IsDlgButtonChecked(IDC_LINE_ELLIPSE_FILLED) != 0; }));
        Click(d, IDC_LINE_WIDTH4);
        record();
        EXPECT_EQ(CheckedRadios(d), (std::vector<int>{IDC_LINE_ELLIPSE_FILLED, IDC_LINE_DASHED, IDC_LINE_WIDTH4}));
        Click(d, IDOK);
    });
    dlg.Set(ID_LINE_RECT, ID_LINE_SOLID, ID_LINE_WIDTH1);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // Stops the test if a record is missing, since the elements are indexed below.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].shape, ID_LINE_ELLIPSE);
    // Only the shape had been clicked by then, so the style is still the one given to Set.
    EXPECT_EQ(seen[0].style, ID_LINE_SOLID);
    EXPECT_EQ(seen[1].style, ID_LINE_DASHED);
    EXPECT_EQ(seen[2].shape, ID_LINE_ELLIPSE_FILLED);
    EXPECT_EQ(seen[2].width, ID_LINE_WIDTH4);
    int shape = 0, width = 0;
    dlg.Get(&shape, nullptr, &width);  // a null out-parameter is skipped
    EXPECT_EQ(shape, ID_LINE_ELLIPSE_FILLED);
    EXPECT_EQ(width, ID_LINE_WIDTH4);
}

TEST(LineDrawDlg, EditingADrawingStoresTheValuesOnOkOnly)
{
    struct Case {
        const char* name;
        std::function<void(CDialogBase&)> act;
        bool stored;
        LineValues after;
    } const cases[] = {
        {"ellipse and OK",
         [](CDialogBase& d) {
             Click(d, IDC_LINE_ELLIPSE);
             Click(d, IDOK);
         },
         true,
         {ID_LINE_ELLIPSE, ID_LINE_DASHED, ID_LINE_WIDTH3}},
        {"ellipse and Cancel",
         [](CDialogBase& d) {
             Click(d, IDC_LINE_ELLIPSE);
             Click(d, IDCANCEL);
         },
         false,
         {ID_LINE_RECT, ID_LINE_DASHED, ID_LINE_WIDTH3}},
        {"width 1 and Escape",
         [](CDialogBase& d) {
             Click(d, IDC_LINE_WIDTH1);
             QTest::keyClick(&d, Qt::Key_Escape);
         },
         false,
         {ID_LINE_RECT, ID_LINE_DASHED, ID_LINE_WIDTH3}},
    };
    for (const Case& c : cases) {
        CPageObject obj;
        obj.SetTypeAndRect(OBJTYPE_LINE, RECT{10, 10, 100, 80});
        // None of these are the dialog's initial values, so a dialog that failed to load the
        // object would store a wrong style and width in the first case.
        obj.SetLine(ID_LINE_RECT, ID_LINE_WIDTH3, ID_LINE_DASHED);
        DialogAnswer answer(c.act);
        // The return value tells whether the values were stored: true after OK, false after Cancel
        // or Escape.
        EXPECT_EQ(EditLineDrawing(nullptr, &obj), c.stored) << c.name;
        EXPECT_EQ(answer.shown, 1) << c.name;
        int shape = 0, width = 0, style = 0;
        obj.GetLine(&shape, &width, &style);
        EXPECT_EQ(shape, c.after.shape) << c.name;
        EXPECT_EQ(style, c.after.style) << c.name;
        EXPECT_EQ(width, c.after.width) << c.name;
    }
}

TEST(LineDrawDlg, AFreehandCurveOrAnotherObjectOpensNothing)
{
    // Would close a dialog that opened by mistake, so the error appears in the count below instead
    // of blocking the test.
    DialogAnswer answer([](CDialogBase& d) { Click(d, IDOK); });
    CPageObject freehand;
    freehand.SetTypeAndRect(OBJTYPE_LINE, RECT{0, 0, 50, 50});
    freehand.SetLine(ID_LINE_FREEHAND, ID_LINE_WIDTH2, ID_LINE_SOLID);
    EXPECT_FALSE(EditLineDrawing(nullptr, &freehand));
    CPageObject text;
    text.SetTypeAndRect(OBJTYPE_TEXT, RECT{0, 0, 50, 50});
    EXPECT_FALSE(EditLineDrawing(nullptr, &text));
    // A null object is refused like one of the wrong type.
    EXPECT_FALSE(EditLineDrawing(nullptr, nullptr));
    EXPECT_EQ(answer.shown, 0);
    int shape = 0, width = 0, style = 0;
    freehand.GetLine(&shape, &width, &style);
    EXPECT_EQ(shape, ID_LINE_FREEHAND);
}

TEST(LineDrawDlg, TheColourButtonsShowAndChangeBothColours)
{
    struct Case {
        const char* name;
        int shape;
        std::function<void(CDialogBase&)> act;
        bool stored;
        COLORREF line, fill;
    } const cases[] = {
        {"a filled rectangle: both colours",
         ID_LINE_RECT_FILLED,
         [](CDialogBase& d) {
             EXPECT_TRUE(d.GetDlgItem(IDC_FILL_COLOR)->isEnabled());
             // CenterPixel drops the alpha byte, so it is masked off the expected colour too; qRgb
             // alone would give 0xFF0A141E against 0x0A141E.
             EXPECT_EQ(CenterPixel(d.GetDlgItem(IDC_LINE_COLOR_SWATCH)), qRgb(10, 20, 30) & 0xFFFFFF);
             ChooseColor(d, IDC_LINE_COLOR, QColor(255, 0, 0));
             ChooseColor(d, IDC_FILL_COLOR, QColor(0, 255, 0));
             // The swatch must show the new colour while the dialog is still open, before OK
             // stores it in the object.
             EXPECT_EQ(CenterPixel(d.GetDlgItem(IDC_FILL_COLOR_SWATCH)), qRgb(0, 255, 0) & 0xFFFFFF);
             Click(d, IDOK);
         },
         true, RGB(255, 0, 0), RGB(0, 255, 0)},
        {"a colour chooser cancelled changes nothing",
         ID_LINE_RECT_FILLED,
         [](CDialogBase& d) {
             // No colour given means that the colour dialog is rejected. The OK after it still
             // counts as storing, with the old colours.
             ChooseColor(d, IDC_LINE_COLOR, std::nullopt);
             Click(d, IDOK);
         },
         true, RGB(10, 20, 30), RGB(40, 50, 60)},
        // An outline shape has no fill: its button waits for a filled shape.
        {"an outline made filled",
         ID_LINE_RECT,
         [](CDialogBase& d) {
             EXPECT_FALSE(d.GetDlgItem(IDC_FILL_COLOR)->isEnabled());
             // Choosing a filled shape must enable the fill button at once, or the colour could
             // not be picked in the same run.
             Click(d, IDC_LINE_ELLIPSE_FILLED);
             EXPECT_TRUE(d.GetDlgItem(IDC_FILL_COLOR)->isEnabled());
             ChooseColor(d, IDC_FILL_COLOR, QColor(0, 0, 255));
             Click(d, IDOK);
         },
         true, RGB(10, 20, 30), RGB(0, 0, 255)},
        {"a filled shape made an outline keeps no fill",
         ID_LINE_RECT_FILLED,
         [](CDialogBase& d) {
             // Going from filled to outline disables the fill button, and OK then stores 0 in
             // place of the old fill colour.
             Click(d, IDC_LINE_RECT);
             EXPECT_FALSE(d.GetDlgItem(IDC_FILL_COLOR)->isEnabled());
             Click(d, IDOK);
         },
         true, RGB(10, 20, 30), 0},
        {"Cancel", ID_LINE_RECT_FILLED,
         [](CDialogBase& d) {
             // The colour itself is accepted in the colour dialog; the Cancel of the outer dialog
             // must still discard it.
             ChooseColor(d, IDC_LINE_COLOR, QColor(255, 0, 0));
             Click(d, IDCANCEL);
         },
         false, RGB(10, 20, 30), RGB(40, 50, 60)},
    };
    for (const Case& c : cases) {
        CPageObject obj;
        obj.SetTypeAndRect(OBJTYPE_LINE, RECT{10, 10, 100, 80});
        obj.SetLine(c.shape, ID_LINE_WIDTH1, ID_LINE_SOLID);
        // Both colours are distinct and not 0, so a swapped, lost or cleared colour shows in the
        // comparison.
        obj.SetLineColors(RGB(10, 20, 30), RGB(40, 50, 60));
        DialogAnswer answer(c.act);
        EXPECT_EQ(EditLineDrawing(nullptr, &obj), c.stored) << c.name;
        // COLORREF keeps red in the low byte, so RGB(10, 20, 30) is 0x1E140A, while qRgb keeps red
        // above green and blue. The object's colours are therefore compared with RGB values and
        // the swatch pixels with qRgb ones.
        EXPECT_EQ(obj.GetLineColor(), c.line) << c.name;
        EXPECT_EQ(obj.GetFillColor(), c.fill) << c.name;
    }
}
