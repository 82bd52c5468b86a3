// The page sorter through the real window: its pictures, drawn again only for
// the pages a change touched; clicks, keys and drags that choose, go to, move
// and delete pages, each one step; and its dock, kept with the bar layout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMouseEvent>

#include "app/kivelon_app.h"
#include "app/main_frame.h"
#include "document/document_edit.h"
#include "document/page_canvas.h"
#include "editor_window.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "sorter_mouse.h"
#include "support/test_env.h"
#include "view/page_sorter.h"

namespace {

struct Editor : EditorWindow {
    explicit Editor(UINT pages = 5) : EditorWindow(QSize(900, 1000))
    {
        // Page k holds a rectangle k * 40 units wide: its tag.
        for (UINT p = 1; p <= pages; ++p) {
            auto obj = std::make_unique<CPageObject>();
            obj->SetTypeAndRect(OBJTYPE_LINE, RECT{100, 100, LONG(100 + 40 * p), 400});
            obj->SetLine(ID_LINE_RECT_FILLED, ID_LINE_WIDTH1, ID_LINE_SOLID);
            obj->SetPage(p);
            canvas().AddObject(std::move(obj));
        }
        canvas().SetPageCount(pages);
        canvas().SetCurPage(1);
        canvas().History().Clear();
        app.GetRouter()->Execute(ID_VIEW_PAGE_SORTER);
        QApplication::processEvents();
    }
    CPageSorter* sorter() { return static_cast<CPageSorter*>(frame()->PageSorterDock()->widget()); }
    // The tag of each page in order.
    std::vector<LONG> Order()
    {
        std::vector<LONG> tags;
        for (UINT p = 1; p <= canvas().GetPageCount(); ++p) {
            const std::vector<int> list = canvas().BuildPageList(p);
            tags.push_back(list.empty() ? 0 : (canvas().GetObject(list.front())->GetRect().right - 100) / 40);
        }
        return tags;
    }
    QPoint Centre(UINT page) { return sorter()->CellRect(page).center(); }
    void Click(UINT page, Qt::KeyboardModifiers mods = {}) { SorterClick(sorter(), page, mods); }
    void Drag(QPoint from, QPoint to) { SorterDrag(sorter(), from, to); }
    void Key(int key, Qt::KeyboardModifiers mods = {}) { SorterKey(sorter(), key, mods); }
    // Each page's picture, told apart by Qt's key for its pixels.
    std::vector<qint64> Pictures()
    {
        sorter()->WaitForPictures();
        std::vector<qint64> keys;
        for (UINT p = 1; p <= canvas().GetPageCount(); ++p) {
            EXPECT_TRUE(sorter()->IsPictureFresh(p)) << p;
            keys.push_back(sorter()->Picture(p).cacheKey());
        }
        return keys;
    }
};

}  // namespace

TEST(Sorter, HiddenAtFirstThenShownByItsCommandAndKeptWithTheBarLayout)
{
    ResetProfile();
    {
        CKivelonApp app;
        app.m_bShowDialogs = false;
        ASSERT_TRUE(app.InitInstance({"--no-splash"}));
        auto* frame = static_cast<CMainFrame*>(app.GetMainWnd());
        frame->show();
        QDockWidget* dock = frame->PageSorterDock();
        ASSERT_TRUE(dock);
        EXPECT_TRUE(dock->isHidden());
        frame->UpdateCommandUI();
        EXPECT_FALSE(frame->CommandAction(ID_VIEW_PAGE_SORTER)->isChecked());
        app.GetRouter()->Execute(ID_VIEW_PAGE_SORTER);
        frame->UpdateCommandUI();
        EXPECT_FALSE(dock->isHidden());
        EXPECT_TRUE(frame->CommandAction(ID_VIEW_PAGE_SORTER)->isChecked());
        EXPECT_EQ(frame->dockWidgetArea(dock), Qt::LeftDockWidgetArea);
        frame->addDockWidget(Qt::RightDockWidgetArea, dock);
        frame->SaveBarState();
    }
    CKivelonApp app;
    app.m_bShowDialogs = false;
    ASSERT_TRUE(app.InitInstance({"--no-splash"}));
    auto* frame = static_cast<CMainFrame*>(app.GetMainWnd());
    frame->show();
    EXPECT_FALSE(frame->PageSorterDock()->isHidden());
    EXPECT_EQ(frame->dockWidgetArea(frame->PageSorterDock()), Qt::RightDockWidgetArea);
}

