/*
 * Holds the program's menus and keyboard shortcuts as compile-time arrays and hands them out by
 * resource number. Small helper functions build the rows, and a popup row holds a span over
 * another array, so each menu is a tree built from the leaves up: a child array has to be defined
 * before the array that names it. MenuResource and AcceleratorTable return views of these arrays
 * and copy nothing. Menus and shortcuts meet only through the command ids, so the shortcut text
 * shown in a menu and the key that triggers it are kept in step by hand.
 */
#include "res/menu_table.h"

#include "platform/message_box.h"
#include "res/resource.h"

namespace {

// Builds an enabled command row without children. Only the pointer to the text is stored, so the
// text has to outlive the table; the string literals used here last for the whole run.
constexpr MenuItem Item(const char* text, int command)
{
    return {MenuItemKind::Command, text, command, false, {}};
}

// Same as Item but with the grayed flag set, for a row that stands in for content filled in at run
// time.
constexpr MenuItem GrayedItem(const char* text, int command)
{
    return {MenuItemKind::Command, text, command, true, {}};
}

// Builds a row that opens a submenu. The span refers to the child array without copying it, so
// children must be an array with static storage, never a temporary. The command is 0 because the
// row itself triggers nothing.
constexpr MenuItem Popup(const char* text, std::span<const MenuItem> children)
{
    return {MenuItemKind::Popup, text, 0, false, children};
}

// One separator value, copied into each table that needs it. Its text is nullptr, which
// MenuItem::Text() turns into a null QString, so code walking a menu can ask any row for its text.
constexpr MenuItem kSep{MenuItemKind::Separator, nullptr, 0, false, {}};

// Menu bar 128

constexpr MenuItem kExport[] = {
    Item("PDF(&P)...", ID_FILE_EXPORT_PDF),
    Item("PNG(&N)...", ID_FILE_EXPORT_PNG),
    Item("EPUB(&E)...", ID_FILE_EXPORT_EPUB),
    Item("小冊子 PDF(&B)...", ID_FILE_EXPORT_BOOKLET),
};

// The recent-file row is the one grayed entry in these tables. It sits between two separators so
// that it forms a group of its own above the exit command.
constexpr MenuItem kFile[] = {
    Item("新規作成(&N)\tCtrl+N", ID_FILE_NEW),
    Item("開く(&O)...\tCtrl+O", ID_FILE_OPEN),
    Item("上書き保存(&S)\tCtrl+S", ID_FILE_SAVE),
    Item("名前を付けて保存(&A)...", ID_FILE_SAVE_AS),
    kSep,
    Item("ﾃｷｽﾄﾌｧｲﾙ取り込み(&T)", ID_FILE_IMPORT_TEXT),
    Popup("ｴｸｽﾎﾟｰﾄ(&E)", kExport),
    kSep,
    Item("印刷(&P)...\tCtrl+P", ID_FILE_PRINT),
    Item("印刷ﾌﾟﾚﾋﾞｭｰ(&V)", ID_FILE_PRINT_PREVIEW),
    Item("ﾌﾟﾘﾝﾀの設定(&R)...", ID_FILE_PRINT_SETUP),
    kSep,
    GrayedItem("最新のﾌｧｲﾙ", ID_FILE_MRU_FILE1),
    kSep,
    Item("きべろんの終了(&X)", ID_APP_EXIT),
};

// Delete uses ID_OBJECT_DELETE, the id that the Delete key has in kMainAccelerators, so both
// routes reach one command. The last row's text says that the OLE verbs are shown in its place; it
// carries the first verb id.
constexpr MenuItem kEdit[] = {
    Item("元に戻す(&U)\tCtrl+Z", ID_EDIT_UNDO),
    Item("やり直し(&R)\tCtrl+Y", ID_EDIT_REDO),
    kSep,
    Item("切り取り(&T)\tCtrl+X", ID_EDIT_CUT),
    Item("ｺﾋﾟｰ(&C)\tCtrl+C", ID_EDIT_COPY),
    Item("貼り付け(&P)\tCtrl+V", ID_EDIT_PASTE),
    Item("削除(&D)\tDEL", ID_OBJECT_DELETE),
    kSep,
    Item("OLEｵﾌﾞｼﾞｪｸﾄの作成と貼り付け(&N)...", ID_OLE_INSERT_NEW),
    Item("<<OLE VERBS はここに表示されます>>", ID_OLE_VERB_FIRST),
};

// Selects the tool to work with. The line entry here is a command, ID_TOOL_LINE, while the entry
// with the same label in kDraw opens the kLine submenu.
constexpr MenuItem kTools[] = {
    Item("ｶｰｿﾙ(&C)", ID_TOOL_CURSOR),
    Item("ﾃｷｽﾄ入力(&E)", ID_TOOL_TEXT),
    Item("ﾋﾞｯﾄﾏｯﾌﾟ(&B)", ID_TOOL_BITMAP),
    Item("線画(&D)", ID_TOOL_LINE),
};

// The three alignment rows have the same labels as those in kText but their own ID_OBJECT_ALIGN
// ids, so the rows cannot be swapped between the two menus.
constexpr MenuItem kObject[] = {
    Item("左寄せ(&L)", ID_OBJECT_ALIGN_LEFT),
    Item("中央(&C)", ID_OBJECT_ALIGN_CENTER),
    Item("右寄せ(&R)", ID_OBJECT_ALIGN_RIGHT),
    kSep,
    Item("１つ前へ(&P)", ID_OBJECT_FORWARD),
    Item("１つ後ろへ(&N)", ID_OBJECT_BACKWARD),
    Item("一番前へ(&T)", ID_OBJECT_TO_FRONT),
    Item("一番後ろへ(&E)", ID_OBJECT_TO_BACK),
    kSep,
    Item("透かし(&H)", ID_OBJECT_TRANSPARENT),
    kSep,
    Item("右へ90°回転(&W)", ID_OBJECT_ROTATE_RIGHT),
    Item("左へ90°回転(&Q)", ID_OBJECT_ROTATE_LEFT),
    Item("左右反転(&M)", ID_OBJECT_FLIP_HORZ),
    Item("上下反転(&V)", ID_OBJECT_FLIP_VERT),
    Item("元の大きさ(&O)", ID_OBJECT_ORIGINAL_SIZE),
};

// Mirrored by kPopupText, except for the ID_TEXT_FRAME_FIT group, which appears only here. A
// command added to this table does not reach the context menu until it is added there too.
constexpr MenuItem kText[] = {
    Item("ﾃｷｽﾄ編集(&E)", ID_TEXT_EDIT),
    Item("ﾃｷｽﾄ結合(&J)", ID_TEXT_JOIN),
    kSep,
    Item("ﾌｫﾝﾄの変更(&F)", ID_TEXT_FONT),
    kSep,
    Item("ﾎﾞﾙﾄﾞ(&B)", ID_TEXT_BOLD),
    Item("ｲﾀﾘｯｸ(&I)", ID_TEXT_ITALIC),
    Item("ｱﾝﾀﾞｰﾗｲﾝ(&U)", ID_TEXT_UNDERLINE),
    kSep,
    Item("左寄せ(&L)", ID_TEXT_ALIGN_LEFT),
    Item("中央(&C)", ID_TEXT_ALIGN_CENTER),
    Item("右寄せ(&R)", ID_TEXT_ALIGN_RIGHT),
    kSep,
    Item("縦書き(&V)", ID_TEXT_VERTICAL),
    kSep,
    Item("ﾌｫﾝﾄを大きく(&W)", ID_TEXT_LARGER),
    Item("ﾌｫﾝﾄを小さく(&D)", ID_TEXT_SMALLER),
    Item("ｼﾞｬｽﾄﾌｨｯﾄ(&J)", ID_TEXT_JUSTFIT),
    kSep,
    Item("枠のﾌｨｯﾄ(&K)", ID_TEXT_FRAME_FIT),
    kSep,
    Item("ﾃﾞﾌｫﾙﾄﾌｫﾝﾄ(&0)", ID_TEXT_DEFAULT_FONT),
    Item("ﾌｫﾝﾄ1(&1)", ID_TEXT_FONT1),
    Item("ﾌｫﾝﾄ2(&2)", ID_TEXT_FONT2),
};

// The stray "&(I)" is how the item has always been stored.
constexpr MenuItem kLine[] = {
    Item("直線(&L)", ID_LINE_STRAIGHT),
    Item("四角(&R)", ID_LINE_RECT),
    Item("丸(&C)", ID_LINE_ELLIPSE),
    Item("四角（塗りつぶし）(&E)", ID_LINE_RECT_FILLED),
    Item("丸（塗りつぶし）&(I)", ID_LINE_ELLIPSE_FILLED),
    kSep,
    Item("実線(&S)", ID_LINE_SOLID),
    Item("破線(&D)", ID_LINE_DASHED),
    kSep,
    Item("線の太さ１(&1)", ID_LINE_WIDTH1),
    Item("線の太さ２(&2)", ID_LINE_WIDTH2),
    Item("線の太さ３(&3)", ID_LINE_WIDTH3),
    Item("線の太さ４(&4)", ID_LINE_WIDTH4),
    kSep,
    Item("線の色(&O)...", ID_LINE_COLOR),
    Item("塗りの色(&G)...", ID_LINE_FILL_COLOR),
};

// Gathers the four drawing submenus and the redraw command, so it has to follow kTools, kObject,
// kText and kLine.
constexpr MenuItem kDraw[] = {
    Popup("ﾂｰﾙ(&T)", kTools),
    Popup("ｵﾌﾞｼﾞｪｸﾄ(&O)", kObject),
    Popup("ﾃｷｽﾄ(&E)", kText),
    Popup("線画", kLine),
    Item("再描画(&R)", ID_VIEW_REDRAW),
};

// The context menu offers the same five commands in the same order through kPopupMusic.
constexpr MenuItem kMusic[] = {
    Item("再生(&P)", ID_MUSIC_PLAY),
    Item("停止(&S)", ID_MUSIC_STOP),
    Item("ﾘﾋﾟｰﾄ(&R)", ID_MUSIC_REPEAT),
    Item("ﾐｭｰｼﾞｯｸ選択(&M)", ID_MUSIC_SELECT),
    Item("音量調整(&V)", ID_MUSIC_VOLUME),
};

// The two move rows show their shortcuts, and kMainAccelerators has to hold the same keys.
// Previous and next page also have keys there, Ctrl+Up and Ctrl+Down, although their texts do not
// show them.
constexpr MenuItem kPage[] = {
    Item("前ﾍﾟｰｼﾞ(&P)", ID_PAGE_PREV),
    Item("次ﾍﾟｰｼﾞ(&N)", ID_PAGE_NEXT),
    Item("指定ﾍﾟｰｼﾞ(&S)", ID_PAGE_GOTO),
    kSep,
    Item("ページ追加(&A)", ID_PAGE_ADD),
    Item("ページ削除(&D)", ID_PAGE_DELETE),
    Item("ﾍﾟｰｼﾞを前へ移動(&F)\tCtrl+Shift+Up", ID_PAGE_MOVE_FORWARD),
    Item("ﾍﾟｰｼﾞを後ろへ移動(&B)\tCtrl+Shift+Down", ID_PAGE_MOVE_BACKWARD),
    Item("ﾍﾟｰｼﾞの複製(&C)", ID_PAGE_DUPLICATE),
};

// In "Ctrl++" and "Ctrl+-" the last character is the key itself, so code that splits the shortcut
// text at "+" must allow for that. The first group names the bars and the page list, the second
// the zoom steps.
constexpr MenuItem kView[] = {
    Item("ﾂｰﾙ ﾊﾞｰ(&T)", ID_VIEW_TOOLBAR),
    Item("ｽﾃｰﾀｽ ﾊﾞｰ(&S)", ID_VIEW_STATUS_BAR),
    Item("描画 ﾊﾞｰ(&B)", ID_VIEW_DRAWBAR),
    Item("ﾐｭｰｼﾞｯｸ ﾊﾞｰ(&M)", ID_VIEW_MUSICBAR),
    Item("ｵﾌﾞｼﾞｪｸﾄ ﾊﾞｰ(&O)", ID_VIEW_OBJECTBAR),
    Item("ﾃｷｽﾄ編集 ﾊﾞｰ(&E)", ID_VIEW_TEXTBAR),
    Item("Drawﾂｰﾙ ﾊﾞｰ(&D)", ID_VIEW_DRAWTOOLBAR),
    Item("ﾍﾟｰｼﾞ一覧(&L)", ID_VIEW_PAGE_SORTER),
    kSep,
    Item("拡大(&I)\tCtrl++", ID_VIEW_ZOOM_IN),
    Item("縮小(&U)\tCtrl+-", ID_VIEW_ZOOM_OUT),
    Item("等倍(&1)\tCtrl+0", ID_VIEW_ZOOM_ACTUAL),
    Item("ﾍﾟｰｼﾞ全体(&W)", ID_VIEW_ZOOM_PAGE),
    Item("幅に合わせる(&H)", ID_VIEW_ZOOM_WIDTH),
    kSep,
    Item("ｽﾗｲﾄﾞｼｮｰ(&P)\tF5", ID_VIEW_SLIDESHOW),
};

// The missing ")" is how the item has always been stored.
constexpr MenuItem kDefaultFont[] = {
    Item("ﾃﾞﾌｫﾙﾄﾌｫﾝﾄの変更(&D", ID_OPTION_DEFAULT_FONT),
    Item("ﾌｫﾝﾄ1の変更(&1)", ID_OPTION_FONT1),
    Item("ﾌｫﾝﾄ2の変更(&2)", ID_OPTION_FONT2),
};

// The default-font row opens kDefaultFont; the other rows are plain commands.
constexpr MenuItem kOption[] = {
    Item("ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘ変更(&C)", ID_OPTION_CURDIR),
    Popup("ﾃﾞﾌｫﾙﾄﾌｫﾝﾄ変更(&D)", kDefaultFont),
    Item("ﾃｷｽﾄ取り込みｵﾌﾟｼｮﾝ変更(&T)", ID_OPTION_TEXT_IMPORT),
    Item("BMP一覧ｵﾌﾟｼｮﾝ変更(&B)", ID_OPTION_BMPLIST),
    Item("色の変更(&F)", ID_OPTION_COLORS),
    kSep,
    Item("ｸﾞﾘｯﾄﾞ表示(&G)", ID_OPTION_GRID_VIEW),
    Item("枠表示(&R)", ID_OPTION_FRAME_VIEW),
    Item("ｸﾞﾘｯﾄﾞへ配置(&P)", ID_OPTION_GRID_PUT),
    Item("画像をなめらかに表示(&S)", ID_OPTION_SMOOTH_PICTURES),
    kSep,
    Item("禁則処理(&K)", ID_OPTION_KINSOKU),
    Item("ﾙﾋﾞ表示(&Y)", ID_OPTION_RUBY),
};

constexpr MenuItem kHelp[] = {
    Item("ﾄﾋﾟｯｸの検索(&H)", ID_HELP_FINDER),
    kSep,
    Item("ﾊﾞｰｼﾞｮﾝ情報(きべろん) (&A)...", ID_APP_ABOUT),
};

// The rows stand in menu bar order from left to right. Every entry is a popup, so the bar itself
// triggers no command.
constexpr MenuItem kMenuBar[] = {
    Popup("ﾌｧｲﾙ(&F)", kFile),
    Popup("編集(&E)", kEdit),
    Popup("描画(&T)", kDraw),
    Popup("ﾐｭｰｼﾞｯｸ(&M)", kMusic),
    Popup("ﾍﾟｰｼﾞ(&P)", kPage),
    Popup("表示(&V)", kView),
    Popup("ｵﾌﾟｼｮﾝ(&O)", kOption),
    Popup("ﾍﾙﾌﾟ(&H)", kHelp),
};

// Popup menu 108: the menu bar's drawing sub-menus without mnemonics, with the
// stated differences.

constexpr MenuItem kPopupTools[] = {
    Item("ｶｰｿﾙ", ID_TOOL_CURSOR),
    Item("ﾃｷｽﾄ入力", ID_TOOL_TEXT),
    Item("ﾋﾞｯﾄﾏｯﾌﾟ", ID_TOOL_BITMAP),
    Item("線画", ID_TOOL_LINE),
    Item("ｵﾌﾞｼﾞｪｸﾄの作成と貼り付け(&N)...", ID_OLE_INSERT_NEW),
};

// Same commands in the same order as kObject; a change to one normally belongs in both.
constexpr MenuItem kPopupObject[] = {
    Item("左寄せ", ID_OBJECT_ALIGN_LEFT),
    Item("中央", ID_OBJECT_ALIGN_CENTER),
    Item("右寄せ", ID_OBJECT_ALIGN_RIGHT),
    kSep,
    Item("１つ前へ", ID_OBJECT_FORWARD),
    Item("１つ後ろへ", ID_OBJECT_BACKWARD),
    Item("一番前へ", ID_OBJECT_TO_FRONT),
    Item("一番後ろへ", ID_OBJECT_TO_BACK),
    kSep,
    Item("透かし", ID_OBJECT_TRANSPARENT),
    kSep,
    Item("右へ90°回転", ID_OBJECT_ROTATE_RIGHT),
    Item("左へ90°回転", ID_OBJECT_ROTATE_LEFT),
    Item("左右反転", ID_OBJECT_FLIP_HORZ),
    Item("上下反転", ID_OBJECT_FLIP_VERT),
    Item("元の大きさ", ID_OBJECT_ORIGINAL_SIZE),
};

// kText without the ID_TEXT_FRAME_FIT row and the separator that goes with it.
constexpr MenuItem kPopupText[] = {
    Item("ﾃｷｽﾄ編集", ID_TEXT_EDIT),
    Item("ﾃｷｽﾄ結合", ID_TEXT_JOIN),
    kSep,
    Item("ﾌｫﾝﾄの変更", ID_TEXT_FONT),
    kSep,
    Item("ﾎﾞﾙﾄﾞ", ID_TEXT_BOLD),
    Item("ｲﾀﾘｯｸ", ID_TEXT_ITALIC),
    Item("ｱﾝﾀﾞｰﾗｲﾝ", ID_TEXT_UNDERLINE),
    kSep,
    Item("左寄せ", ID_TEXT_ALIGN_LEFT),
    Item("中央", ID_TEXT_ALIGN_CENTER),
    Item("右寄せ", ID_TEXT_ALIGN_RIGHT),
    kSep,
    Item("縦書き", ID_TEXT_VERTICAL),
    kSep,
    Item("ﾌｫﾝﾄを大きく", ID_TEXT_LARGER),
    Item("ﾌｫﾝﾄを小さく", ID_TEXT_SMALLER),
    Item("ｼﾞｬｽﾄﾌｨｯﾄ", ID_TEXT_JUSTFIT),
    kSep,
    Item("ﾃﾞﾌｫﾙﾄﾌｫﾝﾄ", ID_TEXT_DEFAULT_FONT),
    Item("ﾌｫﾝﾄ1", ID_TEXT_FONT1),
    Item("ﾌｫﾝﾄ2", ID_TEXT_FONT2),
};

// Same commands and grouping as kLine, so both routes set the same line style, width and colours.
constexpr MenuItem kPopupLine[] = {
    Item("直線", ID_LINE_STRAIGHT),
    Item("四角", ID_LINE_RECT),
    Item("丸", ID_LINE_ELLIPSE),
    Item("四角（塗りつぶし）", ID_LINE_RECT_FILLED),
    Item("丸（塗りつぶし）", ID_LINE_ELLIPSE_FILLED),
    kSep,
    Item("実線", ID_LINE_SOLID),
    Item("破線", ID_LINE_DASHED),
    kSep,
    Item("線の太さ１", ID_LINE_WIDTH1),
    Item("線の太さ２", ID_LINE_WIDTH2),
    Item("線の太さ３", ID_LINE_WIDTH3),
    Item("線の太さ４", ID_LINE_WIDTH4),
    kSep,
    Item("線の色...", ID_LINE_COLOR),
    Item("塗りの色...", ID_LINE_FILL_COLOR),
};

// The volume row keeps its mnemonic, unlike the four rows above it.
constexpr MenuItem kPopupMusic[] = {
    Item("再生", ID_MUSIC_PLAY),
    Item("停止", ID_MUSIC_STOP),
    Item("ﾘﾋﾟｰﾄ", ID_MUSIC_REPEAT),
    Item("ﾐｭｰｼﾞｯｸ選択", ID_MUSIC_SELECT),
    Item("音量調整(&V)", ID_MUSIC_VOLUME),
};

// A shorter list than kView: five of the bars, without the object bar, the draw tool bar, the page
// list, the zoom steps or the slide show.
constexpr MenuItem kPopupView[] = {
    Item("ﾂｰﾙ ﾊﾞｰ(&T)", ID_VIEW_TOOLBAR),
    Item("ｽﾃｰﾀｽ ﾊﾞｰ(&S)", ID_VIEW_STATUS_BAR),
    Item("描画 ﾊﾞｰ(&B)", ID_VIEW_DRAWBAR),
    Item("ﾐｭｰｼﾞｯｸ ﾊﾞｰ(&M)", ID_VIEW_MUSICBAR),
    Item("ﾃｷｽﾄ編集 ﾊﾞｰ(&E)", ID_VIEW_TEXTBAR),
};

// The context menu proper. Clipboard commands come before undo and redo, the reverse of kEdit, and
// the texts carry no shortcuts although the keys remain in kMainAccelerators.
constexpr MenuItem kPopupBody[] = {
    Item("切り取り", ID_EDIT_CUT),
    Item("ｺﾋﾟｰ", ID_EDIT_COPY),
    Item("貼り付け", ID_EDIT_PASTE),
    Item("削除", ID_OBJECT_DELETE),
    kSep,
    Item("元に戻す", ID_EDIT_UNDO),
    Item("やり直し", ID_EDIT_REDO),
    kSep,
    Item("再描画(&R)", ID_VIEW_REDRAW),
    Popup("ﾂｰﾙ", kPopupTools),
    Popup("ｵﾌﾞｼﾞｪｸﾄ", kPopupObject),
    Popup("ﾃｷｽﾄ", kPopupText),
    Popup("線画", kPopupLine),
    kSep,
    Popup("ﾐｭｰｼﾞｯｸ", kPopupMusic),
    kSep,
    Popup("表示(&V)", kPopupView),
};

// A wrapper with a single row. MenuResource therefore returns a span of size 1, and the 17 rows to
// show are in its first element's children.
constexpr MenuItem kPopupMenu[] = {
    Popup("_ﾎﾟｯﾌﾟｱｯﾌﾟ_", kPopupBody),
};

// In-place menu 6. The top-level separator marks where the embedded server's
// menus are merged in.

constexpr MenuItem kInPlaceFile[] = {
    Item("ｵﾌﾞｼﾞｪｸﾄを閉じる(&X)", ID_CANCEL_EDIT_CNTR),
};

// The top level mixes a popup, a separator and a plain command, so code that builds a bar from it
// cannot assume that every top-level row has children.
constexpr MenuItem kInPlaceMenu[] = {
    Popup("ﾌｧｲﾙ(&F)", kInPlaceFile),
    kSep,
    Item("ﾃｷｽﾄ分割", ID_TEXT_SPLIT),
};

// BMP list browser menu 150 and the one-item menu 110

constexpr MenuItem kBmpListFile[] = {
    Item("ﾃﾞｨﾚｸﾄﾘ変更(&D)", ID_BMPLIST_CHANGEDIR),
    kSep,
    Item("閉じる(&X)", ID_FILE_CLOSE),
};

// A one-popup bar; its close row uses ID_FILE_CLOSE, whereas kCloseMenu uses IDOK.
constexpr MenuItem kBmpListMenu[] = {
    Popup("ﾌｧｲﾙ(&F)", kBmpListFile),
};

// The only row is a command at the top level, with no popup around it.
constexpr MenuItem kCloseMenu[] = {
    Item("閉じる", IDOK),
};

// Accelerators

constexpr Qt::KeyboardModifier Ctrl = Qt::ControlModifier;
// With these typed constants, Ctrl | Qt::Key_C yields a QKeyCombination directly, while Ctrl |
// Shift first forms a set of modifiers and then takes the key.
constexpr Qt::KeyboardModifier Shift = Qt::ShiftModifier;
// Used for Alt+Backspace, the second key for undo.
constexpr Qt::KeyboardModifier Alt = Qt::AltModifier;

// A command may have several rows, as copy has with Ctrl+C and Ctrl+Insert, but each key
// combination appears once, so the order of rows does not decide which command runs. Keep it that
// way when adding a key, and update the text after the tab in the menu row if it shows one.
constexpr Accelerator kMainAccelerators[] = {
    {Ctrl | Qt::Key_C, ID_EDIT_COPY},
    {Ctrl | Qt::Key_Insert, ID_EDIT_COPY},
    {Ctrl | Qt::Key_N, ID_FILE_NEW},
    {Ctrl | Qt::Key_O, ID_FILE_OPEN},
    {Ctrl | Qt::Key_P, ID_FILE_PRINT},
    {Ctrl | Qt::Key_S, ID_FILE_SAVE},
    {Ctrl | Qt::Key_V, ID_EDIT_PASTE},
    {Shift | Qt::Key_Insert, ID_EDIT_PASTE},
    {Alt | Qt::Key_Backspace, ID_EDIT_UNDO},
    {Ctrl | Qt::Key_Z, ID_EDIT_UNDO},
    {Ctrl | Qt::Key_Y, ID_EDIT_REDO},
    {Ctrl | Shift | Qt::Key_Z, ID_EDIT_REDO},
    {QKeyCombination(Qt::Key_Delete), ID_OBJECT_DELETE},
    {Shift | Qt::Key_Delete, ID_EDIT_CUT},
    {Ctrl | Qt::Key_X, ID_EDIT_CUT},
    {Ctrl | Qt::Key_Down, ID_PAGE_NEXT},
    {Ctrl | Qt::Key_Up, ID_PAGE_PREV},
    {QKeyCombination(Qt::Key_Escape), ID_CANCEL_EDIT_CNTR},
    {QKeyCombination(Qt::Key_F1), ID_HELP},
    {Shift | Qt::Key_F1, ID_CONTEXT_HELP},
    {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
    {Shift | Qt::Key_F6, ID_PREV_PANE},
    {QKeyCombination(Qt::Key_F5), ID_VIEW_SLIDESHOW},
    {Ctrl | Shift | Qt::Key_Up, ID_PAGE_MOVE_FORWARD},
    {Ctrl | Shift | Qt::Key_Down, ID_PAGE_MOVE_BACKWARD},
    // "+" is Shift+"=" on most keyboards: Ctrl with either comes to zoom in.
    {Ctrl | Qt::Key_Plus, ID_VIEW_ZOOM_IN},
    {Ctrl | Shift | Qt::Key_Plus, ID_VIEW_ZOOM_IN},
    {Ctrl | Qt::Key_Equal, ID_VIEW_ZOOM_IN},
    {Ctrl | Qt::Key_Minus, ID_VIEW_ZOOM_OUT},
    {Ctrl | Qt::Key_0, ID_VIEW_ZOOM_ACTUAL},
};

// A subset of the main table with the same command for each key. Clipboard, undo, delete, page and
// zoom keys are left out, so this table does not claim them.
constexpr Accelerator kInPlaceAccelerators[] = {
    {Ctrl | Qt::Key_N, ID_FILE_NEW},
    {Ctrl | Qt::Key_O, ID_FILE_OPEN},
    {Ctrl | Qt::Key_S, ID_FILE_SAVE},
    {Ctrl | Qt::Key_P, ID_FILE_PRINT},
    {QKeyCombination(Qt::Key_F6), ID_NEXT_PANE},
    {Shift | Qt::Key_F6, ID_PREV_PANE},
    {Shift | Qt::Key_F1, ID_CONTEXT_HELP},
    {QKeyCombination(Qt::Key_F1), ID_HELP},
    {QKeyCombination(Qt::Key_Escape), ID_CANCEL_EDIT_CNTR},
};

}  // namespace

// The returned span points into a constant array with static storage: it stays valid for the whole
// run and the caller frees nothing. Arrays convert to spans with their length, so adding a row
// needs no change here.
std::span<const MenuItem> MenuResource(int resourceId)
{
    // IDR_MAINFRAME and IDR_CNTR_INPLACE are also cases in AcceleratorTable, so one number selects
    // both the menu and its keys.
    switch (resourceId) {
    case IDR_MAINFRAME:
        return kMenuBar;
    case IDR_POPUP_MENU:
        return kPopupMenu;
    case IDR_CNTR_INPLACE:
        return kInPlaceMenu;
    case IDR_BMPLIST_MENU:
        return kBmpListMenu;
    case IDR_CLOSE_MENU:
        return kCloseMenu;
    default:
        // An unknown number gives an empty span, so a loop over the result simply does nothing.
        return {};
    }
}

// Only two menus have keys of their own. Asking with IDR_POPUP_MENU, for example, gives an empty
// span even though MenuResource knows that number.
std::span<const Accelerator> AcceleratorTable(int resourceId)
{
    switch (resourceId) {
    case IDR_MAINFRAME:
        return kMainAccelerators;
    case IDR_CNTR_INPLACE:
        return kInPlaceAccelerators;
    default:
        return {};
    }
}
