/*
 * Checks the help guide at three levels: its text and links, the help window alone, and the help
 * commands of a real main frame. The first tests read the guide's HTML and compare it with the
 * menu, tool bar and accelerator tables, so a command added there without a place in the guide
 * fails here. The frame tests share a fixture that routes commands to a fake view, which records
 * what runs; that record shows that asking for help on a command does not carry it out. The pages
 * wanted are taken from the guide's own lookup where possible, and file names appear only where a
 * test needs a certain page.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <set>

#include "app/context_help.h"
#include "app/frame_help.h"
#include "app/help_guide.h"
#include "app/help_window.h"
#include "app/main_frame.h"
#include "res/command_table.h"
#include "res/menu_table.h"
#include "res/resource.h"
#include "res/tool_bar_table.h"
#include "support/test_env.h"

namespace {

const CHelpGuide& Guide()
{
    return CHelpGuide::Instance();
}

// Gives a page's address without a fragment, the form in which search hits name their pages, so
// the two can be compared directly.
QUrl Page(const char* name)
{
    return QUrl(QStringLiteral("qrc:/help/") + QLatin1String(name));
}

// Walks the menu tree depth first. A popup adds only what lies below it, never an id of its own,
// and separators add nothing. The set absorbs a command that several menus share.
void CollectMenuCommands(std::span<const MenuItem> items, std::set<int>* out)
{
    for (const MenuItem& item : items) {
        if (item.IsPopup())
            CollectMenuCommands(item.children, out);
        else if (!item.IsSeparator())
            out->insert(item.command);
    }
}

// Every command that a menu, a bar or a key of the program can send.
std::set<int> CommandsOfTheInterface()
{
    std::set<int> ids;
    for (int menu : {IDR_MAINFRAME, IDR_POPUP_MENU, IDR_CNTR_INPLACE, IDR_BMPLIST_MENU, IDR_CLOSE_MENU})
        CollectMenuCommands(MenuResource(menu), &ids);
    for (const ToolBarResource& bar : ToolBarResources()) {
        ids.insert(bar.controlId);  // the bar's own show/hide command
        for (int id : bar.buttons)
            if (id != ID_SEPARATOR)
                ids.insert(id);
    }
    for (int table : {IDR_MAINFRAME, IDR_CNTR_INPLACE})
        for (const Accelerator& acc : AcceleratorTable(table))
            ids.insert(acc.command);
    // Added by hand, since the tool bar loop above covers only the bars in its table. If a menu
    // has already supplied the id, the set keeps one copy.
    ids.insert(ID_VIEW_STATUS_BAR);
    return ids;
}

TEST(HelpGuideTest, EveryCommandOfMenusBarsAndKeysHasExactlyOnePlace)
{
    // Captures the number out of name="cmd-N". The name has to be the first attribute after the
    // tag, so keep that order when writing an anchor in the guide.
    static const QRegularExpression anchor(QStringLiteral("<a\\s+name=\"cmd-(\\d+)\""));
    QHash<int, int> anchors;
    // Counts over all pages together, so an id anchored once on each of two pages gives 2 and
    // fails just like two anchors on one page.
    for (const QUrl& page : Guide().Pages())
        for (auto it = anchor.globalMatch(Guide().Html(page)); it.hasNext();)
            ++anchors[it.next().captured(1).toInt()];
    // First direction: each anchor must belong to a known command. The loop after this one goes
    // the other way, from the commands to their anchors.
    for (auto it = anchors.cbegin(); it != anchors.cend(); ++it) {
        EXPECT_TRUE(FindCommand(it.key())) << "anchor of no command: " << it.key();
        EXPECT_EQ(it.value(), 1) << "anchored more than once: " << it.key();
    }

    for (int id : CommandsOfTheInterface()) {
        if (!FindCommand(id))
            continue;  // the one-item menu's IDOK
        SCOPED_TRACE(CommandName(id).toStdString());
        const QUrl place = Guide().CommandPlace(id);
        // Stops here for an empty place, because the two checks below read its fragment and its
        // page.
        ASSERT_FALSE(place.isEmpty());
        EXPECT_EQ(place.fragment(), CHelpGuide::CommandAnchor(id));
        EXPECT_TRUE(Guide().Html(place).contains(QStringLiteral("name=\"%1\"").arg(place.fragment())));
    }
    // The recent files after the first share its place.
    EXPECT_EQ(Guide().CommandPlace(ID_FILE_MRU_FILE1 + 3), Guide().CommandPlace(ID_FILE_MRU_FILE1));
    // An id without a place gives an empty URL rather than a guess; for the same id the help
    // window falls back to the contents.
    EXPECT_TRUE(Guide().CommandPlace(12345).isEmpty());
}

// Every link leads to a page of the guide and an anchor on it, every picture
// loads, and the contents name every page.
TEST(HelpGuideTest, LinksPicturesAndContentsResolve)
{
    // Capture 1 is the tag, 2 the attribute and 3 its value. The part before the attribute cannot
    // cross a closing bracket, so a match stays inside one tag.
    static const QRegularExpression link(QStringLiteral("<(a|img)\\s[^>]*(href|src)=\"([^\"]*)\""));
    // A target without a fragment means the top of its page and needs no anchor.
    auto hasAnchor = [](const QUrl& target) {
        return target.fragment().isEmpty() ||
               Guide().Html(target).contains(QStringLiteral("name=\"%1\"").arg(target.fragment()));
    };
    // Without this lower bound an empty guide would pass, as the loops below would have nothing to
    // check.
    ASSERT_GE(Guide().Pages().size(), 10u);
    for (const QUrl& page : Guide().Pages()) {
        SCOPED_TRACE(page.toString().toStdString());
        EXPECT_FALSE(Guide().Title(page).isEmpty());
        for (auto it = link.globalMatch(Guide().Html(page)); it.hasNext();) {
            const auto m = it.next();
            // Links are relative to the page they stand on: "text.html" becomes
            // qrc:/help/text.html, and a bare "#x" stays on the current page.
            const QUrl target = page.resolved(QUrl(m.captured(3)));
            SCOPED_TRACE(m.captured(3).toStdString());
            ASSERT_EQ(target.scheme(), "qrc");
            if (m.captured(1) == "img") {
                // QImage wants a resource path and not a URL, so qrc:/help/a.png is loaded as
                // :/help/a.png.
                EXPECT_FALSE(QImage(QLatin1Char(':') + target.path()).isNull());
            } else {
                EXPECT_FALSE(Guide().Html(target).isEmpty());
                EXPECT_TRUE(hasAnchor(target));
            }
        }
    }

    QSet<QUrl> listed;
    // A lambda cannot name itself, so it receives itself as the first argument in order to descend
    // into the children at any depth.
    auto walk = [&](auto&& self, const std::vector<HelpTopic>& topics) -> void {
        for (const HelpTopic& t : topics) {
            SCOPED_TRACE(t.url.toString().toStdString());
            EXPECT_FALSE(t.title.isEmpty());
            EXPECT_FALSE(Guide().Html(t.url).isEmpty());
            EXPECT_TRUE(hasAnchor(t.url));
            // The fragment is dropped so that a topic pointing into the middle of a page also
            // counts as listing that page, whose own address has none.
            listed.insert(t.url.adjusted(QUrl::RemoveFragment));
            self(self, t.children);
        }
    };
    walk(walk, Guide().Contents());
    for (const QUrl& page : Guide().Pages())
        EXPECT_TRUE(listed.contains(page)) << page.toString().toStdString() << " is missing from the contents";
    EXPECT_EQ(Guide().Contents().front().url, CHelpGuide::ContentsPage());
}

TEST(HelpGuideTest, SearchIgnoresWidthCaseAndSpacesAndNeedsEveryWord)
{
    struct Case {
        const char* query;
        const char* page;  // expected among the hits; nullptr for no hits at all
    };
    const Case cases[] = {
        {"ファイル", "book.html"},  // the menus write ﾌｧｲﾙ
        {"ﾂｰﾙﾊﾞｰ", "window.html"},  // the guide writes ツール バー
        {"midi", "music.html"},
        {"ＭＩＤＩ", "music.html"},
        {"  グリッド   印刷 ", "print.html"},
        {"グリッド ぴよぴよ", nullptr},  // one word found nowhere
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const std::vector<HelpHit> hits = Guide().Search(QString::fromUtf8(c.query));
        if (!c.page) {
            // A query of nothing but spaces counts as empty and finds nothing, instead of matching
            // every page.
            EXPECT_TRUE(hits.empty());
            continue;
        }
        auto found = std::find_if(hits.begin(), hits.end(), [&](const HelpHit& h) { return h.page == Page(c.page); });
        ASSERT_NE(found, hits.end());
        EXPECT_GT(found->count, 0);
        EXPECT_EQ(found->title, Guide().Title(Page(c.page)));
        // The hits come with the highest count first; equal counts may stand in either order.
        for (std::size_t i = 1; i < hits.size(); ++i)
            EXPECT_GE(hits[i - 1].count, hits[i].count);
    }
}

TEST(HelpGuideTest, MatchesCoverTheTextAsWrittenAndKeepVoicedLettersWhole)
{
    struct Case {
        const char* text;
        const char* query;
        // Start and length in UTF-16 units of the text as written, not of its folded form:
        // half-width ﾊﾞｯｸ covers 4 units though the query バック has 3, and the emoji takes 2 units,
        // so with the space the word after it starts at 3.
        std::vector<TextRange> ranges;
    };
    const Case cases[] = {
        {"ﾌｧｲﾙを開く ファイル", "ファイル", {{0, 4}, {8, 4}}},
        {"ﾊﾞｯｸﾐｭｰｼﾞｯｸ", "バック", {{0, 4}}},
        {"ﾂｰﾙ ﾊﾞｰ", "ツールバー", {{0, 7}}},
        {"ガイド", "カ", {}},  // not half of a voiced letter
        {"ﾊﾞｰ", "ﾊ", {}},
        {"Page PAGE", "page", {{0, 4}, {5, 4}}},
        {"😀 絵本", "絵本", {{3, 2}}},  // after a character outside the BMP
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CHelpGuide::FindMatches(QString::fromUtf8(c.text), QString::fromUtf8(c.query)), c.ranges);
    }
}

// Stands for the view: pages, copy and the text tool; cut stays disabled.
class FakeView : public CCmdTarget {
public:
    FakeView()
    {
        for (int id : {ID_PAGE_NEXT, ID_EDIT_COPY, ID_TOOL_CURSOR, ID_TOOL_TEXT})
            OnCommand(id, [this](int cmd) { executed.push_back(cmd); });
        // Makes the text tool the checked one. The context help test expects a click on the page
        // to open the place of this tool.
        OnUpdate(ID_TOOL_TEXT, [](CCmdUI* ui) { ui->SetCheck(1); });
    }
    // Ids in the order they ran. It stays empty as long as the clicks and keys are taken for help.
    std::vector<int> executed;
};

class HelpFrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        ResetProfile();
        frame = std::make_unique<CMainFrame>(&router);
        // The view stands before the frame in the list of targets. Both are set before the frame
        // is shown and its command states are first refreshed.
        router.SetTargets({&view, frame.get()});
        frame->setCentralWidget(new QWidget);
        frame->resize(900, 700);
        frame->show();
        frame->activateWindow();
        // Key clicks reach shortcuts only in the active window, so a test must not start before
        // the window system has activated it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        frame->UpdateCommandUI();
    }
    void TearDown() override
    {
        // Override cursors form a stack that belongs to the whole application. A test that stopped
        // in help mode would leave one behind, and InHelpMode would then be true at the start of
        // the next test.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    }
    // Asks each bar for its widget of the command's action; a bar without that action gives null
    // and is passed over. The result is null if no bar has the button.
    QToolButton* Button(int id) const
    {
        for (QToolBar* bar : frame->findChildren<QToolBar*>())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(frame->CommandAction(id))))
                return b;
        return nullptr;
    }
    // Compares the whole title, the mnemonic in brackets included, and gives null if no menu
    // matches. Item does the same for the entries of one menu.
    QMenu* TopMenu(const QString& title) const
    {
        for (QAction* a : frame->menuBar()->actions())
            if (a->text() == title)
                return a->menu();
        return nullptr;
    }
    static QAction* Item(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    // Null until help is first opened, which the tests use to tell that no guide has appeared.
    CHelpWindow* Window() const { return frame->Help()->Window(); }
    // Reads the mode from outside, by the application's override cursor, so it also checks that
    // the user can see the mode.
    bool InHelpMode() const
    {
        return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WhatsThisCursor;
    }

    // Members are destroyed in reverse order: the frame goes first, while the router it was built
    // with and the view are still alive.
    CCommandRouter router;
    FakeView view;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(HelpFrameTest, F1AndTheHelpMenuOpenTheGuideAtItsContents)
{
    const std::vector<std::function<void()>> ways = {
        [&] { QTest::keyClick(frame->centralWidget(), Qt::Key_F1); },
        [&] { Item(TopMenu("ﾍﾙﾌﾟ(&H)"), "ﾄﾋﾟｯｸの検索(&H)")->trigger(); },
    };
    for (std::size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        // From the second way on the window exists already. It is moved to another page first, so
        // that finding the contents afterwards proves that the way led there.
        if (Window())
            Window()->Browser()->setSource(Page("keys.html"));
        EXPECT_TRUE(frame->CommandAction(ID_HELP_FINDER)->isEnabled());
        ways[i]();
        ASSERT_TRUE(Window());
        EXPECT_TRUE(Window()->isVisible());
        EXPECT_EQ(Window()->Browser()->source(), CHelpGuide::ContentsPage());
        ASSERT_TRUE(Window()->ContentsTree()->currentItem());
        EXPECT_EQ(Window()->ContentsTree()->currentItem()->text(0), Guide().Title(CHelpGuide::ContentsPage()));
    }
    // One guide window, which does not keep the program running on its own.
    EXPECT_EQ(QApplication::topLevelWidgets().count(Window()), 1);
    EXPECT_FALSE(Window()->testAttribute(Qt::WA_QuitOnClose));
}

// Shift+F1 or the button, then one click: the guide opens at the clicked
// command and the command itself does not run.
TEST_F(HelpFrameTest, ContextHelpOpensThePlaceOfWhatIsClicked)
{
    struct Case {
        const char* what;
        // Runs only after help mode has begun, so the popup of the menu case is opened and clicked
        // within the mode.
        std::function<void()> click;
        int expected;
    };
    QMenu* pages = TopMenu("ﾍﾟｰｼﾞ(&P)");
    const Case cases[] = {
        {"enabled button", [&] { QTest::mouseClick(Button(ID_PAGE_NEXT), Qt::LeftButton); }, ID_PAGE_NEXT},
        {"disabled button", [&] { QTest::mouseClick(Button(ID_EDIT_CUT), Qt::LeftButton); }, ID_EDIT_CUT},
        {"the page", [&] { QTest::mouseClick(frame->centralWidget(), Qt::LeftButton, {}, QPoint(50, 50)); },
         ID_TOOL_TEXT},
        {"a bar's handle",
         [&] {
             QToolBar* bar = frame->GetControlBar(ID_VIEW_DRAWTOOLBAR);
             // Three pixels from the left edge at half height lies on the handle and not on a
             // button, so the bar itself is what was clicked.
             QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(3, bar->height() / 2));
         },
         ID_VIEW_DRAWTOOLBAR},
        {"a menu item",
         [&] {
             pages->popup(frame->mapToGlobal(QPoint(100, 100)));
             ASSERT_TRUE(QTest::qWaitForWindowExposed(pages));
             QAction* next = Item(pages, "次ﾍﾟｰｼﾞ(&N)");
             QTest::mouseClick(pages, Qt::LeftButton, {}, pages->actionGeometry(next).center());
         },
         ID_PAGE_NEXT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        // The first case enters by Shift+F1 and the others by the button, which covers both
        // entrances. The address comparison works because c refers into the array.
        if (&c == &cases[0]) {
            QTest::keyClick(frame->centralWidget(), Qt::Key_F1, Qt::ShiftModifier);
        } else {
            ASSERT_TRUE(Button(ID_CONTEXT_HELP)->isEnabled());
            QTest::mouseClick(Button(ID_CONTEXT_HELP), Qt::LeftButton);
        }
        ASSERT_TRUE(InHelpMode());
        c.click();
        // One click ends the mode, whatever it hit, so each case has to enter it anew.
        EXPECT_FALSE(InHelpMode());
        EXPECT_FALSE(pages->isVisible());
        ASSERT_TRUE(Window());
        EXPECT_TRUE(Window()->isVisible());
        EXPECT_EQ(Window()->Browser()->source(), Guide().CommandPlace(c.expected));
    }
    EXPECT_TRUE(view.executed.empty());
}

TEST_F(HelpFrameTest, F1OnAHighlightedMenuItemOpensItsPlace)
{
    QMenu* pages = TopMenu("ﾍﾟｰｼﾞ(&P)");
    pages->popup(frame->mapToGlobal(QPoint(100, 100)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pages));
    // Highlights the entry without triggering it, as moving through the menu with the arrow keys
    // would.
    pages->setActiveAction(Item(pages, "次ﾍﾟｰｼﾞ(&N)"));
    QTest::keyClick(pages, Qt::Key_F1);
    EXPECT_FALSE(pages->isVisible());
    ASSERT_TRUE(Window());
    EXPECT_EQ(Window()->Browser()->source(), Guide().CommandPlace(ID_PAGE_NEXT));
    EXPECT_TRUE(view.executed.empty());
}

TEST_F(HelpFrameTest, EscapeOrARightClickLeavesContextHelpAndTheNextClickWorks)
{
    const std::vector<std::function<void()>> leave = {
        [&] { QTest::keyClick(frame->centralWidget(), Qt::Key_Escape); },
        [&] { QTest::mouseClick(Button(ID_EDIT_COPY), Qt::RightButton); },
    };
    for (std::size_t i = 0; i < leave.size(); ++i) {
        SCOPED_TRACE(i);
        view.executed.clear();
        QTest::keyClick(frame->centralWidget(), Qt::Key_F1, Qt::ShiftModifier);
        ASSERT_TRUE(InHelpMode());
        leave[i]();
        EXPECT_FALSE(InHelpMode());
        QTest::mouseClick(Button(ID_PAGE_NEXT), Qt::LeftButton);
        // Exactly one entry: the gesture that left the mode ran nothing, and the click after it
        // reached its button as usual.
        EXPECT_EQ(view.executed, std::vector<int>{ID_PAGE_NEXT});
    }
    EXPECT_FALSE(Window());
}

TEST(HelpWindowTest, SearchListsPagesAndMarksTheWordsOnTheChosenOne)
{
    CHelpWindow window(Guide());
    window.ShowContents();
    // Setting the text is enough to search; the results are expected at once, without a key press.
    window.SearchBox()->setText(QStringLiteral("ツールバー"));
    ASSERT_GT(window.SearchResults()->count(), 0);
    const std::vector<HelpHit> hits = Guide().Search(QStringLiteral("ツールバー"));
    ASSERT_EQ(std::size_t(window.SearchResults()->count()), hits.size());

    QTest::keyClick(window.SearchBox(), Qt::Key_Return);  // the first result
    EXPECT_EQ(window.Browser()->source(), hits.front().page);
    const QList<QTextEdit::ExtraSelection> marks = window.Browser()->extraSelections();
    // The search count and the marks on the page must agree, so both have to find matches by the
    // same rules.
    ASSERT_EQ(marks.size(), hits.front().count);
    for (const QTextEdit::ExtraSelection& mark : marks) {
        // A mark covers the text as the page writes it, perhaps half-width or with a space inside.
        // Compatibility normalization and removing the spaces bring ﾂｰﾙ ﾊﾞｰ to the form of the
        // query.
        QString shown = mark.cursor.selectedText().normalized(QString::NormalizationForm_KC);
        shown.remove(QLatin1Char(' '));
        EXPECT_EQ(shown, QStringLiteral("ツールバー"));
    }
    // The page is scrolled to the first mark.
    EXPECT_EQ(window.Browser()->textCursor().position(), marks.front().cursor.selectionStart());

    // A query without hits must also take the old marks off the page, not just empty the list.
    window.SearchBox()->setText(QStringLiteral("ぴよぴよ"));
    EXPECT_EQ(window.SearchResults()->count(), 0);
    EXPECT_TRUE(window.Browser()->extraSelections().isEmpty());
}

TEST(HelpWindowTest, TheContentsTreeFollowsThePageAndOpensWhatIsChosen)
{
    CHelpWindow window(Guide());
    window.ShowCommand(ID_TEXT_BOLD);
    EXPECT_EQ(window.Browser()->source(), Guide().CommandPlace(ID_TEXT_BOLD));
    ASSERT_TRUE(window.ContentsTree()->currentItem());
    EXPECT_EQ(window.ContentsTree()->currentItem()->text(0), Guide().Title(Page("text.html")));

    QTreeWidgetItem* first = window.ContentsTree()->topLevelItem(1);
    // Changing the current item from code opens its page just as a choice by the user does.
    window.ContentsTree()->setCurrentItem(first);
    EXPECT_EQ(window.Browser()->source(), first->data(0, Qt::UserRole).toUrl());
    // Pages chosen in the tree enter the browser's own history, so going back returns to the
    // command's place, fragment included.
    window.Browser()->backward();
    EXPECT_EQ(window.Browser()->source(), Guide().CommandPlace(ID_TEXT_BOLD));

    window.ShowCommand(12345);  // no place: the contents
    EXPECT_EQ(window.Browser()->source(), CHelpGuide::ContentsPage());
}

}  // namespace
