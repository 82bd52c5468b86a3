/*
 * Runs the colour settings dialog as a scripted user would and compares the pen values it leaves
 * in the profile with the expected ones. Each test prepares the profile, hands a script to
 * RunColorDialog, which plays it while DoModal blocks, and then reads the values back through
 * ProfilePens. Expected and stored values share the PenTable layout, so a whole result can be
 * compared at once. The profile is common to the cases, so each one resets it first.
 */
#include "dialogs/color_settings_dlg.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <array>
#include <climits>

#include "dialog_answer.h"
#include "dialog_steps.h"
#include "platform/profile.h"
#include "support/test_env.h"

namespace {

constexpr int kMissing = INT_MIN;

// The eighteen profile values in the order the dialog writes them: style,
// width and colour of each kind; kMissing where a key is absent.
using PenTable = std::array<int, 3 * FRAME_PEN_COUNT>;

// Entry 3 * n + i holds field i of kind n: the width of kind 2, for example, is at 3 * 2 + 1 = 7.
PenTable ProfilePens()
{
    PenTable t{};
    const char* what[] = {"Style", "Width", "Color"};
    for (int n = 0; n < FRAME_PEN_COUNT; ++n)
        for (int i = 0; i < 3; ++i)
            t[3 * n + i] = GetProfileInt("Settings", profile_keys::FramePenKey(n, what[i]), kMissing);
    return t;
}

// The inverse of ProfilePens for full tables. A kMissing entry would be stored as a number, not
// left out.
void WriteProfilePens(const PenTable& t)
{
    const char* what[] = {"Style", "Width", "Color"};
    for (int n = 0; n < FRAME_PEN_COUNT; ++n)
        for (int i = 0; i < 3; ++i)
            WriteProfileInt("Settings", profile_keys::FramePenKey(n, what[i]), t[3 * n + i]);
}

// Puts settings in the layout of ProfilePens for a direct comparison. The array is taken by
// reference, so one of another length does not compile.
PenTable Table(const FramePenSetting (&pens)[FRAME_PEN_COUNT])
{
    PenTable t{};
    for (int n = 0; n < FRAME_PEN_COUNT; ++n) {
        t[3 * n] = pens[n].style;
        t[3 * n + 1] = pens[n].width;
        t[3 * n + 2] = int(pens[n].color);
    }
    return t;
}

// Each value differs from both columns of defaults.
const PenTable kCustom = {PS_DASH,  2, 0x112233, PS_DOT,        3, 0x445566, PS_DASHDOT, 4, 0x778899,
                          PS_SOLID, 5, 0xAABBCC, PS_DASHDOTDOT, 6, 0xDDEEFF, PS_DASH,    7, 0x010203};

// The tests compare row numbers of this list with the PS_ constants, so the list has to keep their
// order: solid 0, dash 1, dot 2, dash-dot 3, dash-dot-dot 4.
QComboBox* Styles(CDialogBase& d)
{
    return qobject_cast<QComboBox*>(d.GetDlgItem(IDC_PEN_STYLE));
}

// A COLORREF has red in its low byte, a QRgb has blue there, so the channels are moved one by one
// rather than the number copied; the mask drops the alpha. For example 0xFF0000 becomes 0x0000FF,
// which is blue.
QRgb Rgb(COLORREF c)
{
    return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)) & 0xFFFFFF;
}

// Runs the dialog with a script and returns what it ended with.
int RunColorDialog(std::function<void(CDialogBase&)> script)
{
    // The script has to be in place before DoModal, which returns only when the dialog has ended.
    DialogAnswer answer(std::move(script));
    CColorSettingsDlg dlg;
    const int result = dlg.DoModal();
    // Without this check a dialog that never opened could go unnoticed, because the expectations
    // inside the script would not have run.
    EXPECT_EQ(answer.shown, 1);
    return result;
}

}  // namespace

