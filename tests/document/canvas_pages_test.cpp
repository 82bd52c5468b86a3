#include <gtest/gtest.h>

#include "document/canvas_view.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/profile.h"
#include "support/test_env.h"

namespace {

class FakeView : public ICanvasView {
public:
    POINT GetScrollOffset() const override { return scroll; }
    void InvalidateClientRect(const RECT& r, bool erase) override
    {
        invalidated.push_back(r);
        erased = erase;
    }
    void InvalidateAll(bool) override { ++invalidatedAll; }
    POINT scroll{};
    std::vector<RECT> invalidated;
    bool erased = false;
    int invalidatedAll = 0;
};

struct Fixture {
    Fixture()
    {
        ResetProfile();
        doc.OnNewDocument();
    }
    CPageCanvas& c() { return *doc.GetCanvas(); }
    // An object on `page` at drawing position `z`, tagged through its rectangle.
    CPageObject* Add(UINT page, int z, LONG tag = 0)
    {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_LINE, RECT{tag, tag, tag + 10, tag + 10});
        obj->SetPage(page);
        obj->SetZOrder(z);
        return c().AddObject(std::move(obj));
    }
    std::vector<UINT> Pages()
    {
        std::vector<UINT> v;
        for (const auto& o : c().Objects())
            v.push_back(o->GetPage());
        return v;
    }
    CKivelonDoc doc;
};

}  // namespace

TEST(Canvas, NewCanvasStartsOnPageOneOfOneWithDefaults)
{
    Fixture f;
    CPageCanvas& c = f.c();
    EXPECT_EQ(c.GetCurPage(), 1u);
    EXPECT_EQ(c.GetPageCount(), 1u);
    EXPECT_EQ(c.GetTool(), ID_TOOL_CURSOR);
    EXPECT_EQ(c.GetDrawShape(), ID_LINE_STRAIGHT);
    EXPECT_EQ(c.GetDrawWidth(), ID_LINE_WIDTH1);
    EXPECT_EQ(c.GetDrawStyle(), ID_LINE_SOLID);
    EXPECT_TRUE(c.GetFrameView());
    EXPECT_FALSE(c.GetGridView());
    EXPECT_FALSE(c.GetGridPut());
    EXPECT_EQ(c.GetSelCount(), 0);
    EXPECT_FALSE(c.IsUndoAvailable());
    EXPECT_EQ(c.GetDirtyRect(), (RECT{-1, -1, -1, -1}));
    EXPECT_FALSE(f.doc.IsModified());
}

TEST(Canvas, UserFontsAndBitmapOptionComeFromTheProfile)
{
    ResetProfile();
    {
        CPageCanvas c;
        for (int n = 0; n < USER_FONT_COUNT; ++n) {
            const LOGFONT& lf = c.GetUserFont(n);
            EXPECT_EQ(lf.lfHeight, -16);
            EXPECT_EQ(lf.lfWeight, 400);
            EXPECT_EQ(lf.lfCharSet, 128);
            EXPECT_EQ(lf.lfOutPrecision, 3);
            EXPECT_EQ(lf.lfClipPrecision, 2);
            EXPECT_EQ(lf.lfQuality, 1);
            EXPECT_EQ(lf.lfPitchAndFamily, 17);
            EXPECT_EQ(lf.FaceName(), "\x82\x6c\x82\x72 \x96\xbe\x92\xa9");  // ＭＳ 明朝
            EXPECT_EQ(c.GetUserFontColor(n), 0u);
            EXPECT_STREQ(c.GetUserFontStyle(n), "Regular");
        }
        EXPECT_EQ(c.GetBmpDspOption(), 0);
    }
    WriteProfileInt("Settings", "Italic0", 300);
    WriteProfileString("Settings", "FaceName1", QString::fromUtf8("ＭＳ ゴシック"));
    WriteProfileInt("Settings", "BmpDspOption", 1);
    CPageCanvas c;
    EXPECT_EQ(c.GetUserFont(0).lfItalic, 44);
    EXPECT_EQ(c.GetUserFont(1).FaceName(), "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");
    EXPECT_EQ(c.GetBmpDspOption(), 1);

    // Written fonts are read back by the next canvas.
    LOGFONT lf = c.GetUserFont(2);
    lf.lfHeight = -32;
    c.SetUserFont(2, lf, "Bold", 0x0000FF);
    c.SaveUserFont(2);
    CPageCanvas next;
    EXPECT_EQ(next.GetUserFont(2).lfHeight, -32);
    EXPECT_STREQ(next.GetUserFontStyle(2), "Bold");
    EXPECT_EQ(next.GetUserFontColor(2), 0x0000FFu);
}

