/*
 * Runs the export commands of the editor, one at a time. OnExport asks for a target and passes it
 * to Start, which creates a CExportJob and a progress dialog; the job's signals then move the
 * dialog and end in OnFinished. m_pJob both owns the running job and marks the exporter as busy:
 * while it is set, the commands are disabled and Start refuses.
 */
#include "app/export_commands.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProgressDialog>
#include <climits>

#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/message_box.h"
#include "res/resource.h"

namespace {

// Shown only for exports that take longer than this.
constexpr int kProgressDelayMs = 400;

// One row describes a kind from menu command to file dialog. A null suffix switches the whole path
// to folders: a folder dialog, no suffix in the suggestion and a question before existing pages
// are replaced.
struct KindInfo {
    ExportKind kind;
    int command;
    const char* suffix;  // nullptr: a folder
    const char* filter;
    const char* caption;
};
constexpr KindInfo kKinds[] = {
    {ExportKind::pdf, ID_FILE_EXPORT_PDF, "pdf", "PDF ﾌｧｲﾙ (*.pdf)", "PDF に書き出す"},
    {ExportKind::png, ID_FILE_EXPORT_PNG, nullptr, nullptr, "PNG を書き出すﾌｫﾙﾀﾞ"},
    {ExportKind::epub, ID_FILE_EXPORT_EPUB, "epub", "EPUB 電子書籍 (*.epub)", "EPUB に書き出す"},
    {ExportKind::booklet, ID_FILE_EXPORT_BOOKLET, "pdf", "PDF ﾌｧｲﾙ (*.pdf)", "小冊子 PDF に書き出す"},
};

const KindInfo& Info(ExportKind kind)
{
    for (const KindInfo& k : kKinds)
        if (k.kind == kind)
            return k;
    // A kind without a row is treated as pdf, so callers get a valid reference in any case.
    return kKinds[0];
}

// The book's name, as a file and as a title: its file's, or "文書" before it has one.
QString BookName(const CKivelonDoc& doc)
{
    // Only the last suffix is dropped: "book.v2.kvn" gives "book.v2".
    return doc.GetPathName().isEmpty() ? QStringLiteral("文書") : QFileInfo(doc.GetPathName()).completeBaseName();
}

QString BookFolder(const CKivelonDoc& doc)
{
    return doc.GetPathName().isEmpty() ? QDir::currentPath() : QFileInfo(doc.GetPathName()).absolutePath();
}

}  // namespace

CExportCommands::CExportCommands(std::function<CKivelonDoc*()> doc, std::function<QWidget*()> window, QObject* parent)
    : QObject(parent), m_fnDoc(std::move(doc)), m_fnWindow(std::move(window))
{
    for (const KindInfo& k : kKinds) {
        const ExportKind kind = k.kind;
        OnCommand(k.command, [this, kind](int) { OnExport(kind); });
        // One export at a time.
        OnUpdate(k.command, [this](CCmdUI* ui) { ui->Enable(!m_pJob); });
    }
}

CExportCommands::~CExportCommands()
{
    // The dialog goes first because its canceled signal leads to the job.
    delete m_pProgress;
    m_pJob.reset();
}

QString CExportCommands::AskTarget(ExportKind kind, const QString& suggested)
{
    // A function set here replaces both dialogs; like them, it cancels the export by returning an
    // empty string.
    if (m_pfnAskTarget)
        return m_pfnAskTarget(kind, suggested);
    const KindInfo& k = Info(kind);
    const QString caption = QString::fromUtf8(k.caption);
    if (!k.suffix)
        return QFileDialog::getExistingDirectory(m_fnWindow(), caption, suggested);
    return QFileDialog::getSaveFileName(m_fnWindow(), caption, suggested, QString::fromUtf8(k.filter));
}

