/*
 * Checks the line commands through the command router of a started application: when they are
 * enabled, which are checked, and what they change. Executing a command sets the canvas's values
 * for the next drawing, and the router's update then shows them as check marks. Objects already on
 * the page must stay as they are.
 */
#include <gtest/gtest.h>

#include <QMainWindow>

#include "app/kivelon_app.h"
#include "document/page_canvas.h"
#include "res/resource.h"
#include "support/test_env.h"
#include "view/kivelon_view.h"

namespace {

// Enabled() and Checked() return ids in this order, so expected lists must name the shape first,
// then the width, then the style.
constexpr int kLineCommands[] = {ID_LINE_STRAIGHT,       ID_LINE_RECT,     ID_LINE_ELLIPSE, ID_LINE_RECT_FILLED,
                                 ID_LINE_ELLIPSE_FILLED, ID_LINE_FREEHAND, ID_LINE_WIDTH1,  ID_LINE_WIDTH2,
                                 ID_LINE_WIDTH3,         ID_LINE_WIDTH4,   ID_LINE_SOLID,   ID_LINE_DASHED};

struct AppFixture {
    AppFixture()
    {
        ResetProfile();
        // Set before InitInstance, so that startup already runs with dialogs turned off; the
        // profile is likewise reset first.
        app.m_bShowDialogs = false;
        app.InitInstance({"--no-splash"});
    }
    CPageCanvas& canvas() { return *app.GetDocument()->GetCanvas(); }
    CCommandRouter& router() { return *app.GetRouter(); }
    // The enabled and checked commands among the line commands.
    std::vector<int> Enabled()
    {
        std::vector<int> ids;
        for (int id : kLineCommands)
            if (router().IsEnabled(id))
                ids.push_back(id);
        return ids;
    }
    std::vector<int> Checked()
    {
        std::vector<int> ids;
        for (int id : kLineCommands) {
            // A new object for each id keeps the check mark of one command from carrying over to
            // the next.
            CCmdUI ui(id);
            router().Update(&ui);
            if (ui.m_nCheck)
                ids.push_back(id);
        }
        return ids;
    }
    CKivelonApp app;
};

}  // namespace

TEST(LineCommands, AreGreyUnlessTheLineToolIsActive)
{
    AppFixture f;
    ASSERT_EQ(f.canvas().GetTool(), ID_TOOL_CURSOR);
    EXPECT_EQ(f.Enabled(), std::vector<int>{});
    EXPECT_EQ(f.Checked(), std::vector<int>{});

    f.router().Execute(ID_TOOL_LINE);
    EXPECT_EQ(f.Enabled(), std::vector<int>(std::begin(kLineCommands), std::end(kLineCommands)));
    EXPECT_EQ(f.Checked(), (std::vector<int>{ID_LINE_STRAIGHT, ID_LINE_WIDTH1, ID_LINE_SOLID}));

    f.router().Execute(ID_TOOL_TEXT);
    EXPECT_EQ(f.Enabled(), std::vector<int>{});
}

TEST(LineCommands, SetTheValuesOfTheNextDrawingOnly)
{
    AppFixture f;
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_LINE, RECT{10, 10, 200, 100});
    obj->SetLine(ID_LINE_RECT, ID_LINE_WIDTH1, ID_LINE_SOLID);
    obj->SetPage(1);
    obj->SetSelected(TRUE);
    // The canvas takes ownership; the plain pointer is kept to read the object again at the end.
    CPageObject* rect = f.canvas().AddObject(std::move(obj));
    f.canvas().RebuildPageList();
    f.router().Execute(ID_TOOL_LINE);

    for (int id : {ID_LINE_ELLIPSE_FILLED, ID_LINE_WIDTH3, ID_LINE_DASHED})
        EXPECT_TRUE(f.router().Execute(id));
    EXPECT_EQ(f.canvas().GetDrawShape(), ID_LINE_ELLIPSE_FILLED);
    EXPECT_EQ(f.canvas().GetDrawWidth(), ID_LINE_WIDTH3);
    EXPECT_EQ(f.canvas().GetDrawStyle(), ID_LINE_DASHED);
    EXPECT_EQ(f.Checked(), (std::vector<int>{ID_LINE_ELLIPSE_FILLED, ID_LINE_WIDTH3, ID_LINE_DASHED}));
    // The freehand curve is chosen the same way, though no menu item issues it.
    f.router().Execute(ID_LINE_FREEHAND);
    EXPECT_EQ(f.Checked(), (std::vector<int>{ID_LINE_FREEHAND, ID_LINE_WIDTH3, ID_LINE_DASHED}));

    // The rectangle was selected while the commands ran, so unchanged values here show that they
    // do not act on the selection. The document must not count as modified either.
    int shape = 0, width = 0, style = 0;
    rect->GetLine(&shape, &width, &style);
    EXPECT_EQ(shape, ID_LINE_RECT);
    EXPECT_EQ(width, ID_LINE_WIDTH1);
    EXPECT_EQ(style, ID_LINE_SOLID);
    EXPECT_FALSE(f.app.GetDocument()->IsModified());
}
