#include "media/bmp_list_loader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <cerrno>
#include <new>

#include "media/bmp_thumbnail.h"
#include "media/name_order.h"

Q_LOGGING_CATEGORY(lcBmpList, "kivelon.bmplist", QtWarningMsg)

namespace {

// A batch goes out when it is this full or this old, so the first pictures
// show at once and a large folder does not flood the event queue.
constexpr int kBatchSize = 32;
constexpr int kBatchMilliseconds = 40;

QMutex g_gateMutex;
std::function<void(int)> g_gate;

void PassGate(int index)
{
    std::function<void(int)> gate;
    {
        QMutexLocker lock(&g_gateMutex);
        gate = g_gate;
    }
    if (gate)
        gate(index);
}

}  // namespace

CBmpListLoader::CBmpListLoader(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<CBmpEntry>();
    qRegisterMetaType<QList<CBmpEntry>>();
    m_pool.setMaxThreadCount(1);
    connect(this, &CBmpListLoader::batchReady, this, &CBmpListLoader::OnBatch, Qt::QueuedConnection);
}

CBmpListLoader::~CBmpListLoader()
{
    Cancel();
    m_pool.waitForDone();
}

void CBmpListLoader::SetWorkerGateForTests(std::function<void(int index)> gate)
{
    QMutexLocker lock(&g_gateMutex);
    g_gate = std::move(gate);
}

QStringList CBmpListLoader::ListBmpFiles(const QString& directory)
{
    QDir dir(directory);
    if (directory.isEmpty() || !dir.exists())
        return {};
    // Name filters match regardless of case unless told otherwise. Unreadable
    // files are listed too: they show as placeholders rather than vanish.
    // PNG and JPEG pictures are placed as bitmaps too, so they are listed with them.
    QStringList names = dir.entryList({QStringLiteral("*.bmp"), QStringLiteral("*.png"), QStringLiteral("*.jpg"),
                                       QStringLiteral("*.jpeg")},
                                      QDir::Files, QDir::NoSort);
    SortNamesForDisplay(&names);
    return names;
}

void CBmpListLoader::Start(const QString& directory)
{
    Cancel();
    m_strDirectory = directory;
    m_bLoading = true;
    m_pCancelled = std::make_shared<std::atomic_bool>(false);
    const quint64 generation = ++m_nGeneration;
    auto cancelled = m_pCancelled;
    m_pool.start([this, generation, directory, cancelled] {
        // Nothing may leave the worker: the thread pool ends the program for it.
        try {
            Run(generation, directory, cancelled);
        } catch (...) {
            qCWarning(lcBmpList) << "listing" << directory << "stopped by an error";
            if (!cancelled->load())
                emit batchReady(generation, {}, true);
        }
    });
}

void CBmpListLoader::Cancel()
{
    if (m_pCancelled)
        m_pCancelled->store(true);
    m_pCancelled.reset();
    ++m_nGeneration;
    m_bLoading = false;
}

void CBmpListLoader::Run(quint64 generation, QString directory, std::shared_ptr<std::atomic_bool> cancelled)
{
    const QStringList names = ListBmpFiles(directory);
    QList<CBmpEntry> batch;
    QElapsedTimer sinceSent;
    sinceSent.start();
    for (int i = 0; i < names.size(); ++i) {
        CBmpEntry entry;
        entry.m_strDir = directory;
        entry.m_strName = names[i];
        Status status;
        // A picture that memory cannot hold shows as a card, as one that cannot be read.
        try {
            PassGate(i);
            if (cancelled->load())
                return;
            entry.m_thumb = MakeBmpThumbnail(entry.Path(), &status);
        } catch (const std::bad_alloc&) {
            status = Status(Status::cannotRead, SystemErrorText(ENOMEM), entry.Path());
        }
        if (!status.Ok())
            qCDebug(lcBmpList) << "no picture for" << entry.Path() << status.Detail();
        batch.append(std::move(entry));
        if (batch.size() >= kBatchSize || sinceSent.elapsed() >= kBatchMilliseconds) {
            emit batchReady(generation, batch, false);
            batch.clear();
            sinceSent.restart();
        }
    }
    if (!cancelled->load())
        emit batchReady(generation, batch, true);
}

void CBmpListLoader::OnBatch(quint64 generation, const QList<CBmpEntry>& entries, bool last)
{
    if (generation != m_nGeneration)
        return;
    if (!entries.isEmpty())
        emit entriesAdded(entries);
    if (last) {
        m_bLoading = false;
        m_pCancelled.reset();
        emit finished();
    }
}
