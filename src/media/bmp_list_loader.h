#pragma once
// Lists a directory's BMP files and makes their thumbnails on a worker thread.
// Entries reach the user-interface thread in batches through queued signals,
// in file-name order, as they are decoded. Starting another listing or
// cancelling drops the old one: nothing of it arrives afterwards.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>

#include "media/bmp_entry.h"

class CBmpListLoader : public QObject {
    Q_OBJECT
public:
    explicit CBmpListLoader(QObject* parent = nullptr);
    // Cancels and waits for the worker to stop (at most the file it is on).
    ~CBmpListLoader() override;

    void Start(const QString& directory);
    void Cancel();
    bool IsLoading() const { return m_bLoading; }
    // The directory of the listing under way or last finished.
    const QString& Directory() const { return m_strDirectory; }

    // The BMP files of a directory ("*.bmp" in any case, hidden files left
    // out), in the order the user sees them: by name as the locale sorts,
    // numbers by value. Empty for a directory that does not exist.
    static QStringList ListBmpFiles(const QString& directory);

    // Tests: called on the worker before each file with its index, so a test
    // can hold the worker where it wants.
    static void SetWorkerGateForTests(std::function<void(int index)> gate);

signals:
    void entriesAdded(const QList<CBmpEntry>& entries);
    // The listing ran to its end (not sent for a cancelled one).
    void finished();

private:
    // Worker side, emitted from the worker thread.
    Q_SIGNAL void batchReady(quint64 generation, const QList<CBmpEntry>& entries, bool last);
    void OnBatch(quint64 generation, const QList<CBmpEntry>& entries, bool last);
    void Run(quint64 generation, QString directory, std::shared_ptr<std::atomic_bool> cancelled);

    QThreadPool m_pool;
    quint64 m_nGeneration = 0;
    std::shared_ptr<std::atomic_bool> m_pCancelled;
    bool m_bLoading = false;
    QString m_strDirectory;
};