TEST(Canvas, AppendingAPageShowsItEmptyAndModifiesTheDocument)
{
    Fixture f;
    f.c().SetCurPage(2);
    f.c().SetPageCount(2);
    EXPECT_EQ(f.c().GetCurPage(), 2u);
    EXPECT_EQ(f.c().GetPageCount(), 2u);
    EXPECT_EQ(f.c().GetPageListCount(), 0);
    EXPECT_TRUE(f.doc.IsModified());
}

TEST(Canvas, TurningPagesDoesNotModifyTheDocumentButDropsUndo)
{
    Fixture f;
    f.c().SetPageCount(3);
    f.doc.SetModifiedFlag(FALSE);
    f.c().TakeSnapshot();
    f.c().SetCurPage(2);
    EXPECT_FALSE(f.doc.IsModified());
    EXPECT_FALSE(f.c().IsUndoAvailable());
    f.c().TakeSnapshot();
    f.c().InsertPage();
    f.c().DeletePage();
    EXPECT_TRUE(f.c().IsUndoAvailable());
}

TEST(Canvas, InsertPageMovesTheCurrentAndLaterPagesOn)
{
    Fixture f;
    f.c().SetPageCount(5);
    for (UINT p = 1; p <= 5; ++p)
        f.Add(p, 0);
    f.c().SetCurPage(3);
    f.c().InsertPage();
    EXPECT_EQ(f.Pages(), (std::vector<UINT>{1, 2, 4, 5, 6}));
    EXPECT_EQ(f.c().GetCurPage(), 3u);
    EXPECT_EQ(f.c().GetPageCount(), 6u);
    EXPECT_EQ(f.c().GetPageListCount(), 0);
}

TEST(Canvas, DeletePageCases)
{
    struct Case {
        UINT pages, current;
        std::vector<UINT> after;
        UINT curAfter, countAfter;
    } const cases[] = {
        {5, 5, {1, 2, 3, 4}, 4, 4},
        {1, 1, {}, 1, 1},
        {4, 2, {1, 2, 3}, 2, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.current);
        Fixture f;
        f.c().SetPageCount(k.pages);
        for (UINT p = 1; p <= k.pages; ++p)
            f.Add(p, 0, LONG(p * 100));
        f.c().SetCurPage(k.current);
        f.c().DeletePage();
        EXPECT_EQ(f.Pages(), k.after);
        EXPECT_EQ(f.c().GetCurPage(), k.curAfter);
        EXPECT_EQ(f.c().GetPageCount(), k.countAfter);
    }
    // Page 2 of 4 deleted: page 2 now shows what was page 3.
    Fixture f;
    f.c().SetPageCount(4);
    for (UINT p = 1; p <= 4; ++p)
        f.Add(p, 0, LONG(p * 100));
    f.c().SetCurPage(2);
    f.c().DeletePage();
    ASSERT_EQ(f.c().GetPageListCount(), 1);
    EXPECT_EQ(f.c().PageListObject(0)->GetRect().left, 300);
}

TEST(Canvas, PageListFollowsDrawingOrderAndSkipsRepeats)
{
    Fixture f;
    f.Add(1, 2, 20);
    f.Add(1, 0, 0);
    f.Add(2, 1, 999);
    f.Add(1, 1, 10);
    f.Add(1, 1, 11);  // repeats position 1: left out
    f.Add(1, 7, 70);  // six objects: position 7 is out of range and left out
    f.c().RebuildPageList();
    std::vector<LONG> tags;
    for (int i = 0; i < f.c().GetPageListCount(); ++i)
        tags.push_back(f.c().PageListObject(i)->GetRect().left);
    EXPECT_EQ(tags, (std::vector<LONG>{0, 10, 20}));
}

TEST(Canvas, APageHoldsMoreThanAThousandObjects)
{
    Fixture f;
    for (int z = 0; z < 1500; ++z)
        f.Add(1, 1499 - z, z);
    f.c().RebuildPageList();
    ASSERT_EQ(f.c().GetPageListCount(), 1500);
    EXPECT_EQ(f.c().PageListObject(0)->GetRect().left, 1499);
    EXPECT_EQ(f.c().PageListObject(1499)->GetRect().left, 0);
}

