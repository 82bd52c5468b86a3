#pragma once
// How far an export running on other threads has come, and the request to stop
// it: written by the export, read and cancelled by whoever shows it.

#include <atomic>
#include <cstddef>
#include <functional>

#include "platform/status.h"

class CExportProgress {
public:
    // Asks the export to stop at the next page; it then leaves no file.
    void Cancel() { m_bCancelled = true; }
    bool Cancelled() const { return m_bCancelled; }

    // Steps are pages (or sheets) drawn, out of the total the export sets first.
    void SetTotal(std::size_t total) { m_nTotal = total; }
    std::size_t Total() const { return m_nTotal; }
    void StepDone()
    {
        const std::size_t done = m_nDone.fetch_add(1) + 1;
        if (m_fnListener)
            m_fnListener(done, m_nTotal);
    }
    std::size_t Done() const { return m_nDone; }
    // Told of every step, on the thread that did it; set before the export starts.
    void SetListener(std::function<void(std::size_t done, std::size_t total)> listener)
    {
        m_fnListener = std::move(listener);
    }

private:
    std::function<void(std::size_t, std::size_t)> m_fnListener;
    std::atomic<bool> m_bCancelled{false};
    std::atomic<std::size_t> m_nTotal{0};
    std::atomic<std::size_t> m_nDone{0};
};

// The status of an export stopped by Cancel(): a failure, but nothing to report.
inline Status ExportCancelled() { return Status(Status::cannotDraw, QStringLiteral("中止しました。")); }
inline bool IsCancelled(const CExportProgress* progress) { return progress && progress->Cancelled(); }