void CExportCommands::OnExport(ExportKind kind)
{
    CKivelonDoc* doc = m_fnDoc();
    if (!doc || m_pJob)
        return;
    const KindInfo& k = Info(kind);
    QString name = BookName(*doc);
    if (kind == ExportKind::booklet)
        name += QStringLiteral(" 小冊子");
    // For /home/a/book.kvn a booklet suggests "/home/a/book 小冊子.pdf", while PNG suggests the
    // folder /home/a/book.
    const QString suggested =
        QDir(BookFolder(*doc)).filePath(k.suffix ? name + QLatin1Char('.') + QLatin1String(k.suffix) : name);
    QString target = AskTarget(kind, suggested);
    if (target.isEmpty())
        return;
    if (k.suffix && QFileInfo(target).suffix().isEmpty())
        target += QLatin1Char('.') + QLatin1String(k.suffix);
    // Pages of an earlier export in the folder would be replaced one by one.
    if (!k.suffix && QFileInfo::exists(QDir(target).filePath(QStringLiteral("page-001.png"))) &&
        AfxMessageBox(QStringLiteral("%1 にはすでにページの画像があります。\n置き換えますか?")
                          .arg(QDir::toNativeSeparators(target)),
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Start(kind, target);
}

bool CExportCommands::Start(ExportKind kind, const QString& target)
{
    CKivelonDoc* doc = m_fnDoc();
    // Checked again although OnExport did so: its dialogs run an event loop, in which the document
    // or the job may have changed. True means only that the export has begun; the outcome arrives
    // with exportFinished.
    if (!doc || m_pJob)
        return false;
    CEpubOptions epub;
    epub.title = BookName(*doc);
    // The signals are connected once the job exists, so one emitted inside its constructor would
    // be missed.
    m_pJob = std::make_unique<CExportJob>(kind, *doc, target, epub, m_pfnAfterStep);
    connect(m_pJob.get(), &CExportJob::finished, this, &CExportCommands::OnFinished);

    // QProgressDialog counts in int, so page counts above INT_MAX are clamped here and in the
    // progress handler.
    m_pProgress = new QProgressDialog(
        QStringLiteral("%1 を書き出しています...").arg(QFileInfo(target).fileName()), QStringLiteral("中止"), 0,
        int(std::min<UINT>(doc->GetCanvas()->GetPageCount(), INT_MAX)), m_fnWindow());
    m_pProgress->setWindowTitle(QStringLiteral("ｴｸｽﾎﾟｰﾄ"));
    // The editor stays in use meanwhile.
    m_pProgress->setWindowModality(Qt::NonModal);
    m_pProgress->setMinimumDuration(kProgressDelayMs);
    // By default the dialog resets and hides itself at its maximum. Here it stays until OnFinished
    // removes it, since the last page done is not yet the end of the job.
    m_pProgress->setAutoClose(false);
    m_pProgress->setAutoReset(false);
    m_pProgress->setValue(0);
    connect(m_pProgress, &QProgressDialog::canceled, m_pJob.get(), &CExportJob::Cancel);
    connect(m_pJob.get(), &CExportJob::progressed, m_pProgress, [this](qulonglong done, qulonglong total) {
        // After OnFinished the dialog lives on until its deferred deletion, with m_pProgress
        // already null; a late signal is dropped here.
        if (!m_pProgress)
            return;
        // The job's total may differ from the page count set at the start. The maximum is adjusted
        // first, so that the new value fits the range.
        if (int(std::min<qulonglong>(total, INT_MAX)) != m_pProgress->maximum())
            m_pProgress->setMaximum(int(std::min<qulonglong>(total, INT_MAX)));
        m_pProgress->setValue(int(std::min<qulonglong>(done, INT_MAX)));
    });
    return true;
}

void CExportCommands::OnFinished(const Status& status, bool cancelled)
{
    // The job goes after this call: its signal is still being delivered.
    CExportJob* job = m_pJob.release();
    // Deletion waits for the event loop, so Target() can still be read below. With m_pJob already
    // empty, a new export may start even while the message box is open.
    job->deleteLater();
    const QString target = job->Target();
    if (m_pProgress) {
        // Hidden at once, because the deferred deletion would leave it on screen beside the
        // message box.
        m_pProgress->hide();
        m_pProgress->deleteLater();
        m_pProgress = nullptr;
    }
    // A cancelled export shows no message, but listeners still get the signal below.
    if (!cancelled) {
        if (status.Ok())
            AfxMessageBox(QStringLiteral("%1 に書き出しました。").arg(QDir::toNativeSeparators(target)),
                          MB_OK | MB_ICONINFORMATION);
        else
            AfxMessageBox(status.Message(), MB_OK | MB_ICONEXCLAMATION);
    }
    // Emitted after the user has closed the message; a listener may call Start right here.
    emit exportFinished(target, status.Ok(), cancelled);
}
