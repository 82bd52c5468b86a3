#pragma once
// Running programs from tests: the editor's batch commands and the tools that
// read what they wrote.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

struct ProcessRun {
    int status = -1;
    QByteArray out, err;
};

inline ProcessRun Execute(const QString& program, const QStringList& args, int timeoutMs = 120000)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(timeoutMs)) << program.toStdString();
    return ProcessRun{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}
