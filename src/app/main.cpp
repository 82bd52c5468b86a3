#include <QApplication>
#include <QStringList>

#include "app/batch.h"
#include "app/kivelon_app.h"

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Batch commands need no display.
    if (auto status = RunBatchCommand(args))
        return *status;
    QApplication app(argc, argv);
    CKivelonApp kivelon;
    if (!kivelon.InitInstance(args))
        return kivelon.ExitCode();
    return app.exec();
}
