/*
 * Turns a status code, path and detail into Japanese text for the user, and an errno value into a
 * sentence of its own. Message() prepares the path, the detail and the note on the file's fate
 * first, then each case takes the pieces it needs. Neither function changes any state.
 */
#include "platform/status.h"

#include <QDir>
#include <cerrno>

QString Status::Message() const
{
    const QString file = QDir::toNativeSeparators(m_path);
    // The line break belongs to the detail, so an empty detail leaves no blank line in the
    // message.
    const QString why = m_detail.isEmpty() ? QString() : QStringLiteral("\n%1").arg(m_detail);
    // Only the two save failures, cannotWrite and tooManyObjects, show this.
    const QString kept = m_bNoOriginal ? QStringLiteral("ファイルは作成されていません。")
                                       : QStringLiteral("元のファイルは変更されていません。");
    switch (m_code) {
    case ok:
        return {};
    case unknownSignature:
        return QStringLiteral("きべろんのファイル形式ではありません");
    case noContents:
        return QStringLiteral("%1 はきべろんの文書ではありません。\n文書のデータ（\"Contents\" ストリーム）がありません。")
            .arg(file);
    case cannotRead:
        // One arg() call fills both places in a single pass, so a path such as "a%2.txt" keeps its
        // "%2"; chained calls would put the detail there.
        return QStringLiteral("%1 を開けません。%2").arg(file, why);
    case damaged:
        return QStringLiteral("%1 は壊れているため読み込めません。%2").arg(file, why);
    case cannotWrite:
        return QStringLiteral("%1 に保存できません。%2\n%3").arg(file, why, kept);
    case tooManyObjects:
        return QStringLiteral("%1 に保存できません。%2\n1 つの文書に保存できるオブジェクトは 65535 個までです。%3")
            .arg(file, why, kept);
    case tooManyPages:
        return QStringLiteral("%1 はページが多すぎるため出力できません。%2").arg(file, why);
    case cannotDraw:
        return QStringLiteral("%1 に出力できません。%2").arg(file, why);
    }
    // A code that matches no case gives an empty string, just as ok does.
    return {};
}

// The caller passes the errno value in, so later calls that change errno do not matter here.
QString SystemErrorText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスが拒否されました。");
    case ENOENT:
        return QStringLiteral("ファイルまたはフォルダが見つかりません。");
    case ENOTDIR:
        return QStringLiteral("パスの途中にフォルダでないものがあります。");
    case EISDIR:
        return QStringLiteral("フォルダです。");
    case ENOSPC:
        return QStringLiteral("ディスクの空き領域が足りません。");
    case EDQUOT:
        return QStringLiteral("ディスクの使用量の制限を超えました。");
    case EROFS:
        return QStringLiteral("書き込みのできないディスクです。");
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます。");
    case ENAMETOOLONG:
        return QStringLiteral("名前が長すぎます。");
    case ELOOP:
        return QStringLiteral("シンボリックリンクが多すぎます。");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます。");
    case ENOMEM:
        return QStringLiteral("メモリが足りません。");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("ファイルは使用中です。");
    case EEXIST:
        return QStringLiteral("同じ名前のファイルがあります。");
    case EXDEV:
        return QStringLiteral("別のディスクへは移せません。");
    case EIO:
        return QStringLiteral("ディスクの読み書き中にエラーが発生しました。");
    default:
        // The number is kept so that an unlisted error can still be identified.
        return QStringLiteral("エラーが発生しました（エラー番号 %1）。").arg(error);
    }
}
