/*
 * Checks that the canvas keeps pages, objects, current page and page count in step while pages are
 * turned, inserted, deleted, moved and copied, and that undo and the document's signals agree with
 * it. Objects are recognised by the left edge of their rectangle, because their page numbers
 * change under the commands. Adding an object here does not refresh the list of the page shown, so
 * a test rebuilds that list or changes the page before reading it. The page commands at the end
 * share a book of five pages and compare its order before and after each step.
 */
#include <gtest/gtest.h>

#include "document/book_change.h"
#include "document/cntr_item.h"
#include "document/dib_block.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/profile.h"
#include "support/test_env.h"

namespace {

struct Fixture {
    Fixture()
    {
        // Must come before OnNewDocument, which makes a canvas that reads its settings from the
        // profile.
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
    // Page numbers in the order in which the objects are stored, not sorted by page, so each place
    // in the result follows one object through a command.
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
    // Setting up a new document must neither leave a step to undo nor mark it as modified.
    EXPECT_FALSE(c.IsUndoAvailable());
    EXPECT_FALSE(f.doc.IsModified());
}

TEST(Canvas, UserFontsAndBitmapOptionComeFromTheProfile)
{
    // The canvas reads its fonts while it is constructed, so the profile is emptied before the
    // first one is made.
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
    // The name is stored as Unicode text, but the font holds it in Shift-JIS bytes, which is what
    // the comparison below expects.
    WriteProfileString("Settings", "FaceName1", QString::fromUtf8("ＭＳ ゴシック"));
    WriteProfileInt("Settings", "BmpDspOption", 1);
    CPageCanvas c;
    // The italic flag is a single byte, so the stored 300 arrives as 300 - 256 = 44.
    EXPECT_EQ(c.GetUserFont(0).lfItalic, 44);
    EXPECT_EQ(c.GetUserFont(1).FaceName(), "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e");
    EXPECT_EQ(c.GetBmpDspOption(), 1);

    // Written fonts are read back by the next canvas.
    LOGFONT lf = c.GetUserFont(2);
    // lf is a copy, so changing it does nothing to the canvas until SetUserFont hands it back.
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
    // The page is set before the count, so for a moment page 2 is current in a book of one.
    // SetCurPage allows this, and appending a page relies on it.
    f.c().SetCurPage(2);
    f.c().SetPageCount(2);
    EXPECT_EQ(f.c().GetCurPage(), 2u);
    EXPECT_EQ(f.c().GetPageCount(), 2u);
    EXPECT_EQ(f.c().GetPageListCount(), 0);
    EXPECT_TRUE(f.doc.IsModified());
}

TEST(Canvas, TurningPagesDoesNotModifyTheDocumentAndDropsAStepOnlyWithOneLevel)
{
    for (int levels : {100, 1}) {
        SCOPED_TRACE(levels);
        Fixture f;
        WriteProfileInt("Settings", "Undo Levels", levels);
        // The fixture's own document was made before the level count was written, so a new one is
        // needed to take it up.
        f.doc.OnNewDocument();
        EXPECT_EQ(f.c().History().Limit(), levels);
        f.c().SetPageCount(3);
        f.doc.SetModifiedFlag(FALSE);
        f.c().SetCurPage(2);
        EXPECT_FALSE(f.doc.IsModified());
        // Setting the page count left one step. Turning the page adds none, but with a single
        // level it drops the one that was there.
        EXPECT_EQ(f.c().IsUndoAvailable(), levels > 1);
        // Inserting and deleting pages are steps themselves.
        f.c().InsertPage();
        f.c().DeletePage();
        EXPECT_TRUE(f.c().IsUndoAvailable());
        // With 100 levels the three steps are the page count, the insertion and the deletion. With
        // one level only the latest remains.
        EXPECT_EQ(f.c().History().Count(), levels > 1 ? 3 : 1);
    }
}

TEST(Canvas, InsertPageMovesTheCurrentAndLaterPagesOn)
{
    Fixture f;
    f.c().SetPageCount(5);
    for (UINT p = 1; p <= 5; ++p)
        f.Add(p, 0);
    f.c().SetCurPage(3);
    f.c().InsertPage();
    // Inserting at page 3 moves the objects of 3, 4 and 5 to 4, 5 and 6. The current number stays
    // 3 and now shows the new, empty page.
    EXPECT_EQ(f.Pages(), (std::vector<UINT>{1, 2, 4, 5, 6}));
    EXPECT_EQ(f.c().GetCurPage(), 3u);
    EXPECT_EQ(f.c().GetPageCount(), 6u);
    EXPECT_EQ(f.c().GetPageListCount(), 0);
}

TEST(Canvas, DeletePageCases)
{
    // Deleting the last page steps the current page back, from 5 to 4. Deleting the only page
    // empties it but leaves a book of one. Otherwise the number stays and the following page moves
    // up into it.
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
        // The tag is a hundred times the old page number, so 300 still tells page 3 after its
        // number has changed.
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
    // Stored order is 20, 0, 999, 10, 11, 70, but the list goes by drawing position. At position 1
    // the object stored first wins, so 10 is kept and 11 is not, and 999 belongs to another page.
    f.c().RebuildPageList();
    std::vector<LONG> tags;
    for (int i = 0; i < f.c().GetPageListCount(); ++i)
        tags.push_back(f.c().PageListObject(i)->GetRect().left);
    EXPECT_EQ(tags, (std::vector<LONG>{0, 10, 20}));
}

TEST(Canvas, APageHoldsMoreThanAThousandObjects)
{
    Fixture f;
    // Positions run against the stored order: the first object gets 1499 and the last gets 0. The
    // list must therefore be turned round completely.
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
    CPageObject* back = f.Add(1, 0, 0);
    CPageObject* front = f.Add(1, 1, 100);
    CPageObject* other = f.Add(2, 0, 200);
    // The flags are set on the objects themselves and not through the canvas, so a count kept only
    // by its own selection calls would miss them.
    back->SetSelected(TRUE);
    front->SetSelected(TRUE);
    other->SetSelected(TRUE);
    f.c().RebuildPageList();
    // The count is of the current page's selected objects, as the flags say.
    EXPECT_EQ(f.c().GetSelCount(), 2);
    // Type 0 matches any type, and the search starts at the back. Asking for texts finds nothing,
    // since both selected objects are lines.
    EXPECT_EQ(f.c().FindSelected(0), back);
    EXPECT_EQ(f.c().FindSelected(OBJTYPE_TEXT), nullptr);
    std::vector<CBookChange> changes;
    // Connected after the setup, so that only the changes made by DeselectAll are recorded.
    QObject::connect(&f.doc, &CKivelonDoc::bookChanged, [&](const CBookChange& c) { changes.push_back(c); });
    f.c().DeselectAll();
    EXPECT_FALSE(back->IsSelected());
    EXPECT_FALSE(front->IsSelected());
    EXPECT_TRUE(other->IsSelected());
    EXPECT_EQ(f.c().GetSelCount(), 0);
    // One change told: the union of both frames, in page units; no step.
    ASSERT_EQ(changes.size(), 1u);
    // The frames are 10 by 10 at 0 and at 100, so together they reach from 0 to 110.
    EXPECT_EQ(changes[0].area, QRect(0, 0, 110, 110));
    EXPECT_TRUE(changes[0].selectionChanged);
    EXPECT_FALSE(changes[0].pagesChanged);
    EXPECT_FALSE(f.c().IsUndoAvailable());
    EXPECT_FALSE(f.doc.IsModified());
    f.c().SetCurPage(2);
    // The object on page 2 kept its flag while page 1 was cleared, and is counted once its page is
    // shown.
    EXPECT_EQ(f.c().GetSelCount(), 1);
}

TEST(Canvas, UndoOfADeletedPageBringsItsObjectsItemsAndStraysBack)
{
    Fixture f;
    f.c().SetPageCount(2);
    CPageObject* item = f.Add(1, 0, 0);
    item->SetTypeAndRect(OBJTYPE_OLE, RECT{0, 0, 5, 5});
    CKivelonCntrItem* cntr = f.doc.AddItem();
    item->SetItem(cntr);
    f.Add(2, 0, 20);
    f.Add(7, 0, 70);  // beyond the page count: moved with the rest, not doubled
    f.c().RebuildPageList();
    f.c().DeletePage();
    // Deleting page 1 removes its object and lowers the later page numbers by one: 2 becomes 1,
    // and the stray on 7 becomes 6 although the book has only two pages.
    EXPECT_EQ(f.Pages(), (std::vector<UINT>{1, 6}));
    f.c().Undo();
    ASSERT_EQ(f.c().GetObjectCount(), 3);
    // The very same item must return, not an equal one, so it has to stay alive while the deletion
    // can be undone.
    EXPECT_EQ(f.c().GetObject(0)->GetItem(), cntr);
    EXPECT_EQ(f.Pages(), (std::vector<UINT>{1, 2, 7}));
    EXPECT_EQ(f.c().GetPageCount(), 2u);
    EXPECT_EQ(f.c().GetPageListCount(), 1);
    EXPECT_FALSE(f.c().IsUndoAvailable());
    EXPECT_TRUE(f.c().IsRedoAvailable());
}

TEST(Canvas, PageCountsNearTheTopNeverWrap)
{
    Fixture f;
    f.c().SetPageCount(MAX_PAGE_COUNT);
    f.c().SetCurPage(MAX_PAGE_COUNT);
    f.Add(MAX_PAGE_COUNT, 0, 0);
    f.c().RebuildPageList();
    // At the limit the insertion is refused as a whole: the count stays, and the object is not
    // moved to a page number past the end.
    f.c().InsertPage();
    EXPECT_EQ(f.c().GetPageCount(), MAX_PAGE_COUNT);
    EXPECT_EQ(f.Pages(), std::vector<UINT>{MAX_PAGE_COUNT});
    EXPECT_EQ(f.c().GetPageListCount(), 1);
    // The current page is also the last, so the page and its object go and the current number
    // steps down with the count.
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
    // Inserting at page 2 changes the count to 3 but not the current number, so only the count is
    // announced. Deleting page 3, the last, announces both: page 2 and count 2.
    EXPECT_EQ(pages, (std::vector<UINT>{2, 3, 2}));
    EXPECT_EQ(counts, (std::vector<UINT>{2, 3, 2}));
}

namespace {

// Five pages, each holding objects tagged with its own number (page 3 two of
// them), shown on page `current`.
struct FivePages : Fixture {
    // Objects go in before SetCurPage, which builds the list of the page shown. The history is
    // emptied last, so a test counts only the steps of its own command.
    explicit FivePages(UINT current = 2)
    {
        c().SetPageCount(5);
        for (UINT p = 1; p <= 5; ++p)
            Add(p, 0, LONG(p));
        Add(3, 1, 3);
        c().SetCurPage(current);
        c().History().Clear();
    }
    // The tag of the first object of each page in order, 0 for an empty page.
    std::vector<LONG> Order()
    {
        std::vector<LONG> tags;
        for (UINT p = 1; p <= c().GetPageCount(); ++p) {
            // Builds the list of page p without turning to it, so looking at the order changes
            // neither the current page nor what is announced.
            const std::vector<int> list = c().BuildPageList(p);
            tags.push_back(list.empty() ? 0 : c().GetObject(list.front())->GetRect().left);
        }
        return tags;
    }
    // Starts recording only when called, which keeps the setup's own changes out of the list.
    void Watch()
    {
        QObject::connect(&doc, &CKivelonDoc::bookChanged, [this](const CBookChange& ch) { changes.push_back(ch); });
    }
    std::vector<CBookChange> changes;
};

}  // namespace

TEST(PageCommands, MoveDuplicateAndDeletePagesAsOneStepEach)
{
    // The order holds the tag of each page's first object after the command. Tags start at 1, so 0
    // is free to mean an empty page, as when the whole book is deleted.
    struct Case {
        const char* name;
        UINT current;
        std::function<void(CPageCanvas&)> act;
        std::vector<LONG> order;
        UINT curAfter;
    };
    const QString move = QStringLiteral("ﾍﾟｰｼﾞの移動");
    // After a move the current number follows its page: with 4 moved to the front, page 2 becomes
    // 3. Duplicating shows the first copy instead: copies of 1 and 5 land on 2 and 7, and 2 is
    // shown. The order in which pages are named does not matter, since {4, 2} arrives as 2, 4, and
    // a target past the end, such as 9, means the end.
    const Case cases[] = {
        {"back one", 2, [](CPageCanvas& c) { c.MovePagesBy({2}, 1); }, {1, 3, 2, 4, 5}, 3},
        {"forward one", 2, [](CPageCanvas& c) { c.MovePagesBy({2}, -1); }, {2, 1, 3, 4, 5}, 1},
        {"the first cannot go forward", 1, [](CPageCanvas& c) { c.MovePagesBy({1}, -1); }, {1, 2, 3, 4, 5}, 1},
        {"a run goes forward whole", 3, [](CPageCanvas& c) { c.MovePagesBy({3, 4}, -1); }, {1, 3, 4, 2, 5}, 2},
        {"only those that can", 3, [](CPageCanvas& c) { c.MovePagesBy({1, 3}, -1); }, {1, 3, 2, 4, 5}, 2},
        {"onto the first", 2, [&](CPageCanvas& c) { c.MovePages({4}, 1, move); }, {4, 1, 2, 3, 5}, 3},
        {"to the end", 1, [&](CPageCanvas& c) { c.MovePages({1}, 5, move); }, {2, 3, 4, 5, 1}, 5},
        {"several to the front", 5, [&](CPageCanvas& c) { c.MovePages({4, 2}, 1, move); }, {2, 4, 1, 3, 5}, 5},
        {"several to the end", 3, [&](CPageCanvas& c) { c.MovePages({1, 3}, 9, move); }, {2, 4, 5, 1, 3}, 5},
        {"duplicated", 2, [](CPageCanvas& c) { c.DuplicatePages({2}); }, {1, 2, 2, 3, 4, 5}, 3},
        {"two duplicated", 4, [](CPageCanvas& c) { c.DuplicatePages({5, 1}); }, {1, 1, 2, 3, 4, 5, 5}, 2},
        {"two deleted", 2, [](CPageCanvas& c) { c.DeletePages({2, 4}); }, {1, 3, 5}, 2},
        {"the current and the last deleted", 5, [](CPageCanvas& c) { c.DeletePages({4, 5}); }, {1, 2, 3}, 3},
        {"all deleted", 3, [](CPageCanvas& c) { c.DeletePages({1, 2, 3, 4, 5}); }, {0}, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Built anew for each row, since the expected orders all start from 1, 2, 3, 4, 5.
        FivePages f(k.current);
        const std::vector<LONG> before = f.Order();
        const std::vector<UINT> pages = f.Pages();
        k.act(f.c());
        EXPECT_EQ(f.Order(), k.order);
        EXPECT_EQ(f.c().GetCurPage(), k.curAfter);
        EXPECT_EQ(f.c().GetPageCount(), UINT(k.order.size()));
        const bool changed = k.order != before;
        // A move that leaves the order as it was, such as the first page going forward, must not
        // leave an empty step to undo.
        ASSERT_EQ(f.c().History().Count(), changed ? 1 : 0);
        if (!changed)
            continue;
        EXPECT_TRUE(f.doc.IsModified());
        // Undo puts every object back on its page and the current page back.
        f.c().Undo();
        EXPECT_EQ(f.Order(), before);
        // The order shows only the first object of a page. This also catches the second object of
        // page 3 if it were put back on the wrong page.
        EXPECT_EQ(f.Pages(), pages);
        EXPECT_EQ(f.c().GetCurPage(), k.current);
        EXPECT_EQ(f.c().GetPageCount(), 5u);
        f.c().Redo();
        EXPECT_EQ(f.Order(), k.order);
        EXPECT_EQ(f.c().GetCurPage(), k.curAfter);
    }
}

TEST(PageCommands, ACopiedPageSharesItsBitmapsAndGivesItsItemsTheirOwn)
{
    FivePages f(2);
    // Page 2 already has an object at position 0, so the picture and the embedded object take 1
    // and 2, and their copies are looked up at the same positions.
    CPageObject* picture = f.Add(2, 1, 50);
    picture->SetTypeAndRect(OBJTYPE_BITMAP, RECT{50, 50, 60, 60});
    auto block = std::make_shared<CDibBlock>(std::vector<std::uint8_t>(64, 7));
    picture->SetDib(block, 64);
    CPageObject* embedded = f.Add(2, 2, 80);
    embedded->SetTypeAndRect(OBJTYPE_OLE, RECT{80, 80, 90, 90});
    CKivelonCntrItem* item = f.doc.AddItem();
    item->SetItemNumber(f.doc.GetNewItemNumber());
    CStorageNode storage;
    storage.isStorage = true;
    storage.children.push_back(CStorageNode{"Ole10Native", false, {1, 2, 3}, {}, {}});
    item->SetStorage(storage);
    embedded->SetItem(item);
    f.c().RebuildPageList();
    f.c().DuplicatePages({2});
    ASSERT_EQ(f.c().GetCurPage(), 3u);
    ASSERT_EQ(f.c().GetPageListCount(), 3);
    const CPageObject& copy = *f.c().PageListObject(1);
    // Compares the pointers held, so the copy must share the very same block and not hold equal
    // bytes of its own.
    EXPECT_EQ(copy.GetDibBlock(), block);
    const CKivelonCntrItem* copied = f.c().PageListObject(2)->GetItem();
    ASSERT_TRUE(copied);
    // An embedded item can be changed on its own, so the copy needs another item, another number
    // and its own storage. The contents are equal, but the addresses differ.
    EXPECT_NE(copied, item);
    EXPECT_NE(copied->GetItemNumber(), item->GetItemNumber());
    EXPECT_EQ(copied->Storage(), item->Storage());
    EXPECT_NE(&copied->Storage(), &item->Storage());
}

TEST(PageCommands, TheChangeNamesThePagesItTouchedAndWhereEachPageCameFrom)
{
    FivePages f(2);
    f.Watch();
    // Looks up the newest change at each call, so it can be used again after every command. Watch
    // must have been called and at least one change recorded.
    auto last = [&f]() -> const CBookChange& { return f.changes.back(); };
    const std::vector<UINT> none;

    // An object changed: its page, no page moved.
    f.c().SelectObject(f.c().PageListObject(0), true);
    EXPECT_EQ(last().touchedPages, std::vector<UINT>{2});
    EXPECT_TRUE(last().pageOrigin.empty());
    f.c().DeleteSelected();
    EXPECT_EQ(last().touchedPages, std::vector<UINT>{2});
    f.c().Undo();
    EXPECT_EQ(last().touchedPages, std::vector<UINT>{2});

    // Pages moved: only where each came from; their pictures stay good.
    f.c().MovePages({4}, 1, QString());
    EXPECT_EQ(last().touchedPages, none);
    // Entry p is the number page p had before, and entry 0 is unused because pages start at 1.
    // With page 4 moved to the front, page 1 came from 4 and page 2 from 1.
    EXPECT_EQ(last().pageOrigin, (std::vector<UINT>{0, 4, 1, 2, 3, 5}));
    f.c().Undo();
    // Undo tells the reverse way: page 4 came from 1, and pages 1 to 3 came from 2 to 4.
    EXPECT_EQ(last().pageOrigin, (std::vector<UINT>{0, 2, 3, 4, 1, 5}));
    f.c().Redo();
    EXPECT_EQ(last().pageOrigin, (std::vector<UINT>{0, 4, 1, 2, 3, 5}));
    // Returns to the starting order, so that the next origins count from pages 1 to 5 again.
    f.c().Undo();

    // A copy is a new page; an inserted page too, a deleted one leaves its place.
    f.c().DuplicatePages({2});
    EXPECT_EQ(last().touchedPages, std::vector<UINT>{3});
    // A 0 after the first entry marks a page that did not exist before. The copy is page 3, and
    // the old pages 3 to 5 follow it as 4 to 6.
    EXPECT_EQ(last().pageOrigin, (std::vector<UINT>{0, 1, 2, 0, 3, 4, 5}));
    f.c().Undo();
    EXPECT_EQ(last().touchedPages, none);
    // Undoing the copy drops page 3 of six, so 3 is the number left out.
    EXPECT_EQ(last().pageOrigin, (std::vector<UINT>{0, 1, 2, 4, 5, 6}));
    f.c().InsertPage();
    EXPECT_EQ(last().pageOrigin, (std::vector<UINT>{0, 1, 0, 2, 3, 4, 5}));
    f.c().Undo();
    // Turning the page is itself a change told, but the deletion that follows is the newest one
    // when last() is read.
    f.c().SetCurPage(3);
    f.c().DeletePage();
    EXPECT_EQ(last().touchedPages, none);
    EXPECT_EQ(last().pageOrigin, (std::vector<UINT>{0, 1, 2, 4, 5}));
    f.c().Undo();
    // Undoing the deletion brings page 3 back as a page without origin, yet it is not named as
    // touched. Whoever keeps pictures of pages must therefore take a 0 here as a page to draw
    // anew.
    EXPECT_EQ(last().pageOrigin, (std::vector<UINT>{0, 1, 2, 0, 3, 4}));
    EXPECT_EQ(last().touchedPages, none);

    // Turning the page touches none.
    f.c().SetCurPage(4);
    // Tells that the page shown is another one, while the empty lists say that no page's contents
    // or place changed.
    EXPECT_TRUE(last().pagesChanged);
    EXPECT_EQ(last().touchedPages, none);
    EXPECT_TRUE(last().pageOrigin.empty());
}
