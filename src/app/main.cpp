#include <QApplication>
#include <QStringList>

#include "app/batch.h"
#include "app/command_line.h"
#include "app/kivelon_app.h"

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const CCommandLineInfo cmd = CCommandLineInfo::Parse(args);
    // Batch commands, --help and bad arguments end here: they need no display.
    if (auto status = RunBatchCommand(cmd))
        return *status;
    QApplication app(argc, argv);
    CKivelonApp kivelon;
    if (!kivelon.InitInstance(cmd))
        return kivelon.ExitCode();
    return app.exec();
}
