#pragma once
// The desktop's knowledge of the program, in place of shell registration: a
// desktop entry that opens files with "kivelon %f", the MIME type of .KVN files
// and the icons, written for the user at every start when they are missing or
// out of date. `make install` puts the same files in the system folders.

#include <QByteArray>
#include <QString>

struct DesktopIntegrationOptions {
    // Empty: $XDG_DATA_HOME, or ~/.local/share.
    QString dataHome;
    // The program as the entry starts it. Empty: "kivelon" when that name finds
    // this program on the PATH, else this program's absolute path.
    QString program;
    // The desktop's databases are refreshed in the background; tests wait.
    enum class Tools { Background, Wait, Skip } tools = Tools::Background;
};

// Returns how many files were written; 0 when everything was in place already.
// Failures are silent: the editor works without any of this.
int InstallDesktopIntegration(const DesktopIntegrationOptions& options = {});

// The desktop entry with its Exec line for the given program.
QByteArray DesktopEntryText(const QString& program);
QByteArray MimePackageText();
// One argument of an Exec line, quoted and escaped as desktop entries require.
QString QuoteExecArgument(const QString& argument);
