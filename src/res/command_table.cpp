/*
 * Holds a compile-time table of commands, sorted by number, beside a smaller table of other
 * strings, and answers lookups by number or by name. A number goes through FindCommand, a binary
 * search, and CommandName, CommandPrompt, CommandToolTip and ResourceString build their QString
 * from the row it returns. ResourceString tries the string table first and falls back on the
 * command row. The static_assert keeps the order that the search depends on, so a new row has to
 * go in at its numeric place. Both tables are constant, so lookups change no state and need no
 * setup call.
 */
#include "res/command_table.h"

#include <algorithm>

#include "res/resource.h"

namespace {

// Short aliases for the last column of the table. An N row carries nullptr as its text, while P
// and F rows carry a string. The lookups below test the text and not the source, so the two
// columns have to agree.
constexpr CommandString P = CommandString::Program;
constexpr CommandString F = CommandString::Framework;
constexpr CommandString N = CommandString::None;

// #id turns the identifier as written into the name, because a macro argument next to # is not
// expanded first. Wrapping CMD in another macro would expand an id that is itself a macro, and the
// name would become its number.
#define CMD(id, text, source) CommandInfo{id, #id, text, source}

// Framework commands that the program's string table does not override carry
// texts of our own in the style of the overridden ones.
constexpr CommandInfo kCommands[] = {
    CMD(ID_CANCEL_EDIT_CNTR, "編集中のｵﾌﾞｼﾞｪｸﾄを閉じる\nｵﾌﾞｼﾞｪｸﾄを閉じる", P),
    CMD(ID_TOOL_CURSOR, "カーソルを選択する\nカーソルを選択", P),
    CMD(ID_TOOL_TEXT, "テキストを入力する\nテキスト入力", P),
    CMD(ID_TOOL_BITMAP, "ﾋﾞｯﾄﾏｯﾌﾟを貼り付ける\nﾋﾞｯﾄﾏｯﾌﾟ貼り付け", P),
    CMD(ID_MUSIC_PLAY, "ﾊﾞｯｸﾐｭｰｼﾞｯｸを演奏する\nﾊﾞｯｸﾐｭｰｼﾞｯｸ再生", P),
    CMD(ID_MUSIC_STOP, "ﾊﾞｯｸﾐｭｰｼﾞｯｸの演奏を停止します\nﾊﾞｯｸﾐｭｰｼﾞｯｸの停止", P),
    CMD(ID_MUSIC_REPEAT, "ﾊﾞｯｸﾐｭｰｼﾞｯｸをﾘﾋﾟｰﾄ演奏します\nﾊﾞｯｸﾐｭｰｼﾞｯｸﾘﾋﾟｰﾄ演奏", P),
    CMD(ID_MUSIC_SELECT, "演奏するﾊﾞｯｸﾐｭｰｼﾞｯｸを選択します\nﾊﾞｯｸﾐｭｰｼﾞｯｸの選択", P),
    CMD(ID_OBJECT_FORWARD, "ｵﾌﾞｼﾞｪｸﾄの表示順を１つ前にします\n表示順を１つ前へ", P),
    CMD(ID_OBJECT_BACKWARD, "ｵﾌﾞｼﾞｪｸﾄの表示順を１つ後ろにします\n表示順を１つ後ろへ", P),
    CMD(ID_OBJECT_TO_BACK, "ｵﾌﾞｼﾞｪｸﾄの表示順を一番後ろにします\n表示順を一番後ろへ", P),
    CMD(ID_OBJECT_TRANSPARENT, "ｵﾌﾞｼﾞｪｸﾄを透かして表示する\nｵﾌﾞｼﾞｪｸﾄを透かす", P),
    CMD(ID_OBJECT_TO_FRONT, "ｵﾌﾞｼﾞｪｸﾄの表示順を一番前にします\n表示順を一番前へ", P),
    CMD(ID_VIEW_DRAWBAR, "描画 ﾊﾞｰの表示/非表示\n描画 ﾊﾞｰの表示/非表示", P),
    CMD(ID_VIEW_MUSICBAR, nullptr, N),
    CMD(ID_TEXT_BOLD, "ﾃｷｽﾄをﾎﾞﾙﾄﾞに設定／解除する\nﾎﾞﾙﾄﾞの変更", P),
    CMD(ID_TEXT_ITALIC, "ﾃｷｽﾄをｲﾀﾘｯｸに設定／解除する\nｲﾀﾘｯｸの変更", P),
    CMD(ID_TEXT_UNDERLINE, "ﾃｷｽﾄをｱﾝﾀﾞｰﾗｲﾝに設定／解除する\nｱﾝﾀﾞｰﾗｲﾝの変更", P),
    CMD(ID_TEXT_FONT, "ﾃｷｽﾄﾌｫﾝﾄを変更する\nﾌｫﾝﾄの変更", P),
    CMD(ID_TEXT_SMALLER, "ﾌｫﾝﾄを小さくする\nﾌｫﾝﾄを小さく", P),
    CMD(ID_TEXT_LARGER, "ﾌｫﾝﾄを大きくする\nﾌｫﾝﾄを大きく", P),
    CMD(ID_VIEW_TEXTBAR, "ﾃｷｽﾄ編集 ﾊﾞｰの表示/非表示\nﾃｷｽﾄ編集 ﾊﾞｰの表示/非表示", P),
    CMD(ID_MUSIC_VOLUME, "音量の調整を呼び出す\n音量の調整", P),
    CMD(ID_PAGE_PREV, "前ﾍﾟｰｼﾞを表示する\n前ﾍﾟｰｼﾞ", P),
    CMD(ID_PAGE_NEXT, "次ﾍﾟｰｼﾞを表示する\n次ﾍﾟｰｼﾞ", P),
    CMD(ID_PAGE_GOTO, "指定ﾍﾟｰｼﾞを表示します\n指定ﾍﾟｰｼﾞ", P),
    CMD(ID_OBJECT_DELETE, "ｵﾌﾞｼﾞｪｸﾄを削除する\n削除", P),
    CMD(ID_TEXT_EDIT, "選択されたﾃｷｽﾄを編集する\nﾃｷｽﾄ編集", P),
    CMD(ID_BMPLIST_CHANGEDIR, nullptr, N),
    CMD(ID_OBJECT_ALIGN_LEFT, "選択されたオブジェクトを左寄せに配置します\n左寄せ", P),
    CMD(ID_OBJECT_ALIGN_CENTER, "選択されたオブジェクトを中央に配置します\n中央", P),
    CMD(ID_OBJECT_ALIGN_RIGHT, "選択されたオブジェクトを右寄せに配置します\n右寄せ", P),
    CMD(ID_VIEW_OBJECTBAR, "ｵﾌﾞｼﾞｪｸﾄ編集 ﾊﾞｰの表示/非表示\nｵﾌﾞｼﾞｪｸﾄ編集 ﾊﾞｰの表示/非表示", P),
    CMD(ID_PAGE_ADD, "ページを追加する\nページ追加", P),
    CMD(ID_PAGE_DELETE, "ページを削除します\nページ削除", P),
    CMD(ID_OPTION_CURDIR, "ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘを変更する\nｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘ変更", P),
    CMD(ID_OPTION_GRID_VIEW, "ｸﾞﾘｯﾄﾞ線の表示／非表示\nｸﾞﾘｯﾄﾞの表示／非表示", P),
    CMD(ID_OPTION_FRAME_VIEW, "ｵﾌﾞｼﾞｪｸﾄ枠の表示／非表示\nｵﾌﾞｼﾞｪｸﾄ枠の表示／非表示", P),
    CMD(ID_FILE_IMPORT_TEXT, "ﾃｷｽﾄﾌｧｲﾙを取り込む\nﾃｷｽﾄﾌｧｲﾙ取り込み", P),
    CMD(ID_OPTION_TEXT_IMPORT, "ﾃｷｽﾄ取り込みのｵﾌﾟｼｮﾝを変更する\nﾃｷｽﾄ取り込みｵﾌﾟｼｮﾝ変更", P),
    CMD(ID_TEXT_ALIGN_LEFT, "ﾃｷｽﾄを左寄せに表示します\nﾃｷｽﾄの左寄せ", P),
    CMD(ID_TEXT_ALIGN_CENTER, "ﾃｷｽﾄを中央に表示します\nﾃｷｽﾄの中央", P),
    CMD(ID_TEXT_ALIGN_RIGHT, "ﾃｷｽﾄを右寄せに表示します\nﾃｷｽﾄの右寄せ", P),
    CMD(ID_TEXT_JUSTFIT, "枠にﾌｫﾝﾄをｼﾞｬｽﾄﾌｨｯﾄする\nｼﾞｬｽﾄﾌｨｯﾄ", P),
    CMD(ID_OPTION_FONT1, "簡易ﾌｫﾝﾄ１を変更する\nﾌｫﾝﾄ1の変更", P),
    CMD(ID_OPTION_FONT2, "簡易ﾌｫﾝﾄ2を変更する\nﾌｫﾝﾄ2の変更", P),
    CMD(ID_TEXT_FONT1, "ﾌｫﾝﾄ1にﾌｫﾝﾄを変更する\nﾌｫﾝﾄ1に変更", P),
    CMD(ID_TEXT_FONT2, "ﾌｫﾝﾄ2にﾌｫﾝﾄを変更する\nﾌｫﾝﾄ2に変更", P),
    CMD(ID_OPTION_DEFAULT_FONT, nullptr, N),
    CMD(ID_OPTION_BMPLIST, "BMP一覧表示のｵﾌﾟｼｮﾝを変更する\nBMP一覧ｵﾌﾟｼｮﾝの変更", P),
    CMD(ID_TEXT_DEFAULT_FONT, "ﾃﾞﾌｫﾙﾄﾌｫﾝﾄにﾌｫﾝﾄを変更する\nﾃﾞﾌｫﾙﾄﾌｫﾝﾄに変更", P),
    CMD(ID_TEXT_SPLIT, nullptr, N),
    CMD(ID_TEXT_JOIN, "複数のﾃｷｽﾄを1つにまとめる\n複数ﾃｷｽﾄの結合", P),
    CMD(ID_OPTION_COLORS, "枠の色や背景色を変更する\n色の変更", P),
    CMD(ID_LINE_STRAIGHT, "直線を描く\n直線", P),
    CMD(ID_LINE_RECT, "四角を描く\n四角", P),
    CMD(ID_LINE_ELLIPSE, "丸を描く\n丸", P),
    CMD(ID_LINE_RECT_FILLED, "四角（塗りつぶし）を描く\n四角（塗りつぶし）", P),
    CMD(ID_LINE_ELLIPSE_FILLED, "丸（塗りつぶし）を描く\n丸（塗りつぶし）", P),
    CMD(ID_LINE_FREEHAND, "自由曲線を描く\n自由曲線", P),
    CMD(ID_LINE_WIDTH1, "線の太さ１\n線の太さ１", P),
    CMD(ID_LINE_WIDTH2, "線の太さ２\n線の太さ２", P),
    CMD(ID_LINE_WIDTH3, "線の太さ３\n線の太さ３", P),
    CMD(ID_LINE_WIDTH4, "線の太さ４\n線の太さ４", P),
    CMD(ID_VIEW_DRAWTOOLBAR, "Drawﾂｰﾙ ﾊﾞｰの表示/非表示\nDrawﾂｰﾙ ﾊﾞｰの表示/非表示", P),
    CMD(ID_TOOL_LINE, "線画ツールで絵を描く\n線画ツール", P),
    CMD(ID_LINE_DASHED, "破線で描く\n破線", P),
    CMD(ID_LINE_SOLID, "実線で描く\n実線", P),
    CMD(ID_VIEW_REDRAW, "画面を再描画す\n再描画", P),
    CMD(ID_OPTION_GRID_PUT, "ｸﾞﾘｯﾄﾞへ配置する\nｸﾞﾘｯﾄﾞへ配置", P),
    CMD(ID_TEXT_FRAME_FIT, "枠をﾃｷｽﾄｻｲｽﾞにする\n枠のﾌｨｯﾄ", P),
    CMD(ID_FILE_EXPORT_PDF, "全ﾍﾟｰｼﾞを PDF ﾌｧｲﾙに書き出す\nPDF に書き出し", P),
    CMD(ID_FILE_EXPORT_PNG, "各ﾍﾟｰｼﾞを PNG 画像にしてﾌｫﾙﾀﾞに書き出す\nPNG に書き出し", P),
    CMD(ID_FILE_EXPORT_EPUB, "電子書籍 (EPUB) に書き出す\nEPUB に書き出し", P),
    CMD(ID_FILE_EXPORT_BOOKLET, "二つ折りの小冊子にする PDF ﾌｧｲﾙを書き出す\n小冊子 PDF に書き出し", P),
    CMD(ID_VIEW_SLIDESHOW, "ﾍﾟｰｼﾞを画面いっぱいに表示して読む\nｽﾗｲﾄﾞｼｮｰ", P),
    CMD(ID_PAGE_MOVE_FORWARD, "現在のﾍﾟｰｼﾞを1つ前へ移動する\nﾍﾟｰｼﾞを前へ移動", P),
    CMD(ID_PAGE_MOVE_BACKWARD, "現在のﾍﾟｰｼﾞを1つ後ろへ移動する\nﾍﾟｰｼﾞを後ろへ移動", P),
    CMD(ID_PAGE_DUPLICATE, "現在のﾍﾟｰｼﾞの複製を次のﾍﾟｰｼﾞに作る\nﾍﾟｰｼﾞの複製", P),
    CMD(ID_VIEW_PAGE_SORTER, "全ﾍﾟｰｼﾞの縮小図の一覧の表示/非表示\nﾍﾟｰｼﾞ一覧", P),
    CMD(ID_VIEW_ZOOM_IN, "ﾍﾟｰｼﾞを拡大して表示する\n拡大", P),
    CMD(ID_VIEW_ZOOM_OUT, "ﾍﾟｰｼﾞを縮小して表示する\n縮小", P),
    CMD(ID_VIEW_ZOOM_ACTUAL, "ﾍﾟｰｼﾞを等倍 (100%) で表示する\n等倍", P),
    CMD(ID_VIEW_ZOOM_PAGE, "ﾍﾟｰｼﾞ全体がｳｨﾝﾄﾞｳに入るように表示する\nﾍﾟｰｼﾞ全体", P),
    CMD(ID_VIEW_ZOOM_WIDTH, "ﾍﾟｰｼﾞの幅をｳｨﾝﾄﾞｳの幅に合わせる\n幅に合わせる", P),
    CMD(ID_LINE_COLOR, "線の色を選ぶ\n線の色", P),
    CMD(ID_LINE_FILL_COLOR, "塗りつぶしの色を選ぶ\n塗りの色", P),
    CMD(ID_OBJECT_ROTATE_RIGHT, "ｵﾌﾞｼﾞｪｸﾄを右へ90°回転する\n右へ90°回転", P),
    CMD(ID_OBJECT_ROTATE_LEFT, "ｵﾌﾞｼﾞｪｸﾄを左へ90°回転する\n左へ90°回転", P),
    CMD(ID_OBJECT_FLIP_HORZ, "ｵﾌﾞｼﾞｪｸﾄの左右を反転する\n左右反転", P),
    CMD(ID_OBJECT_FLIP_VERT, "ｵﾌﾞｼﾞｪｸﾄの上下を反転する\n上下反転", P),
    CMD(ID_OBJECT_ORIGINAL_SIZE, "画像を元の大きさに戻す\n元の大きさ", P),
    CMD(ID_OPTION_SMOOTH_PICTURES, "拡大・縮小した画像をなめらかに表示する\n画像をなめらかに表示", P),
    CMD(ID_TEXT_VERTICAL, "ﾃｷｽﾄを縦書きに設定／解除する\n縦書きの変更", P),
    CMD(ID_OPTION_KINSOKU, "行頭・行末に来てはいけない文字を避けて改行する\n禁則処理", P),
    CMD(ID_OPTION_RUBY, "《》で書かれたﾙﾋﾞを文字の上に小さく表示する\nﾙﾋﾞ表示", P),

    CMD(ID_FILE_NEW, "新規にﾌｧｲﾙを作成\n新規ﾌｧｲﾙ", P),
    CMD(ID_FILE_OPEN, "既存のﾌｧｲﾙを開く\n開く", P),
    CMD(ID_FILE_CLOSE, "作業中のﾌｧｲﾙを閉じる\n閉じる", F),
    CMD(ID_FILE_SAVE, "作業中のﾌｧｲﾙを保存\n保存", P),
    CMD(ID_FILE_SAVE_AS, "作業中のﾌｧｲﾙに名前を付けて保存\n名前をつけて保存", P),
    CMD(ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀ/印刷設定の変更\nﾌﾟﾘﾝﾀの設定", P),
    CMD(ID_FILE_PRINT, "作業中のﾌｧｲﾙを印刷\n印刷", P),
    CMD(ID_FILE_PRINT_DIRECT, "現在の設定で作業中のﾌｧｲﾙを印刷\n印刷", F),
    CMD(ID_FILE_PRINT_PREVIEW, "ﾌﾙｽｸﾘｰﾝで表示\n印刷ﾌﾟﾚﾋﾞｭｰ", P),
    CMD(ID_FILE_MRU_FILE1, "指定のﾌｧｲﾙを開く", P),
    CMD(ID_FILE_MRU_FILE2, "指定のﾌｧｲﾙを開く", P),
    CMD(ID_FILE_MRU_FILE3, "指定のﾌｧｲﾙを開く", P),
    CMD(ID_FILE_MRU_FILE4, "指定のﾌｧｲﾙを開く", P),
    CMD(ID_EDIT_COPY, "選択範囲をｺﾋﾟｰしてｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\nｺﾋﾟ-", P),
    CMD(ID_EDIT_CUT, "選択範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存\n切り取り", P),
    CMD(ID_EDIT_PASTE, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容を貼り付け\n貼り付け", P),
    CMD(ID_EDIT_PASTE_LINK, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの内容をﾘﾝｸして貼り付け\nﾘﾝｸ貼り付け", F),
    CMD(ID_EDIT_UNDO, "直前に行った動作を元に戻す\n元に戻す", P),
    CMD(ID_EDIT_REDO, "元に戻した動作をやり直す\nやり直し", F),
    CMD(ID_APP_ABOUT, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報", P),
    CMD(ID_APP_EXIT, "きべろんを終了し、ﾌｧｲﾙの保存を指示\n終了", P),
    CMD(ID_HELP_FINDER, "ﾍﾙﾌﾟのﾄﾋﾟｯｸを一覧表示\nﾄﾋﾟｯｸの検索", F),
    CMD(ID_CONTEXT_HELP, "ﾎﾞﾀﾝ、ﾒﾆｭｰ、ｳｨﾝﾄﾞｳのﾍﾙﾌﾟを表示\nﾍﾙﾌﾟ", F),
    CMD(ID_HELP, "作業中の画面のﾍﾙﾌﾟを表示\nﾍﾙﾌﾟ", F),
    CMD(ID_DEFAULT_HELP, "ﾍﾙﾌﾟの目次を表示\nﾍﾙﾌﾟ", F),
    CMD(ID_NEXT_PANE, "次のｳｨﾝﾄﾞｳ ﾍﾟｲﾝに切り替え\n次のﾍﾟｲﾝ", F),
    CMD(ID_PREV_PANE, "前のｳｨﾝﾄﾞｳ ﾍﾟｲﾝに切り替え\n前のﾍﾟｲﾝ", F),
    CMD(ID_OLE_INSERT_NEW, "OLEｵﾌﾞｼﾞｪｸﾄの作成と貼り付け\n新規OLEｵﾌﾞｼﾞｪｸﾄ", P),
    CMD(ID_OLE_EDIT_LINKS, "ﾘﾝｸされたｵﾌﾞｼﾞｪｸﾄを編集\nﾘﾝｸの編集", F),
    CMD(ID_OLE_EDIT_CONVERT, "ｵﾌﾞｼﾞｪｸﾄの種類を変換\nｵﾌﾞｼﾞｪｸﾄの変換", F),
    CMD(ID_OLE_VERB_FIRST, "埋め込みｵﾌﾞｼﾞｪｸﾄを起動", F),
    CMD(ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰの表示/非表示\nﾂｰﾙ ﾊﾞｰの表示/非表示", P),
    CMD(ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰの表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示/非表示", P),
};

#undef CMD

// Runs at compile time and compares neighbours, which is enough to prove the whole table sorted.
constexpr bool Ascending()
{
    for (std::size_t i = 1; i < std::size(kCommands); ++i) {
        // The test is >= and not >, so a repeated number fails too: with ids 10, 12, 12 the pair
        // at i = 2 gives 12 >= 12 and the result is false.
        if (kCommands[i - 1].id >= kCommands[i].id)
            return false;
    }
    return true;
}
// A row in the wrong place stops the build here. Without this check lower_bound could miss a
// command that is in the table, and its name and texts would come back empty.
static_assert(Ascending(), "the command table is searched by number");

// A string that belongs to no command row. ResourceString converts text from UTF-8 without a null
// test, so a row needs a real string.
struct StringEntry {
    int id;
    const char* text;
};

// Scanned from the top, so the rows need no numeric order, and the first of two rows with the same
// id would win. The IDR_MAINFRAME string is a list of fields parted by newlines. Its second field
// is empty but holds its place, and dropping it would shift the later ones.
constexpr StringEntry kStrings[] = {
    {IDP_OLE_INIT_FAILED, "OLE の初期化に失敗しました。OLE ﾗｲﾌﾞﾗﾘが正しいﾊﾞｰｼﾞｮﾝのものか確認してください。"},
    {IDP_FAILED_TO_CREATE,
     "ｵﾌﾞｼﾞｪｸﾄの作成に失敗しました。ｼｽﾃﾑ ﾚｼﾞｽﾄﾘにｵﾌﾞｼﾞｪｸﾄが登録されているか確認してください。"},
    {ID_INDICATOR_DATE, "Date"},
    {ID_INDICATOR_TIME, "Time"},
    {IDP_CLIPBOARD_OPEN_FAILED, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞを開くのに失敗しました!"},
    {IDR_MAINFRAME, "きべろん\n\nKivelo\nきべろん ﾌｧｲﾙ (*.kvn)\n.KVN\nKivelon.Document\nKivelo Document"},
    {AFX_IDS_APP_TITLE, "Kivelon"},
    {AFX_IDS_IDLEMESSAGE, "ﾍﾙﾌﾟを表示するには [F1] を押してください。"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
    {ID_INDICATOR_KANA, "ｶﾅ"},
    {IDS_TIP_TEXT_EDIT_END, "テキスト編集を終了する"},
    {IDS_TIP_TEXT_SPLIT, "テキストを２つに分割する"},
    {AFX_IDS_UNTITLED, "Untitled"},
    {IDS_REGISTRY_KEY, "K-LUMARO"},
    {ID_INDICATOR_MUSIC, "MUSIC"},
    {ID_INDICATOR_PAGE, "PAGE"},
};

}  // namespace

std::span<const CommandInfo> AllCommands()
{
    // The span views the static table itself, so it stays valid for the life of the program.
    return kCommands;
}

const CommandInfo* FindCommand(int id)
{
    // lower_bound gives the first row whose id is not below the wanted one. That is the match, or
    // the place where it would stand, or the end when the number is above the last id.
    auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), id,
                               [](const CommandInfo& c, int value) { return c.id < value; });
    // The end test must come before the id is read. The returned pointer leads into the static
    // table, so the caller neither frees it nor has to copy the row.
    return it != std::end(kCommands) && it->id == id ? &*it : nullptr;
}

const CommandInfo* FindCommandByName(std::string_view name)
{
    // The table is ordered by number and not by name, so this walks it from the start.
    for (const CommandInfo& c : kCommands) {
        // Compares the characters of the whole name, with case, because one side is a string_view.
        if (name == c.name)
            return &c;
    }
    return nullptr;
}

QString CommandName(int id)
{
    const CommandInfo* c = FindCommand(id);
    // Names are C++ identifiers in plain ASCII, so Latin-1 is enough here, while the texts need
    // UTF-8.
    return c ? QString::fromLatin1(c->name) : QString();
}

QString CommandPrompt(int id)
{
    const CommandInfo* c = FindCommand(id);
    // An unknown number and a row without text both give an empty result.
    if (!c || !c->text)
        return {};
    const QString text = QString::fromUtf8(c->text);
    // Field 0 ends at the first newline. A text without one, such as that of ID_FILE_MRU_FILE1, is
    // returned whole.
    return text.section(QLatin1Char('\n'), 0, 0);
}

QString CommandToolTip(int id)
{
    const CommandInfo* c = FindCommand(id);
    if (!c || !c->text)
        return {};
    const QString text = QString::fromUtf8(c->text);
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    // With no newline the tip is empty and does not repeat the prompt. For ID_FILE_SAVE the prompt
    // is "作業中のﾌｧｲﾙを保存" and the tip is "保存".
    return newline < 0 ? QString() : text.mid(newline + 1);
}

QString ResourceString(int id)
{
    // This table is searched before the commands, so a number present in both would yield the
    // string from here.
    for (const StringEntry& s : kStrings) {
        if (s.id == id)
            return QString::fromUtf8(s.text);
    }
    const CommandInfo* c = FindCommand(id);
    // The newline stays in the result, so a caller gets prompt and tip together and has to split
    // them itself.
    return c && c->text ? QString::fromUtf8(c->text) : QString();
}
