/*
 * Keeps the tests away from the user's own files and supplies inputs that are awkward to read. One
 * temporary folder, made on first use and removed at normal exit, holds the redirected home and
 * XDG folders and each folder TempDir gives out. The recorder and the pipe set something going in
 * their constructors and end it in their destructors, so their lifetime marks the span of a test
 * they cover.
 */
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "platform/profile.h"

namespace {
QTemporaryDir& Root()
{
    static QTemporaryDir dir;
    return dir;
}
}  // namespace

QString TestDataPath(const QString& relative)
{
    // KIVELON_TESTDATA at run time wins over the folder chosen when configuring.
    const QString env = qEnvironmentVariable("KIVELON_TESTDATA");
    const QString base = env.isEmpty() ? QStringLiteral(KIVELON_TESTDATA_DIR) : env;
    if (!QFileInfo(base).isDir()) {
        // Said once per test, not for every file it reads.
        static std::string saidIn;
        // Null outside a running test; the failure is then reported on each call, as there is no
        // name to remember.
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : std::string();
        if (!test || name != saidIn) {
            saidIn = name;
            ADD_FAILURE() << "Shared test data missing: " << base.toStdString() << " is not a folder"
                          << (env.isEmpty() ? "" : " (named by KIVELON_TESTDATA)")
                          << ". Put the testdata folder (bmp, cfb, midi, text-sjis) at "
                          << QDir::cleanPath(QStringLiteral(KIVELON_SOURCE_DIR "/../shared/testdata")).toStdString()
                          << " or name it in the KIVELON_TESTDATA environment variable.";
        }
    }
    // Returned even when the folder is missing: the failure above does not stop the caller.
    return base + "/" + relative;
}

QString KivelonBinary() { return qEnvironmentVariable("KIVELON_BIN", QStringLiteral(KIVELON_BIN_PATH)); }

QString SourcePath(const QString& relative) { return QStringLiteral(KIVELON_SOURCE_DIR "/") + relative; }

QString TempDir()
{
    // Counts through the whole process, so folders t1, t2 and so on are not shared between tests.
    static int n = 0;
    QString path = Root().path() + QStringLiteral("/t%1").arg(++n);
    QDir().mkpath(path);
    return path;
}

void ResetProfile()
{
    ResetProfileForTests();
    QFile::remove(ProfileFilePath());
    ResetProfileForTests();
}

MessageBoxRecorder::MessageBoxRecorder(int r) : reply(r)
{
    // The handler holds this object's address and reads reply at each message, so a test may
    // change the answer midway. Nested recorders must end in reverse order, since each puts back
    // the handler it found.
    m_previous = SetMessageBoxHandler([this](const QString& text, unsigned) {
        messages << text;
        return reply;
    });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHandler(std::move(m_previous)); }

// Called from main before any test: home, profile and runtime folders of our own.
void SetUpTestEnvironment()
{
    QString root = Root().path();
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        QString dir = root + "/" + QString::fromLatin1(var).toLower();
        QDir().mkpath(dir);
        // Access for the owner alone is what the XDG rules demand of the runtime folder; the
        // others simply get the same.
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(var, QFile::encodeName(dir));
    }
    ResetProfileForTests();
}

CNamedPipe::CNamedPipe(const QString& path) : m_path(path)
{
    const QByteArray name = QFile::encodeName(path);
    EXPECT_EQ(::mkfifo(name.constData(), 0600), 0) << path.toStdString();
    m_guard = std::thread([this, name] {
        using namespace std::chrono_literals;
        // Held except while waiting. A test that is over within ten seconds ends the thread before
        // it ever opens the pipe.
        std::unique_lock lock(m_mutex);
        if (m_done.wait_for(lock, 10s, [this] { return m_bDone; }))
            return;
        // A reader waits in open(): a writer lets it go on, and closing gives its reads the end.
        while (!m_done.wait_for(lock, 100ms, [this] { return m_bDone; })) {
            // With O_NONBLOCK, opening a pipe for writing fails as long as nobody has it open for
            // reading. Success therefore proves there is a reader.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_bWaitedOn = true;
                ::close(fd);
            }
        }
    });
}

CNamedPipe::~CNamedPipe()
{
    {
        // Setting the flag under the lock keeps the guard from missing the wake-up between its
        // check and its wait. The lock must be released before the join, as the guard needs it to
        // return from waiting.
        std::lock_guard lock(m_mutex);
        m_bDone = true;
    }
    m_done.notify_all();
    // Joined before the result is read, so the guard can no longer change it.
    m_guard.join();
    EXPECT_FALSE(m_bWaitedOn) << m_path.toStdString() << " was opened and waited on";
}

QString SparseFile(const QString& path, std::uint64_t size)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(qint64(size))) << path.toStdString();
    return path;
}

QString LinkToZero(const QString& path)
{
    EXPECT_EQ(::symlink("/dev/zero", QFile::encodeName(path).constData()), 0) << path.toStdString();
    return path;
}

CUnreadableFiles::CUnreadableFiles(const QString& folder, const QString& suffix, std::uint64_t bound)
    : m_pipe(folder + "/pipe" + suffix)
{
    // The pipe is a member, so it stays watched as long as the list exists, and its destructor
    // fails the test if a reader hung on it.
    m_files = {
        {m_pipe.Path(), QStringLiteral("名前付きパイプで、ファイルではありません。")},
        {LinkToZero(folder + "/zero" + suffix), QStringLiteral("デバイスで、ファイルではありません。")},
        {SparseFile(folder + "/huge" + suffix, bound + 1), TooLargeText(bound)},
    };
}
