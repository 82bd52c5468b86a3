#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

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
    return base + "/" + relative;
}

QString KivelonBinary() { return qEnvironmentVariable("KIVELON_BIN", QStringLiteral(KIVELON_BIN_PATH)); }

QString SourcePath(const QString& relative) { return QStringLiteral(KIVELON_SOURCE_DIR "/") + relative; }

QString TempDir()
{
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
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(var, QFile::encodeName(dir));
    }
    ResetProfileForTests();
}
