#pragma once
// One export from the window, on a thread of its own: it works on a frozen copy
// of the book taken when it starts, so the user goes on editing meanwhile.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <thread>

#include "platform/status.h"
#include "render/epub_writer.h"
#include "render/export_progress.h"

class CBookSnapshot;
class CKivelonDoc;

enum class ExportKind { pdf, png, epub, booklet };

class CExportJob : public QObject {
    Q_OBJECT
public:
    // Takes the copy and starts. target: the file, or the folder of the PNG pages.
    // afterStep, if any, runs on the export's thread after each step.
    CExportJob(ExportKind kind, const CKivelonDoc& doc, const QString& target, const CEpubOptions& epub,
               std::function<void(const CExportProgress&)> afterStep = {}, QObject* parent = nullptr);
    // A job still running is cancelled and waited for.
    ~CExportJob() override;

    ExportKind Kind() const { return m_kind; }
    const QString& Target() const { return m_strTarget; }
    // Stops at the next page; the export then leaves no file.
    void Cancel() { m_progress.Cancel(); }
    bool Running() const { return m_thread.joinable(); }

signals:
    // Steps done out of the total, as they come (queued from the export's threads).
    void progressed(qulonglong done, qulonglong total);
    // Once, on the thread that made the job. cancelled: stopped by Cancel().
    void finished(const Status& status, bool cancelled);

private:
    void Run();

    ExportKind m_kind;
    QString m_strTarget;
    CEpubOptions m_epub;
    std::unique_ptr<CBookSnapshot> m_pSnapshot;
    CExportProgress m_progress;
    std::thread m_thread;
};
