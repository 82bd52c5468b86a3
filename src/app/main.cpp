#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "app/batch.h"

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (auto status = RunBatchCommand(args))
        return *status;
    QCoreApplication app(argc, argv);
    RunBatchCommand({"--help"});
    return 0;
}