TEST(Sorter, PicturesAreDrawnAgainOnlyForThePagesAChangeTouched)
{
    Editor e;
    std::vector<qint64> before = e.Pictures();
    EXPECT_EQ(e.sorter()->DrawnCount(), 5u);
    ASSERT_FALSE(e.sorter()->Picture(1).isNull());

    // An object of page 2 changes: only page 2 is drawn again.
    e.canvas().SetCurPage(2);
    {
        CDocumentEdit edit(e.canvas(), QStringLiteral("移動"));
        e.canvas().Book().Change(e.canvas().PageListObject(0))->SetRect(RECT{10, 10, 180, 400});
        edit.Commit();
    }
    EXPECT_FALSE(e.sorter()->IsPictureFresh(2));
    std::vector<qint64> after = e.Pictures();
    EXPECT_EQ(e.sorter()->DrawnCount(), 6u);
    EXPECT_NE(after[1], before[1]);
    after[1] = before[1];
    EXPECT_EQ(after, before);
    before = e.Pictures();

    // Moved pages keep their pictures; Undo and Redo draw nothing either.
    e.canvas().MovePages({4}, 1, QStringLiteral("ﾍﾟｰｼﾞの移動"));
    EXPECT_EQ(e.Pictures(), (std::vector<qint64>{before[3], before[0], before[1], before[2], before[4]}));
    e.canvas().Undo();
    EXPECT_EQ(e.Pictures(), before);
    e.canvas().Redo();
    e.canvas().Undo();
    EXPECT_EQ(e.sorter()->DrawnCount(), 6u);

    // A copy is one new picture; a deleted page draws none; turning pages neither.
    e.canvas().DuplicatePages({3});
    std::vector<qint64> copied = e.Pictures();
    EXPECT_EQ(e.sorter()->DrawnCount(), 7u);
    EXPECT_EQ(copied.size(), 6u);
    e.canvas().DeletePages({1});
    e.canvas().SetCurPage(4);
    e.Pictures();
    EXPECT_EQ(e.sorter()->DrawnCount(), 7u);

    // An option that changes how every page prints draws every picture again.
    e.canvas().ToggleRuby();
    EXPECT_FALSE(e.sorter()->IsPictureFresh(1));
    e.Pictures();
    EXPECT_EQ(e.sorter()->DrawnCount(), 12u);
}

TEST(Sorter, ClicksAndKeysChooseAndGoToPages)
{
    Editor e;
    e.sorter()->WaitForPictures();
    e.Click(2);
    EXPECT_EQ(e.canvas().GetCurPage(), 2u);
    EXPECT_EQ(e.sorter()->SelectedPages(), std::vector<UINT>{2});
    // Ctrl and Shift choose several without turning the page.
    e.Click(4, Qt::ControlModifier);
    EXPECT_EQ(e.sorter()->SelectedPages(), (std::vector<UINT>{2, 4}));
    e.Click(5, Qt::ShiftModifier);
    EXPECT_EQ(e.sorter()->SelectedPages(), (std::vector<UINT>{4, 5}));
    EXPECT_EQ(e.canvas().GetCurPage(), 2u);
    // The arrows move the mark, Enter goes there.
    e.Key(Qt::Key_Up);
    EXPECT_EQ(e.sorter()->MarkedPage(), 4u);
    EXPECT_EQ(e.sorter()->SelectedPages(), std::vector<UINT>{4});
    e.Key(Qt::Key_Return);
    EXPECT_EQ(e.canvas().GetCurPage(), 4u);
    // The page turned elsewhere: the sorter follows.
    e.canvas().SetCurPage(1);
    EXPECT_EQ(e.sorter()->SelectedPages(), std::vector<UINT>{1});
    EXPECT_EQ(e.sorter()->MarkedPage(), 1u);
}