TEST(ColorSettingsDlg, ShowsEachKindAndLocksTheBackgroundsStyleAndWidth)
{
    struct Shown {
        // Row in the style list; -1 means that no row is selected.
        int style;
        QString width;
        COLORREF color;
        bool editable;
    };
    struct Case {
        const char* name;
        std::optional<PenTable> profile;
        std::array<Shown, FRAME_PEN_COUNT> kinds;
    } const cases[] = {
        // The missing-key column: the background reads as dotted.
        {"empty profile",
         std::nullopt,
         {{{PS_SOLID, "1", 0xFF0000, true},
           {PS_SOLID, "1", 0x00FF00, true},
           {PS_SOLID, "1", 0x00FFFF, true},
           {PS_DOT, "1", 0xC0C0C0, true},
           {PS_DOT, "1", 0xC0C0C0, true},
           {PS_DOT, "1", 0xFFFFFF, false}}}},
        // Widths outside the arrows' range show as stored; a style the list
        // does not name selects nothing.
        {"odd values",
         PenTable{PS_DASH, 12, 0x0000FF, 9, 0, 0x00FF00, PS_SOLID, -3, 0, PS_DOT, 10, 0, PS_DOT, 1, 0, PS_SOLID, 1, 0},
         {{{PS_DASH, "12", 0x0000FF, true},
           {-1, "0", 0x00FF00, true},
           {PS_SOLID, "-3", 0, true},
           {PS_DOT, "10", 0, true},
           {PS_DOT, "1", 0, true},
           {PS_SOLID, "1", 0, false}}}},
    };
    for (const Case& c : cases) {
        ResetProfile();
        if (c.profile)
            WriteProfilePens(*c.profile);
        EXPECT_EQ(RunColorDialog([&](CDialogBase& d) {
                      auto* list = qobject_cast<QListWidget*>(d.GetDlgItem(IDC_PEN_KIND));
                      ASSERT_EQ(list->count(), FRAME_PEN_COUNT);
                      EXPECT_EQ(list->item(3)->text(), QString::fromUtf8("範囲指定枠"));
                      EXPECT_EQ(list->currentRow(), 0);
                      ASSERT_EQ(Styles(d)->count(), 5);
                      EXPECT_EQ(Styles(d)->itemText(4), QString::fromUtf8("二点鎖線"));
                      // Down to the background and back up again: each shows its own.
                      for (int row : {0, 1, 2, 3, 4, 5, 4, 3, 2, 1, 0}) {
                          ClickRow(d, IDC_PEN_KIND, row);
                          const Shown& s = c.kinds[row];
                          EXPECT_EQ(Styles(d)->currentIndex(), s.style) << c.name << " kind " << row;
                          EXPECT_EQ(Text(d, IDC_PEN_WIDTH), s.width) << c.name << " kind " << row;
                          EXPECT_EQ(CenterPixel(d.GetDlgItem(IDC_PEN_SWATCH)), Rgb(s.color))
                              << c.name << " kind " << row;
                          for (int id : {IDC_PEN_STYLE, IDC_PEN_WIDTH, IDC_PEN_WIDTH_SPIN})
                              EXPECT_EQ(d.GetDlgItem(id)->isEnabled(), s.editable)
                                  << c.name << " kind " << row << " control " << id;
                      }
                      Click(d, IDOK);
                  }),
                  IDOK);
        // Walking through the kinds changed nothing: OK writes back what was
        // shown, all eighteen values, and the dotted background.
        PenTable expected{};
        for (int n = 0; n < FRAME_PEN_COUNT; ++n) {
            const Shown& s = c.kinds[n];
            // The style comes from the profile and not from the screen: a stored 9 shows as row -1
            // but has to be written back as 9. With an empty profile the shown row is the value,
            // which gives the background PS_DOT.
            expected[3 * n] = c.profile ? (*c.profile)[3 * n] : s.style;
            expected[3 * n + 1] = s.width.toInt();
            expected[3 * n + 2] = int(s.color);
        }
        EXPECT_EQ(ProfilePens(), expected) << c.name;
    }
}

