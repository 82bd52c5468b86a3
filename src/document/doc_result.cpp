/*
 * Turns the outcome of reading or writing a document into the user's message, empty on success.
 */
#include "document/doc_result.h"

QString DocResult::Message(const QString& path) const
{
    // The line break belongs to the detail, so an empty detail leaves no blank line.
    QString why = detail.isEmpty() ? QString() : QStringLiteral("\n%1").arg(detail);
    switch (code) {
    case ok:
        return {};
    case unknownSignature:
        return QStringLiteral("きべろんのファイル形式ではありません");
    case noContents:
        return QStringLiteral("%1 はきべろんの文書ではありません。\n文書のデータ（\"Contents\" ストリーム）がありません。").arg(path);
    case cannotRead:
        // Both places are filled in one call, so a "%2" inside the path stays as it is.
        return QStringLiteral("%1 を開けません。%2").arg(path, why);
    case damaged:
        return QStringLiteral("%1 は壊れているため読み込めません。%2").arg(path, why);
    case cannotWrite:
        return QStringLiteral("%1 に保存できません。%2\n元のファイルは変更されていません。").arg(path, why);
    case tooManyObjects:
        return QStringLiteral("%1 に保存できません。%2\n1 つの文書に保存できるオブジェクトは 65535 個までです。元のファイルは変更されていません。")
            .arg(path, why);
    }
    return {};
}
