#pragma once
// ﾌｧｲﾙ → ｴｸｽﾎﾟｰﾄ: the book to PDF, PNG pages, EPUB or a booklet PDF, chosen with
// a file dialog, written off the user-interface thread with a progress dialog
// that can cancel, and a message naming the file when it is done.

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <functional>
#include <memory>

#include "app/export_job.h"
#include "command/command_routing.h"

class CKivelonDoc;
class QWidget;

class CExportCommands : public QObject, public CCmdTarget {
    Q_OBJECT
public:
    // The window is the dialogs' parent; either may change, so both are asked for.
    CExportCommands(std::function<CKivelonDoc*()> doc, std::function<QWidget*()> window, QObject* parent = nullptr);
    ~CExportCommands() override;

    // Starts an export to a target already chosen; false when one is running.
    bool Start(ExportKind kind, const QString& target);
    // The export under way, or null.
    CExportJob* Job() const { return m_pJob.get(); }
    QProgressDialog* Progress() const { return m_pProgress; }

    // Tests: (kind, suggested path) -> the chosen file or folder, empty to give up.
    std::function<QString(ExportKind kind, const QString& suggested)> m_pfnAskTarget;
    // Tests: runs on the export's thread after each page, e.g. to hold it there.
    std::function<void(const CExportProgress&)> m_pfnAfterStep;

signals:
    // After the message, if any, was shown.
    void exportFinished(const QString& target, bool ok, bool cancelled);

private:
    void OnExport(ExportKind kind);
    QString AskTarget(ExportKind kind, const QString& suggested);
    void OnFinished(const Status& status, bool cancelled);

    std::function<CKivelonDoc*()> m_fnDoc;
    std::function<QWidget*()> m_fnWindow;
    std::unique_ptr<CExportJob> m_pJob;
    // A child of the window, which may go first.
    QPointer<QProgressDialog> m_pProgress;
};