TEST(ColorSettingsDlg, StyleAndWidthAreTakenOnSwitchingKindAndWrittenOnlyByOk)
{
    // The same steps run twice: after Cancel every key has to be absent, after OK the edits have
    // to be stored.
    for (int end : {IDCANCEL, IDOK}) {
        ResetProfile();
        EXPECT_EQ(RunColorDialog([&](CDialogBase& d) {
                      ClickRow(d, IDC_PEN_KIND, PEN_FRAME);
                      Styles(d)->setCurrentIndex(PS_DASH);
                      Type(d, IDC_PEN_WIDTH, "4");
                      ClickRow(d, IDC_PEN_KIND, PEN_GRID);
                      // The grid shows its own defaults, not the dash and 4 just entered for the
                      // frame; coming back to the frame shows those again.
                      EXPECT_EQ(Styles(d)->currentIndex(), PS_DOT);
                      EXPECT_EQ(Text(d, IDC_PEN_WIDTH), "1");
                      ClickRow(d, IDC_PEN_KIND, PEN_FRAME);
                      EXPECT_EQ(Styles(d)->currentIndex(), PS_DASH);
                      EXPECT_EQ(Text(d, IDC_PEN_WIDTH), "4");
                      // The current kind's controls are taken by OK without a switch.
                      ClickRow(d, IDC_PEN_KIND, PEN_RANGE);
                      Styles(d)->setCurrentIndex(PS_DASHDOTDOT);
                      Click(d, end);
                  }),
                  end);
        const PenTable pens = ProfilePens();
        if (end == IDCANCEL) {
            PenTable none;
            none.fill(kMissing);
            EXPECT_EQ(pens, none);
            continue;
        }
        EXPECT_EQ(pens[3 * PEN_FRAME], PS_DASH);
        EXPECT_EQ(pens[3 * PEN_FRAME + 1], 4);
        EXPECT_EQ(pens[3 * PEN_RANGE], PS_DASHDOTDOT);
        EXPECT_EQ(pens[3 * PEN_GRID], PS_DOT);
    }
}

// Covers reading a number from the start of free text: leading spaces and a minus sign are
// accepted, reading stops at the first other character, and no digits give 0. A value too large
// for int ends at INT_MAX, and full-width digits do not count as digits.
TEST(ColorSettingsDlg, TheWidthIsTheNumberItsTextStartsWith)
{
    struct Case {
        const char* typed;
        int stored;
    } const cases[] = {
        {"12", 12}, {"abc", 0}, {"", 0}, {"7x", 7}, {"  3", 3}, {"-2", -2}, {"99999999999", INT_MAX}, {"１２", 0},
    };
    for (const Case& c : cases) {
        ResetProfile();
        RunColorDialog([&](CDialogBase& d) {
            ClickRow(d, IDC_PEN_KIND, PEN_TRANSPARENT_FRAME);
            Type(d, IDC_PEN_WIDTH, QString::fromUtf8(c.typed));
            Click(d, IDOK);
        });
        EXPECT_EQ(ProfilePens()[3 * PEN_TRANSPARENT_FRAME + 1], c.stored) << c.typed;
    }
}

TEST(ColorSettingsDlg, TheArrowsKeepTheWidthWithin1And10)
{
    ResetProfile();
    RunColorDialog([](CDialogBase& d) {
        Arrow(d, IDC_PEN_WIDTH_SPIN, false);
        EXPECT_EQ(Text(d, IDC_PEN_WIDTH), "1");
        // Twelve steps up from 1 would reach 13; the upper limit stops them at 10.
        Arrow(d, IDC_PEN_WIDTH_SPIN, true, 12);
        EXPECT_EQ(Text(d, IDC_PEN_WIDTH), "10");
        // From a typed width outside the range the arrows step back inside.
        Type(d, IDC_PEN_WIDTH, "25");
        // The result is as if 25 were first brought to the limit of 10 and then lowered to 9;
        // likewise 0 below becomes 1 and then 2.
        Arrow(d, IDC_PEN_WIDTH_SPIN, false);
        EXPECT_EQ(Text(d, IDC_PEN_WIDTH), "9");
        Type(d, IDC_PEN_WIDTH, "0");
        Arrow(d, IDC_PEN_WIDTH_SPIN, true);
        EXPECT_EQ(Text(d, IDC_PEN_WIDTH), "2");
        Click(d, IDOK);
    });
    EXPECT_EQ(ProfilePens()[1], 2);
}