TEST(Canvas, SelectionHelpersWorkOnTheCurrentPageOnly)
{
    Fixture f;
    FakeView view;
    view.scroll = POINT{30, 40};
    f.c().SetView(&view);
    CPageObject* back = f.Add(1, 0, 0);
    CPageObject* front = f.Add(1, 1, 100);
    CPageObject* other = f.Add(2, 0, 200);
    back->SetSelected(TRUE);
    front->SetSelected(TRUE);
    other->SetSelected(TRUE);
    f.c().RebuildPageList();
    EXPECT_EQ(f.c().FindSelected(0), back);
    EXPECT_EQ(f.c().FindSelected(OBJTYPE_TEXT), nullptr);
    f.c().DeselectAll();
    EXPECT_FALSE(back->IsSelected());
    EXPECT_FALSE(front->IsSelected());
    EXPECT_TRUE(other->IsSelected());
    // One invalidation: the union of both frames, in client coordinates.
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_EQ(view.invalidated[0], (RECT{-30, -40, 80, 70}));
    EXPECT_TRUE(view.erased);
    EXPECT_EQ(f.c().GetDirtyRect().left, -1);

    PageObjectList removed = f.c().RemovePageObjects(1);
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_EQ(f.c().GetObjectCount(), 1);
}

TEST(Canvas, DirtyRectangleFlushesThroughTheScrolledView)
{
    Fixture f;
    f.c().AddDirtyRect(RECT{100, 100, 200, 150});
    f.c().FlushDirtyRect();  // no view: nothing to do
    EXPECT_EQ(f.c().GetDirtyRect().left, -1);
    FakeView view;
    view.scroll = POINT{30, 40};
    f.c().SetView(&view);
    f.c().AddDirtyRect(RECT{100, 100, 200, 150});
    f.c().AddDirtyRect(RECT{50, 120, 120, 300});
    f.c().FlushDirtyRect();
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_EQ(view.invalidated[0], (RECT{20, 60, 170, 260}));
}

TEST(Canvas, UndoRestoresObjectsSharingBitmapsAndItems)
{
    Fixture f;
    CPageObject* item = f.Add(1, 0, 0);
    item->SetTypeAndRect(OBJTYPE_OLE, RECT{0, 0, 5, 5});
    CKivelonCntrItem* cntr = f.doc.AddItem();
    item->SetItem(cntr);
    f.Add(7, 0, 70);  // beyond the page count: kept through undo, not doubled
    f.c().RebuildPageList();
    f.c().TakeSnapshot();
    f.c().RemovePageObjects(1);
    f.c().RestoreSnapshot();
    ASSERT_EQ(f.c().GetObjectCount(), 2);
    EXPECT_EQ(f.c().GetObject(0)->GetItem(), cntr);
    EXPECT_FALSE(f.c().IsUndoAvailable());
    EXPECT_EQ(f.c().GetPageListCount(), 1);
}

TEST(Canvas, ASecondSnapshotReplacesTheFirst)
{
    Fixture f;
    f.Add(1, 0, 0);
    f.c().RebuildPageList();
    f.c().TakeSnapshot();
    f.Add(1, 1, 10);
    f.c().TakeSnapshot();
    f.c().RemovePageObjects(1);
    f.c().RestoreSnapshot();
    EXPECT_EQ(f.c().GetObjectCount(), 2);
    EXPECT_EQ(f.c().GetPageListCount(), 2);
    // Without a snapshot there is nothing to restore, and nothing is lost.
    f.c().RestoreSnapshot();
    EXPECT_EQ(f.c().GetObjectCount(), 2);
}

TEST(Canvas, PageCountsNearTheTopNeverWrap)
{
    Fixture f;
    f.c().SetPageCount(MAX_PAGE_COUNT);
    f.c().SetCurPage(MAX_PAGE_COUNT);
    f.Add(MAX_PAGE_COUNT, 0, 0);
    f.c().RebuildPageList();
    f.c().InsertPage();
    EXPECT_EQ(f.c().GetPageCount(), MAX_PAGE_COUNT);
    EXPECT_EQ(f.Pages(), std::vector<UINT>{MAX_PAGE_COUNT});
    EXPECT_EQ(f.c().GetPageListCount(), 1);
    f.c().DeletePage();
    EXPECT_EQ(f.c().GetPageCount(), MAX_PAGE_COUNT - 1);
    EXPECT_EQ(f.c().GetCurPage(), MAX_PAGE_COUNT - 1);
    EXPECT_EQ(f.c().GetObjectCount(), 0);
}

TEST(Canvas, TheDocumentAnnouncesPageChanges)
{
    Fixture f;
    std::vector<UINT> pages, counts;
    QObject::connect(&f.doc, &CKivelonDoc::currentPageChanged, [&](UINT p) { pages.push_back(p); });
    QObject::connect(&f.doc, &CKivelonDoc::pageCountChanged, [&](UINT n) { counts.push_back(n); });
    f.c().SetCurPage(2);
    f.c().SetPageCount(2);
    f.c().InsertPage();
    f.c().SetCurPage(3);
    f.c().SetCurPage(3);  // no change, no signal
    f.c().DeletePage();
    EXPECT_EQ(pages, (std::vector<UINT>{2, 3, 2}));
    EXPECT_EQ(counts, (std::vector<UINT>{2, 3, 2}));
}