TEST(Sorter, DragsMovePagesAndDeleteDeletesThemOneStepEach)
{
    Editor e;
    e.sorter()->WaitForPictures();
    // Page 4 onto page 1: 4, 1, 2, 3, 5, and the current page follows it.
    e.Click(4);
    e.Drag(e.Centre(4), e.Centre(1));
    EXPECT_EQ(e.Order(), (std::vector<LONG>{4, 1, 2, 3, 5}));
    EXPECT_EQ(e.canvas().GetCurPage(), 1u);
    EXPECT_EQ(e.canvas().History().Count(), 1);
    EXPECT_EQ(e.canvas().History().UndoText(), QStringLiteral("ﾍﾟｰｼﾞの移動"));
    e.canvas().Undo();
    EXPECT_EQ(e.Order(), (std::vector<LONG>{1, 2, 3, 4, 5}));

    // Pages 1 and 2 onto page 4: they take its place, the pages between move up.
    e.Click(1);
    e.Click(2, Qt::ControlModifier);
    e.Drag(e.Centre(2), e.Centre(4));
    EXPECT_EQ(e.Order(), (std::vector<LONG>{3, 4, 1, 2, 5}));
    EXPECT_EQ(e.sorter()->SelectedPages(), (std::vector<UINT>{3, 4}));
    e.canvas().Undo();
    // Past the last picture: to the end.
    e.Click(1);
    e.Click(3, Qt::ControlModifier);
    const QRect last = e.sorter()->CellRect(5);
    e.Drag(e.Centre(3), QPoint(last.center().x(), last.bottom() + 20));
    EXPECT_EQ(e.Order(), (std::vector<LONG>{2, 4, 5, 1, 3}));
    e.canvas().Undo();
    e.canvas().Redo();
    EXPECT_EQ(e.Order(), (std::vector<LONG>{2, 4, 5, 1, 3}));

    // Delete deletes the chosen pages, not the page's objects; the window's accelerator waits.
    e.Click(1);
    e.Click(2, Qt::ShiftModifier);
    QKeyEvent overriding(QEvent::ShortcutOverride, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(e.sorter(), &overriding);
    EXPECT_TRUE(overriding.isAccepted());
    e.Key(Qt::Key_Delete);
    EXPECT_EQ(e.Order(), (std::vector<LONG>{5, 1, 3}));
    EXPECT_EQ(e.canvas().History().UndoText(), QStringLiteral("ページ削除"));
    e.canvas().Undo();
    EXPECT_EQ(e.Order(), (std::vector<LONG>{2, 4, 5, 1, 3}));
}

TEST(Sorter, TheContextMenuAddsCopiesDeletesAndMovesTheChosenPages)
{
    Editor e;
    e.Click(2);
    e.Click(3, Qt::ControlModifier);
    e.sorter()->MoveSelectedBy(-1);
    EXPECT_EQ(e.Order(), (std::vector<LONG>{2, 3, 1, 4, 5}));
    e.sorter()->MoveSelectedBy(1);
    EXPECT_EQ(e.Order(), (std::vector<LONG>{1, 2, 3, 4, 5}));
    e.sorter()->DuplicateSelected();
    EXPECT_EQ(e.Order(), (std::vector<LONG>{1, 2, 2, 3, 3, 4, 5}));
    EXPECT_EQ(e.canvas().GetCurPage(), 3u);
    e.canvas().Undo();
    e.Click(4);
    e.sorter()->AddPage();
    EXPECT_EQ(e.Order(), (std::vector<LONG>{1, 2, 3, 0, 4, 5}));
    EXPECT_EQ(e.canvas().GetCurPage(), 4u);
    e.sorter()->DeleteSelected();
    EXPECT_EQ(e.Order(), (std::vector<LONG>{1, 2, 3, 4, 5}));
    EXPECT_EQ(e.canvas().History().Count(), 4);
}
