/*
 * Checks the tables of commands, menus, accelerators and tool bars against each other and against
 * literal expected values. Menus are trees, so small helpers flatten them or look up one sub-menu
 * by its title, and the tests compare the resulting lists of command numbers and texts. Numbers
 * sent by menus, bars and keys are looked up in the command table, which ties the tables together
 * through the shared ids. The tests only read the tables and keep no state between them, so they
 * can run in any order. Many checks pin exact order, wording or size, so an intended change to a
 * table usually needs a matching change here.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>
#include <set>

#include "res/command_table.h"
#include "res/menu_table.h"
#include "res/resource.h"
#include "res/tool_bar_table.h"

namespace {

// The loops that check all menus run over this list, so a new menu resource is covered by them
// only once it is added here.
constexpr int kMenus[] = {IDR_MAINFRAME, IDR_POPUP_MENU, IDR_CNTR_INPLACE, IDR_BMPLIST_MENU, IDR_CLOSE_MENU};

// Visits depth first in menu order, a popup before its children. Separators and popups reach the
// visitor too, so callers that want commands must filter by kind.
void Walk(std::span<const MenuItem> items, const std::function<void(const MenuItem&)>& visit)
{
    for (const MenuItem& item : items) {
        visit(item);
        if (item.IsPopup())
            Walk(item.children, visit);
    }
}

// Looks at one level only and returns the first match, or null. The text must match in full,
// mnemonic included: "ﾌｧｲﾙ(&F)" is found, "ﾌｧｲﾙ" is not. The result points into the given span's
// own storage, which WhereCommandsAppear relies on to step to the neighbouring item.
const MenuItem* FindPopup(std::span<const MenuItem> items, const QString& text)
{
    for (const MenuItem& item : items) {
        if (item.IsPopup() && item.Text() == text)
            return &item;
    }
    return nullptr;
}

// Flattens a menu with its sub-menus into command numbers in the order shown. Repeats are kept, so
// callers can count how often a command appears.
std::vector<int> Commands(std::span<const MenuItem> items)
{
    std::vector<int> ids;
    Walk(items, [&](const MenuItem& item) {
        if (item.kind == MenuItemKind::Command)
            ids.push_back(item.command);
    });
    return ids;
}

QString WithoutMnemonic(QString text)
{
    // Two spellings are removed: "(&N)" by the first alternative and "&(I)" by the second, so
    // "丸（塗りつぶし）&(I)" becomes "丸（塗りつぶし）". What follows a mnemonic, such as "..." or a tab and
    // shortcut, stays.
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&\\(.\\)"));
    return text.remove(mnemonic);
}

}  // namespace

TEST(CommandTable, EveryCommandThatTheInterfaceSendsIsKnown)
{
    for (int menu : kMenus) {
        // An empty menu would let the walk below pass without checking anything, so it stops the
        // test here.
        ASSERT_FALSE(MenuResource(menu).empty()) << menu;
        Walk(MenuResource(menu), [&](const MenuItem& item) {
            // This return leaves only the visitor; the walk still goes on into the children of a
            // popup.
            if (item.kind != MenuItemKind::Command)
                return;
            EXPECT_TRUE(item.text && *item.text) << "menu " << menu;
            // Menu 110 closes its dialog with the OK button's number.
            if (menu == IDR_CLOSE_MENU) {
                EXPECT_EQ(item.command, 1);
            } else {
                EXPECT_NE(FindCommand(item.command), nullptr) << "menu " << menu << " " << item.command;
            }
        });
    }
    for (const ToolBarResource& bar : ToolBarResources()) {
        for (int id : bar.buttons) {
            if (id != ID_SEPARATOR) {
                EXPECT_NE(FindCommand(id), nullptr) << "bar " << bar.resourceId << " " << id;
            }
        }
    }
    for (int table : {IDR_MAINFRAME, IDR_CNTR_INPLACE}) {
        for (const Accelerator& a : AcceleratorTable(table))
            EXPECT_NE(FindCommand(a.command), nullptr) << "accelerators " << table << " " << a.command;
    }
}

TEST(CommandTable, PromptAndToolTipAreTheTwoHalvesOfTheString)
{
    // The stored string is the prompt, a line feed and the tool tip. Rows with a prompt and an
    // empty tip stand for strings with nothing to show after the prompt. The last row is a number
    // for which both halves must come back empty rather than fail.
    const struct {
        int id;
        const char* prompt;
        const char* tip;
    } cases[] = {
        {ID_FILE_NEW, "新規にﾌｧｲﾙを作成", "新規ﾌｧｲﾙ"},
        {ID_EDIT_COPY, "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存", "ｺﾋﾟ-"},
        {ID_VIEW_REDRAW, "画面を再描画す", "再描画"},
        {ID_TOOL_TEXT, "テキストを入力する", "テキスト入力"},
        {ID_LINE_FREEHAND, "自由曲線を描く", "自由曲線"},
        {ID_APP_EXIT, "きべろんを終了し、ﾌｧｲﾙの保存を指示", "終了"},
        {ID_FILE_MRU_FILE1, "指定のﾌｧｲﾙを開く", ""},
        {ID_FILE_MRU_FILE4, "指定のﾌｧｲﾙを開く", ""},
        {ID_VIEW_MUSICBAR, "", ""},
        {ID_BMPLIST_CHANGEDIR, "", ""},
        {ID_OPTION_DEFAULT_FONT, "", ""},
        {ID_TEXT_SPLIT, "", ""},
        {12345, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandPrompt(c.id), QString::fromUtf8(c.prompt)) << c.id;
        EXPECT_EQ(CommandToolTip(c.id), QString::fromUtf8(c.tip)) << c.id;
    }
    // These commands are known but have no string, which is a different case from an unknown
    // number: the lookup succeeds, the source is None and the resource string is empty. The
    // assertion comes first because the next line dereferences the result.
    for (int id : {ID_VIEW_MUSICBAR, ID_BMPLIST_CHANGEDIR, ID_OPTION_DEFAULT_FONT, ID_TEXT_SPLIT}) {
        ASSERT_NE(FindCommand(id), nullptr);
        EXPECT_EQ(FindCommand(id)->source, CommandString::None);
        EXPECT_EQ(ResourceString(id), QString());
    }
    EXPECT_EQ(FindCommand(ID_CONTEXT_HELP)->source, CommandString::Framework);
    EXPECT_EQ(FindCommand(ID_FILE_SAVE)->source, CommandString::Program);
}

TEST(CommandTable, NamesAndNumbersFindEachOther)
{
    std::set<int> ids;
    for (const CommandInfo& c : AllCommands()) {
        // insert reports false in second when the number is already in the set, so two commands
        // sharing a number fail here.
        EXPECT_TRUE(ids.insert(c.id).second) << c.name;
        // Addresses are compared, not contents, so each lookup must return this very entry. That
        // also proves names unique: of two entries with the same name, the lookup by name could
        // return only one, and the other would fail. The loop must therefore bind by reference,
        // since a copy would have another address.
        EXPECT_EQ(FindCommand(c.id), &c);
        EXPECT_EQ(FindCommandByName(c.name), &c);
        // Holds in both directions: an entry without text must say None, and an entry that says
        // None must have no text.
        EXPECT_EQ(c.text == nullptr, c.source == CommandString::None) << c.name;
    }
    ASSERT_NE(FindCommandByName("ID_TEXT_SPLIT"), nullptr);
    // The number is written out instead of using the constant, so that renumbering the constant
    // and the table together still fails here.
    EXPECT_EQ(FindCommandByName("ID_TEXT_SPLIT")->id, 32846);
    EXPECT_EQ(CommandName(ID_PAGE_NEXT), QStringLiteral("ID_PAGE_NEXT"));
    EXPECT_EQ(FindCommandByName("ID_NO_SUCH_COMMAND"), nullptr);
    EXPECT_EQ(FindCommand(0), nullptr);
}

TEST(CommandTable, OtherStrings)
{
    EXPECT_EQ(ResourceString(AFX_IDS_APP_TITLE), QStringLiteral("Kivelon"));
    EXPECT_EQ(ResourceString(AFX_IDS_IDLEMESSAGE), QStringLiteral("ﾍﾙﾌﾟを表示するには [F1] を押してください。"));
    EXPECT_EQ(ResourceString(IDS_REGISTRY_KEY), QStringLiteral("K-LUMARO"));
    // The main frame's string packs seven fields separated by line feeds, in the layout of an MFC
    // document template string. Their position gives them their meaning, so the empty second field
    // must stay; split keeps empty parts by default.
    EXPECT_EQ(ResourceString(IDR_MAINFRAME).split(QLatin1Char('\n')),
              QStringList({QStringLiteral("きべろん"), QString(), QStringLiteral("Kivelo"),
                           QStringLiteral("きべろん ﾌｧｲﾙ (*.kvn)"), QStringLiteral(".KVN"),
                           QStringLiteral("Kivelon.Document"), QStringLiteral("Kivelo Document")}));
    EXPECT_EQ(ResourceString(ID_INDICATOR_PAGE), QStringLiteral("PAGE"));
    EXPECT_EQ(ResourceString(ID_PAGE_NEXT), QStringLiteral("次ﾍﾟｰｼﾞを表示する\n次ﾍﾟｰｼﾞ"));
    EXPECT_EQ(ResourceString(4242), QString());
}

TEST(Menus, TextsAreKeptAsStored)
{
    // The rows include forms that a tidy-up would easily alter: "&(I)" with the ampersand outside
    // the bracket, "(&D" without a closing bracket, and a shortcut after a tab.
    const struct {
        int menu;
        int command;
        const char* text;
    } cases[] = {
        {IDR_MAINFRAME, ID_LINE_ELLIPSE_FILLED, "丸（塗りつぶし）&(I)"},
        {IDR_MAINFRAME, ID_OPTION_DEFAULT_FONT, "ﾃﾞﾌｫﾙﾄﾌｫﾝﾄの変更(&D"},
        {IDR_MAINFRAME, ID_FILE_NEW, "新規作成(&N)\tCtrl+N"},
        {IDR_MAINFRAME, ID_OBJECT_DELETE, "削除(&D)\tDEL"},
        {IDR_MAINFRAME, ID_APP_ABOUT, "ﾊﾞｰｼﾞｮﾝ情報(きべろん) (&A)..."},
        {IDR_MAINFRAME, ID_OLE_VERB_FIRST, "<<OLE VERBS はここに表示されます>>"},
        {IDR_POPUP_MENU, ID_MUSIC_VOLUME, "音量調整(&V)"},
        {IDR_POPUP_MENU, ID_OLE_INSERT_NEW, "ｵﾌﾞｼﾞｪｸﾄの作成と貼り付け(&N)..."},
        {IDR_CNTR_INPLACE, ID_TEXT_SPLIT, "ﾃｷｽﾄ分割"},
        {IDR_BMPLIST_MENU, ID_FILE_CLOSE, "閉じる(&X)"},
    };
    for (const auto& c : cases) {
        // All texts found for the command are collected and compared with a list of one, so a
        // command that is missing from the menu or appears in it twice fails as well as one with
        // another text.
        QStringList texts;
        Walk(MenuResource(c.menu), [&](const MenuItem& item) {
            if (item.kind == MenuItemKind::Command && item.command == c.command)
                texts << item.Text();
        });
        EXPECT_EQ(texts, QStringList(QString::fromUtf8(c.text))) << c.menu << " " << c.command;
    }

    QStringList bar;
    // Only the top level is read here, without Walk, which gives the titles of the menu bar from
    // left to right.
    for (const MenuItem& item : MenuResource(IDR_MAINFRAME))
        bar << item.Text();
    EXPECT_EQ(bar.join(QLatin1Char(' ')),
              QStringLiteral("ﾌｧｲﾙ(&F) 編集(&E) 描画(&T) ﾐｭｰｼﾞｯｸ(&M) ﾍﾟｰｼﾞ(&P) 表示(&V) ｵﾌﾟｼｮﾝ(&O) ﾍﾙﾌﾟ(&H)"));
    const MenuItem* file = FindPopup(MenuResource(IDR_MAINFRAME), QStringLiteral("ﾌｧｲﾙ(&F)"));
    ASSERT_NE(file, nullptr);
    bool mruGrayed = false;
    // Looks only at direct children of the File menu. The comparison and the grayed flag are
    // combined before |= applies, so one entry must satisfy both.
    for (const MenuItem& item : file->children)
        mruGrayed |= item.command == ID_FILE_MRU_FILE1 && item.grayed;
    EXPECT_TRUE(mruGrayed);
}

TEST(Menus, WhereCommandsAppear)
{
    const MenuItem* view = FindPopup(MenuResource(IDR_MAINFRAME), QStringLiteral("表示(&V)"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Commands(view->children),
              (std::vector<int>{ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_DRAWBAR, ID_VIEW_MUSICBAR,
                                ID_VIEW_OBJECTBAR, ID_VIEW_TEXTBAR, ID_VIEW_DRAWTOOLBAR, ID_VIEW_PAGE_SORTER,
                                ID_VIEW_ZOOM_IN, ID_VIEW_ZOOM_OUT, ID_VIEW_ZOOM_ACTUAL, ID_VIEW_ZOOM_PAGE,
                                ID_VIEW_ZOOM_WIDTH, ID_VIEW_SLIDESHOW}));
    // The page commands follow the page deletion.
    const MenuItem* page = FindPopup(MenuResource(IDR_MAINFRAME), QStringLiteral("ﾍﾟｰｼﾞ(&P)"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Commands(page->children),
              (std::vector<int>{ID_PAGE_PREV, ID_PAGE_NEXT, ID_PAGE_GOTO, ID_PAGE_ADD, ID_PAGE_DELETE,
                                ID_PAGE_MOVE_FORWARD, ID_PAGE_MOVE_BACKWARD, ID_PAGE_DUPLICATE}));
    // The exports follow the text import in the File menu, in a sub-menu of their own.
    const MenuItem* file = FindPopup(MenuResource(IDR_MAINFRAME), QStringLiteral("ﾌｧｲﾙ(&F)"));
    ASSERT_NE(file, nullptr);
    const MenuItem* exports = FindPopup(file->children, QStringLiteral("ｴｸｽﾎﾟｰﾄ(&E)"));
    ASSERT_NE(exports, nullptr);
    EXPECT_EQ(Commands(exports->children), (std::vector<int>{ID_FILE_EXPORT_PDF, ID_FILE_EXPORT_PNG,
                                                             ID_FILE_EXPORT_EPUB, ID_FILE_EXPORT_BOOKLET}));
    // FindPopup returned a pointer into file->children, so the subtraction gives its index there.
    // It must be above 0, or exports[-1] below would read before the first item.
    ASSERT_GT(exports - file->children.data(), 0);
    EXPECT_EQ(exports[-1].command, ID_FILE_IMPORT_TEXT);

    // The freehand line has a string and a handler but nothing sends it.
    for (int menu : kMenus) {
        for (int id : Commands(MenuResource(menu)))
            EXPECT_NE(id, ID_LINE_FREEHAND) << menu;
    }
    for (const ToolBarResource& b : ToolBarResources()) {
        for (int id : b.buttons)
            EXPECT_NE(id, ID_LINE_FREEHAND) << b.resourceId;
    }
    for (int table : {IDR_MAINFRAME, IDR_CNTR_INPLACE}) {
        for (const Accelerator& a : AcceleratorTable(table))
            EXPECT_NE(a.command, ID_LINE_FREEHAND);
    }

    // Text split is reached only from the in-place menu, at its top level.
    for (int menu : kMenus) {
        const std::vector<int> ids = Commands(MenuResource(menu));
        // Commands keeps repeats, so a second entry in the in-place menu would give 2 and fail, as
        // would a single one in another menu.
        EXPECT_EQ(std::count(ids.begin(), ids.end(), ID_TEXT_SPLIT), menu == IDR_CNTR_INPLACE ? 1 : 0) << menu;
    }
    const auto inPlace = MenuResource(IDR_CNTR_INPLACE);
    // The size is asserted before the three items are read by index.
    ASSERT_EQ(inPlace.size(), 3u);
    EXPECT_TRUE(inPlace[0].IsPopup());
    EXPECT_TRUE(inPlace[1].IsSeparator());
    EXPECT_EQ(inPlace[2].command, ID_TEXT_SPLIT);

    EXPECT_EQ(Commands(MenuResource(IDR_BMPLIST_MENU)), (std::vector<int>{ID_BMPLIST_CHANGEDIR, ID_FILE_CLOSE}));
    // An unknown menu number gives an empty menu, not an error.
    EXPECT_TRUE(MenuResource(999).empty());
}

TEST(Menus, PopupMenuRepeatsTheDrawingMenusWithItsDifferences)
{
    const auto popupMenu = MenuResource(IDR_POPUP_MENU);
    // The resource holds a single root popup whose title is only a placeholder; the menu's real
    // content is that popup's children.
    ASSERT_EQ(popupMenu.size(), 1u);
    EXPECT_EQ(popupMenu[0].Text(), QStringLiteral("_ﾎﾟｯﾌﾟｱｯﾌﾟ_"));
    const auto body = popupMenu[0].children;
    const std::vector<int> bodyCommands = Commands(body);
    // The range up to begin() + 7 below would run past the end of a shorter list.
    ASSERT_GE(bodyCommands.size(), 7u);
    EXPECT_EQ(std::vector<int>(bodyCommands.begin(), bodyCommands.begin() + 7),
              (std::vector<int>{ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_OBJECT_DELETE, ID_EDIT_UNDO,
                                ID_EDIT_REDO, ID_VIEW_REDRAW}));

    const MenuItem* draw = FindPopup(MenuResource(IDR_MAINFRAME), QStringLiteral("描画(&T)"));
    ASSERT_NE(draw, nullptr);
    const struct {
        const char* bar;
        const char* popup;
    } pairs[] = {{"ﾂｰﾙ(&T)", "ﾂｰﾙ"}, {"ｵﾌﾞｼﾞｪｸﾄ(&O)", "ｵﾌﾞｼﾞｪｸﾄ"}, {"ﾃｷｽﾄ(&E)", "ﾃｷｽﾄ"}, {"線画", "線画"}};
    for (const auto& pair : pairs) {
        const MenuItem* fromBar = FindPopup(draw->children, QString::fromUtf8(pair.bar));
        const MenuItem* fromPopup = FindPopup(body, QString::fromUtf8(pair.popup));
        ASSERT_TRUE(fromBar && fromPopup) << pair.popup;
        // The expected sub-menu is derived from the one in the menu bar by applying the permitted
        // differences, so a command added to only one of the two menus fails unless an exception
        // is added here.
        std::vector<std::pair<int, QString>> expected;
        for (const MenuItem& item : fromBar->children) {
            if (item.command == ID_TEXT_FRAME_FIT)
                continue;
            // Leaving out ID_TEXT_FRAME_FIT can bring two separators together, as in separator,
            // skipped item, separator. The second is dropped, as an entry with number 0 already
            // ends the list.
            if (item.IsSeparator() && !expected.empty() && expected.back().first == 0)
                continue;
            expected.emplace_back(item.command, WithoutMnemonic(item.Text()));
        }
        // The tools sub-menu has one more command at its end in the popup menu. Its text is added
        // as it stands, so unlike the copied items it keeps its mnemonic.
        if (fromPopup->Text() == QStringLiteral("ﾂｰﾙ"))
            expected.emplace_back(ID_OLE_INSERT_NEW, QStringLiteral("ｵﾌﾞｼﾞｪｸﾄの作成と貼り付け(&N)..."));
        std::vector<std::pair<int, QString>> actual;
        // These texts are not stripped, so a mnemonic left on one of the shared items in the popup
        // menu shows up as a difference.
        for (const MenuItem& item : fromPopup->children)
            actual.emplace_back(item.command, item.IsSeparator() ? QString() : item.Text());
        // Entries numbered 0 are compared by position alone: their text is cleared here, matching
        // the empty text given to separators in actual.
        for (auto& e : expected) {
            if (e.first == 0)
                e.second.clear();
        }
        EXPECT_EQ(actual, expected) << pair.popup;
    }

    const MenuItem* view = FindPopup(body, QStringLiteral("表示(&V)"));
    ASSERT_NE(view, nullptr);
    // The popup's view menu lists just five bars, without the object bar, the draw tool bar and
    // the zoom commands that the main view menu has.
    EXPECT_EQ(Commands(view->children), (std::vector<int>{ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_DRAWBAR,
                                                          ID_VIEW_MUSICBAR, ID_VIEW_TEXTBAR}));
}

TEST(Menus, SeparatorsOnlyBetweenItems)
{
    for (int menu : kMenus) {
        // A std::function, because the lambda has to call itself by name for nested popups; it
        // captures itself by reference and so must be declared with its full type.
        std::function<void(std::span<const MenuItem>)> check = [&](std::span<const MenuItem> items) {
            for (std::size_t i = 0; i < items.size(); ++i) {
                if (items[i].IsSeparator()) {
                    EXPECT_GT(i, 0u) << menu;
                    EXPECT_LT(i + 1, items.size()) << menu;
                    // EXPECT_LT does not stop the test when it fails, so this condition keeps a
                    // trailing separator from causing a read past the end.
                    if (i + 1 < items.size()) {
                        EXPECT_FALSE(items[i + 1].IsSeparator()) << menu;
                    }
                }
                if (items[i].IsPopup()) {
                    EXPECT_FALSE(items[i].children.empty()) << menu;
                    check(items[i].children);
                }
            }
        };
        check(MenuResource(menu));
    }
}

TEST(Accelerators, Tables)
{
    // Returns the commands bound to a key in table order. Comparing with a list of one thus proves
    // that the key is bound, to the right command and only once; an empty list means that it is
    // not bound.
    auto lookup = [](int table, QKeyCombination key) {
        std::vector<int> found;
        for (const Accelerator& a : AcceleratorTable(table)) {
            if (a.key == key)
                found.push_back(a.command);
        }
        return found;
    };
    // Some commands have two keys, such as redo with Ctrl+Y and Ctrl+Shift+Z, or zoom in with
    // Ctrl+Plus and Ctrl+Equal. The rows cover 19 of the 30 entries; the others are held only by
    // the size check below.
    const struct {
        QKeyCombination key;
        int command;
    } main[] = {
        {Qt::ControlModifier | Qt::Key_Insert, ID_EDIT_COPY}, {Qt::ShiftModifier | Qt::Key_Insert, ID_EDIT_PASTE},
        {Qt::AltModifier | Qt::Key_Backspace, ID_EDIT_UNDO},  {QKeyCombination(Qt::Key_Delete), ID_OBJECT_DELETE},
        {Qt::ShiftModifier | Qt::Key_Delete, ID_EDIT_CUT},    {Qt::ControlModifier | Qt::Key_Down, ID_PAGE_NEXT},
        {Qt::ControlModifier | Qt::Key_Up, ID_PAGE_PREV},     {QKeyCombination(Qt::Key_Escape), ID_CANCEL_EDIT_CNTR},
        {Qt::ShiftModifier | Qt::Key_F1, ID_CONTEXT_HELP},    {Qt::ShiftModifier | Qt::Key_F6, ID_PREV_PANE},
        {Qt::ControlModifier | Qt::Key_Y, ID_EDIT_REDO},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z, ID_EDIT_REDO},
        {QKeyCombination(Qt::Key_F5), ID_VIEW_SLIDESHOW},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Up, ID_PAGE_MOVE_FORWARD},
        {Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Down, ID_PAGE_MOVE_BACKWARD},
        {Qt::ControlModifier | Qt::Key_Plus, ID_VIEW_ZOOM_IN},
        {Qt::ControlModifier | Qt::Key_Equal, ID_VIEW_ZOOM_IN},
        {Qt::ControlModifier | Qt::Key_Minus, ID_VIEW_ZOOM_OUT},
        {Qt::ControlModifier | Qt::Key_0, ID_VIEW_ZOOM_ACTUAL},
    };
    for (const auto& row : main)
        EXPECT_EQ(lookup(IDR_MAINFRAME, row.key), std::vector<int>{row.command}) << row.command;
    EXPECT_EQ(AcceleratorTable(IDR_MAINFRAME).size(), 30u);

    EXPECT_EQ(AcceleratorTable(IDR_CNTR_INPLACE).size(), 9u);
    EXPECT_TRUE(lookup(IDR_CNTR_INPLACE, Qt::ControlModifier | Qt::Key_C).empty());
    EXPECT_EQ(lookup(IDR_CNTR_INPLACE, QKeyCombination(Qt::Key_Escape)), std::vector<int>{ID_CANCEL_EDIT_CNTR});
    EXPECT_TRUE(AcceleratorTable(IDR_POPUP_MENU).empty());

    for (int table : {IDR_MAINFRAME, IDR_CNTR_INPLACE}) {
        // A fresh set for each table, since both may bind the same key, as they do with Escape.
        // toCombined puts key and modifiers into one number, so Ctrl+Insert and Shift+Insert
        // remain distinct.
        std::set<int> keys;
        for (const Accelerator& a : AcceleratorTable(table))
            EXPECT_TRUE(keys.insert(a.key.toCombined()).second) << table << " " << a.command;
    }
}

TEST(ToolBars, BarsAndButtons)
{
    // The rows follow the order of the table, as the loop below pairs them by index. The draw
    // bar's buttons are 32 by 30, twice the 16 by 15 of the others.
    const struct {
        int resource;
        int control;
        const char* caption;
        QSize size;
    } bars[] = {
        {128, 59392, "ﾂｰﾙ ﾊﾞｰ", {16, 15}},          {130, ID_VIEW_DRAWBAR, "描画 ﾊﾞｰ", {32, 30}},
        {132, ID_VIEW_MUSICBAR, "ﾐｭｰｼﾞｯｸ ﾊﾞｰ", {16, 15}}, {134, ID_VIEW_TEXTBAR, "ﾃｷｽﾄ ﾊﾞｰ", {16, 15}},
        {152, ID_VIEW_OBJECTBAR, "ｵﾌﾞｼﾞｪｸﾄ ﾊﾞｰ", {16, 15}}, {161, ID_VIEW_DRAWTOOLBAR, "Drawﾂｰﾙ ﾊﾞｰ", {16, 15}},
    };
    const auto all = ToolBarResources();
    // Equal sizes are asserted first because the loop indexes both arrays with the same counter.
    ASSERT_EQ(all.size(), std::size(bars));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].resourceId, bars[i].resource);
        EXPECT_EQ(all[i].controlId, bars[i].control);
        EXPECT_EQ(all[i].Caption(), QString::fromUtf8(bars[i].caption));
        EXPECT_EQ(all[i].buttonSize, bars[i].size);
        EXPECT_EQ(FindToolBar(bars[i].resource), &all[i]);
        const auto buttons = all[i].buttons;
        // front() and back() need at least one button.
        ASSERT_FALSE(buttons.empty());
        EXPECT_NE(buttons.front(), ID_SEPARATOR);
        EXPECT_NE(buttons.back(), ID_SEPARATOR);
        // Starts at 1 so that each button can be compared with the one before it; two separators
        // in a row fail.
        for (std::size_t b = 1; b < buttons.size(); ++b)
            EXPECT_FALSE(buttons[b] == ID_SEPARATOR && buttons[b - 1] == ID_SEPARATOR);
    }
    // 129 lies between two numbers in use, so the lookup must match exactly and not settle for a
    // neighbour.
    EXPECT_EQ(FindToolBar(129), nullptr);

    const auto main = FindToolBar(IDR_MAINFRAME)->buttons;
    // The zeros are the separators. Order and grouping are both compared, so moving a button or a
    // gap fails.
    EXPECT_EQ(std::vector<int>(main.begin(), main.end()),
              (std::vector<int>{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_FILE_PRINT, 0, ID_EDIT_CUT, ID_EDIT_COPY,
                                ID_EDIT_PASTE, ID_OBJECT_DELETE, 0, ID_EDIT_UNDO, ID_EDIT_REDO, 0, ID_PAGE_NEXT,
                                ID_PAGE_PREV, 0,
                                ID_OPTION_GRID_VIEW, ID_OPTION_FRAME_VIEW, 0, ID_APP_ABOUT, ID_CONTEXT_HELP}));
    const auto objects = FindToolBar(IDR_OBJECTBAR)->buttons;
    EXPECT_EQ(std::count(objects.begin(), objects.end(), ID_OBJECT_FORWARD), 0);
    EXPECT_EQ(std::count(objects.begin(), objects.end(), ID_OBJECT_BACKWARD), 0);
}