TEST(ColorSettingsDlg, TheChosenColourShowsAtOnceAndIsWrittenByOk)
{
    struct Case {
        const char* name;
        std::optional<QColor> pick;
        int end;
        int stored;  // Pen2 Color
    } const cases[] = {
        {"picked, OK", QColor(10, 20, 30), IDOK, int(RGB(10, 20, 30))},
        {"picked, Cancel", QColor(10, 20, 30), IDCANCEL, kMissing},
        {"colour dialog cancelled", std::nullopt, IDOK, 0x00FFFF},
    };
    for (const Case& c : cases) {
        ResetProfile();
        EXPECT_EQ(
            RunColorDialog([&](CDialogBase& d) {
                ClickRow(d, IDC_PEN_KIND, PEN_TRANSPARENT_FRAME);
                // What is typed before the colour changes stays.
                Styles(d)->setCurrentIndex(PS_DASHDOT);
                Type(d, IDC_PEN_WIDTH, "5");
                ChooseColor(d, IDC_PEN_COLOR_CHANGE, c.pick);
                // The swatch is read as RGB while the profile holds BGR: the picked colour shows
                // as 0x0A141E and is stored as 0x1E140A, and the default yellow shows as 0xFFFF00
                // and is stored as 0x00FFFF.
                EXPECT_EQ(CenterPixel(d.GetDlgItem(IDC_PEN_SWATCH)), c.pick ? c.pick->rgb() & 0xFFFFFF : 0xFFFF00u)
                    << c.name;
                // Changing the colour must not reload the other controls from the stored values,
                // or the unsaved style and width would be lost.
                EXPECT_EQ(Styles(d)->currentIndex(), PS_DASHDOT) << c.name;
                EXPECT_EQ(Text(d, IDC_PEN_WIDTH), "5") << c.name;
                // The colour belongs to its kind only.
                ClickRow(d, IDC_PEN_KIND, PEN_FRAME);
                EXPECT_EQ(CenterPixel(d.GetDlgItem(IDC_PEN_SWATCH)), 0x00FF00u) << c.name;
                Click(d, c.end);
            }),
            c.end);
        const PenTable pens = ProfilePens();
        EXPECT_EQ(pens[3 * PEN_TRANSPARENT_FRAME + 2], c.stored) << c.name;
        EXPECT_EQ(pens[3 * PEN_FRAME + 2], c.end == IDOK ? 0x00FF00 : kMissing) << c.name;
    }
}

TEST(ColorSettingsDlg, TheDefaultButtonResetsEveryKindAndOnlyOkWritesIt)
{
    // Starting from values unlike the defaults makes both results visible: OK replaces all of
    // them, Cancel leaves kCustom as it was.
    for (int end : {IDCANCEL, IDOK}) {
        ResetProfile();
        WriteProfilePens(kCustom);
        EXPECT_EQ(RunColorDialog([&](CDialogBase& d) {
                      // The background is chosen first because its style and width are locked: the
                      // reset returns to row 0, and those controls have to be unlocked with it.
                      ClickRow(d, IDC_PEN_KIND, PEN_BACKGROUND);
                      ASSERT_FALSE(d.GetDlgItem(IDC_PEN_STYLE)->isEnabled());
                      Click(d, IDC_PEN_DEFAULT);
                      EXPECT_EQ(qobject_cast<QListWidget*>(d.GetDlgItem(IDC_PEN_KIND))->currentRow(), 0);
                      EXPECT_EQ(Styles(d)->currentIndex(), PS_SOLID);
                      EXPECT_EQ(Text(d, IDC_PEN_WIDTH), "1");
                      EXPECT_EQ(CenterPixel(d.GetDlgItem(IDC_PEN_SWATCH)), 0x0000FFu);
                      // The first kind is editable again.
                      for (int id : {IDC_PEN_STYLE, IDC_PEN_WIDTH, IDC_PEN_WIDTH_SPIN})
                          EXPECT_TRUE(d.GetDlgItem(id)->isEnabled()) << id;
                      // A kind that was not on screen when the button was pressed has to be reset
                      // as well.
                      ClickRow(d, IDC_PEN_KIND, PEN_RANGE);
                      EXPECT_EQ(Styles(d)->currentIndex(), PS_DOT);
                      EXPECT_EQ(CenterPixel(d.GetDlgItem(IDC_PEN_SWATCH)), 0xC0C0C0u);
                      Click(d, end);
                  }),
                  end);
        // The default column: the background is solid here.
        EXPECT_EQ(ProfilePens(), end == IDOK ? Table(kFramePenDefaults) : kCustom);
    }
}
