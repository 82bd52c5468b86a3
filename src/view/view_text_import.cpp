// Importing text files: the file dialog, the import with its questions and
// messages, and the import options kept in the profile.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "document/page_canvas.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "res/resource.h"
#include "text/text_import.h"
#include "text/text_import_dlg.h"
#include "view/kivelon_view.h"

namespace {
using profile::kOptTextCheck;
using profile::kOptTextLine;
using profile::kOptTextMode;
using profile::kSettings;
}  // namespace

void CKivelonView::BuildTextImportCommands()
{
    OnCommand(ID_FILE_IMPORT_TEXT, [this](int) { OnFileImportText(); });
    OnCommand(ID_OPTION_TEXT_IMPORT, [this](int) { OnOptionTextImport(); });
}

// A chooser set in m_pfnChooseTextFile takes the place of the file dialog. An empty path from
// either means that nothing was chosen, and nothing is imported.
void CKivelonView::OnFileImportText()
{
    QString path;
    if (m_pfnChooseTextFile) {
        path = m_pfnChooseTextFile();
    } else {
        path = QFileDialog::getOpenFileName(this, QStringLiteral("ﾃｷｽﾄﾌｧｲﾙの読み込み"), QDir::currentPath(),
                                            QStringLiteral("ﾃｷｽﾄ ﾌｧｲﾙ (*.txt *.TXT);;すべてのﾌｧｲﾙ (*)"));
    }
    if (!path.isEmpty())
        ImportTextFile(QFileInfo(path).absoluteFilePath());
}

// Every check that can refuse the file comes before ImportTextLines(), so a refused or cancelled
// import leaves the canvas alone. The file is opened before the options are asked for, so an
// unreadable one is reported without a needless dialog.
void CKivelonView::ImportTextFile(const QString& path)
{
    QFile file;
    if (Status s = OpenFileForReading(path, kMaxImportFileSize, &file); !s.Ok()) {
        ShowStatusMessage(s.Message());
        return;
    }
    // Copies, because what is chosen in the dialog below holds for this import only; the kept
    // options change in OnOptionTextImport().
    int lines = m_nImportLines;
    int mode = m_nImportMode;
    if (m_bImportCheck) {
        CTextImportDlg dlg(this);
        dlg.SetLines(lines);
        dlg.SetMode(mode);
        if (dlg.DoModal() != IDOK)
            return;
        lines = dlg.GetLines();
        mode = dlg.GetMode();
    }
    const ImportSource source = ReadImportSource(file);
    file.close();
    // Opening was given the same bound, but the reading can still find the file too large, so the
    // result is tested as well.
    if (source.tooLarge) {
        ShowStatusMessage(Status(Status::cannotRead, TooLargeText(kMaxImportFileSize), path).Message());
        return;
    }
    if (source.notText) {
        AfxMessageBox(QStringLiteral("%1 はテキストファイルではないため、読み込みませんでした。").arg(QFileInfo(path).fileName()),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The two lists run in parallel: entry i of unencodableLines is the line on which character i
    // stands. One message names them all.
    if (!source.unencodable.empty()) {
        QStringList where;
        for (std::size_t i = 0; i < source.unencodable.size(); ++i)
            where << QStringLiteral("%1行目 %2")
                         .arg(source.unencodableLines[i])
                         .arg(DescribeCharacters({source.unencodable[i]}));
        AfxMessageBox(QStringLiteral("%1 にはシフトJISで表せない文字があるため、読み込みませんでした。\n%2")
                          .arg(QFileInfo(path).fileName(), where.join(QLatin1Char('\n'))),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A read error does not end the import: after the message, the bytes held in source are still
    // placed on the pages.
    if (source.readFailed)
        AfxMessageBox(QStringLiteral("ﾃｷｽﾄ読み込み中にエラーが発生しました"), MB_OK);
    const ImportPages pages = ImportTextLines(*m_pCanvas, source.bytes, lines, mode);
    // The range of pages is told only when importing by lines, the mode that can spread a text
    // over several pages.
    if (mode == IMPORT_BY_LINES)
        AfxMessageBox(QStringLiteral("%1～%2ページに読み込まれました。").arg(pages.first).arg(pages.last), MB_OK);
    if (pages.runsPast)
        AfxMessageBox(QStringLiteral("読み込んだテキストは、文字の大きさを最小の %1 にしても枠に収まりません。"
                                     "収まらない部分は表示されません。\n"
                                     "ｵﾌﾟｼｮﾝ → ﾃｷｽﾄ取り込みｵﾌﾟｼｮﾝ変更 で「最大読み込み行数にしたがって読み込む」を"
                                     "選ぶと、何ページかに分けて読み込めます。")
                          .arg(JUSTFIT_SMALLEST_HEIGHT),
                      MB_OK | MB_ICONEXCLAMATION);
}

// Members and profile change together, and only after OK: the members serve the next import in
// this view, the profile keeps the choice beyond it.
void CKivelonView::OnOptionTextImport()
{
    CTextImportOptionsDlg dlg(this);
    dlg.SetLines(m_nImportLines);
    dlg.SetMode(m_nImportMode);
    dlg.SetCheck(m_bImportCheck);
    if (dlg.DoModal() != IDOK)
        return;
    m_nImportLines = dlg.GetLines();
    m_nImportMode = dlg.GetMode();
    m_bImportCheck = dlg.GetCheck();
    WriteProfileInt(kSettings, kOptTextLine, m_nImportLines);
    WriteProfileInt(kSettings, kOptTextMode, m_nImportMode);
    WriteProfileInt(kSettings, kOptTextCheck, m_bImportCheck);
}
