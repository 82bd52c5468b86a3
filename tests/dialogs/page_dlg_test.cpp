/*
 * Runs the page number dialog modally and answers it from a callback, checking the texts it opens
 * with, which typed texts OK accepts and how far its arrows go. Each test sets up its DialogAnswer
 * before calling DoModal, because that call returns only once the callback has closed the dialog.
 * The page chosen is then read back from the dialog object, which outlives its window.
 */
#include "dialogs/page_dlg.h"

#include <gtest/gtest.h>

#include "dialog_answer.h"
#include "dialog_steps.h"
#include "support/test_env.h"

namespace {
const QString kOutOfRange = QString::fromUtf8("指定範囲外の値です。正しい値を入力して下さい");
}

TEST(PageDlg, OpensWithTheRangeAndTheCurrentPage)
{
    // The last row puts the largest 32-bit unsigned value in both numbers, so a detour through a
    // signed int would show as a wrong text.
    struct Case {
        UINT cur, count;
        const char* range;
        const char* page;
    } const cases[] = {
        {3, 10, "（ 1 ～ 10 ）", "3"},
        {1, 1, "（ 1 ～ 1 ）", "1"},
        {4294967295u, 4294967295u, "（ 1 ～ 4294967295 ）", "4294967295"},
    };
    for (const Case& c : cases) {
        QString range, page, caption;
        DialogAnswer answer([&](CDialogBase& d) {
            range = Text(d, IDC_PAGE_RANGE);
            page = Text(d, IDC_PAGE_NUMBER);
            caption = d.windowTitle();
            Click(d, IDCANCEL);
        });
        CPageDlg dlg;
        dlg.SetCurPage(c.cur);
        dlg.SetPageCount(c.count);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(range, QString::fromUtf8(c.range));
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(caption, QString::fromUtf8("ページ指定"));
    }
}

TEST(PageDlg, OkTakesAPageWithinTheRangeAndRefusesAnyOther)
{
    // Only the leading number counts: "7x" and " 7" both give 7, while a full-width digit or a
    // number past 32 bits is refused. 0 can mark a refusal because pages start at 1.
    struct Case {
        const char* typed;
        UINT count;
        UINT page;  // 0: refused
    } const cases[] = {
        {"7", 10, 7},
        {"7x", 10, 7},
        {" 7", 10, 7},
        {"1", 10, 1},
        {"10", 10, 10},
        {"0", 10, 0},
        {"11", 10, 0},
        {"-1", 10, 0},
        {"abc", 10, 0},
        {"", 10, 0},
        {"７", 10, 0},
        {"99999999999999999999", 10, 0},
        // Past the arrows' range, typing still reaches the last page.
        {"4294967295", 4294967295u, 4294967295u},
        {"4294967296", 4294967295u, 0},
    };
    for (const Case& c : cases) {
        MessageBoxRecorder messages;
        bool openAfterRefusal = false;
        DialogAnswer answer([&](CDialogBase& d) {
            Type(d, IDC_PAGE_NUMBER, QString::fromUtf8(c.typed));
            Click(d, IDOK);
            if (c.page != 0)
                return;
            openAfterRefusal = d.isVisible();
            // The next try is taken.
            Type(d, IDC_PAGE_NUMBER, "2");
            // Return confirms as the OK button does. Page 2 is within the range in the refused
            // rows, so DoModal ends with IDOK there too.
            QTest::keyClick(&d, Qt::Key_Return);
        });
        CPageDlg dlg;
        dlg.SetCurPage(3);
        dlg.SetPageCount(c.count);
        EXPECT_EQ(dlg.DoModal(), IDOK) << c.typed;
        if (c.page != 0) {
            EXPECT_EQ(dlg.GetCurPage(), c.page) << c.typed;
            EXPECT_TRUE(messages.messages.isEmpty()) << c.typed;
        } else {
            EXPECT_TRUE(openAfterRefusal) << c.typed;
            EXPECT_EQ(messages.messages, QStringList{kOutOfRange}) << c.typed;
            EXPECT_EQ(dlg.GetCurPage(), 2u) << c.typed;
        }
    }
}

TEST(PageDlg, TheArrowsStayWithinOneAndThePageCount)
{
    DialogAnswer answer([](CDialogBase& d) {
        // From 9, three steps up would give 12 but stop at 10; twelve down would give -2 but stop
        // at 1. One more step up leaves the 2 that OK takes.
        Arrow(d, IDC_PAGE_SPIN, true, 3);
        EXPECT_EQ(Text(d, IDC_PAGE_NUMBER), "10");
        Arrow(d, IDC_PAGE_SPIN, false, 12);
        EXPECT_EQ(Text(d, IDC_PAGE_NUMBER), "1");
        Arrow(d, IDC_PAGE_SPIN, true);
        Click(d, IDOK);
    });
    CPageDlg dlg;
    dlg.SetCurPage(9);
    dlg.SetPageCount(10);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetCurPage(), 2u);
}
