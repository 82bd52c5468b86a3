#pragma once
// Test helpers: a private home and profile per test process, paths to shared
// inputs, and answering message boxes.

#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/message_box.h"

// Folder of the shared test inputs (BMP suite, compound files, texts, MIDI).
QString TestDataPath(const QString& relative);
// The kivelon program under test.
QString KivelonBinary();
QString SourcePath(const QString& relative);
// A fresh temporary folder for this test, removed at process exit.
QString TempDir();
// Clears the profile file so each test starts from an empty profile.
void ResetProfile();

// Records messages and answers them with a fixed reply while alive.
class MessageBoxRecorder {
public:
    explicit MessageBoxRecorder(int reply = IDOK);
    ~MessageBoxRecorder();
    QStringList messages;
    int reply;

private:
    MessageBoxHandler m_previous;
};

// A named pipe nobody writes to. Should something open it and wait for a
// writer, as nothing may, the pipe is opened for writing after some seconds,
// so the test goes on and fails instead of hanging.
class CNamedPipe {
public:
    explicit CNamedPipe(const QString& path);
    ~CNamedPipe();
    CNamedPipe(const CNamedPipe&) = delete;
    CNamedPipe& operator=(const CNamedPipe&) = delete;
    const QString& Path() const { return m_path; }
    // Something waited on the pipe until a writer came.
    bool WaitedOn() const { return m_bWaitedOn; }

private:
    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bDone = false;
    std::atomic_bool m_bWaitedOn = false;
    std::thread m_guard;
};

// A file of `size` zero bytes that takes no room on disk.
QString SparseFile(const QString& path, std::uint64_t size);
// A symbolic link at `path` to /dev/zero.
QString LinkToZero(const QString& path);

// Names in a folder that no reader may take, each with the reason the program
// gives: a named pipe, a link to /dev/zero and a file one byte larger than the
// reader's bound, each named "pipe", "zero" and "huge" with the suffix given.
class CUnreadableFiles {
public:
    struct File {
        QString path;
        QString why;
    };
    CUnreadableFiles(const QString& folder, const QString& suffix, std::uint64_t bound);
    const std::vector<File>& Files() const { return m_files; }

private:
    CNamedPipe m_pipe;
    std::vector<File> m_files;
};
