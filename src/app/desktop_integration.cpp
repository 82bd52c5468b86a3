/*
 * Installs a desktop entry, a MIME package and two icons per size below the user's data folder.
 * The contents are built in memory and passed to WriteIfChanged, which compares them with the disk
 * and counts real writes. Its result for the entry and for the MIME package decides whether the
 * matching database tool runs, after all files are in place. A first start writes up to 18 files:
 * two texts and 2 x 8 icons.
 */
#include "app/desktop_integration.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "app/frame_pictures.h"
#include "platform/file_io.h"
#include "res/resource.h"

namespace {

constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// Long enough for the databases of a normal home; the start does not wait longer.
constexpr int kToolTimeoutMs = 10000;

// A resource that can't be opened gives an empty array, which InstallDesktopIntegration takes as a
// reason to write nothing.
QByteArray ReadResource(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString DataHome(const QString& given)
{
    if (!given.isEmpty())
        return given;
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as it would depend on the folder the program was
    // started from.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString ThisProgram()
{
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("kivelon"));
    // Canonical paths are compared, so a symbolic link on the PATH counts as this program. If
    // another kivelon is found first, the entry gets the absolute path instead.
    if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == self)
        return QStringLiteral("kivelon");
    return self;
}

// Writes only what differs, so an unchanged start touches nothing.
bool WriteIfChanged(const QString& path, const QByteArray& bytes, int* written)
{
    // Of a size the files written here have; anything else of the name is replaced.
    constexpr std::uint64_t kMaxInstalledFileSize = std::uint64_t(16) << 20;
    std::vector<std::uint8_t> existing;
    // A missing, unreadable or oversized file fails the read and is written anew. The raw view
    // copies nothing and is valid only while existing lives.
    if (ReadWholeFile(path, kMaxInstalledFileSize, &existing).Ok() &&
        QByteArray::fromRawData(reinterpret_cast<const char*>(existing.data()), qsizetype(existing.size())) == bytes)
        return false;
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    // QSaveFile replaces the target at commit, so a failed write leaves the old file whole.
    // Failure returns false just like "unchanged", which keeps the database tools from running for
    // nothing.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return false;
    ++*written;
    return true;
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void RunTool(const QString& name, const QString& folder, DesktopIntegrationOptions::Tools mode)
{
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty() || mode == DesktopIntegrationOptions::Tools::Skip)
        return;
    // The folder is passed as one argument without a shell, so spaces in it need no quoting.
    QProcess p;
    p.setProgram(tool);
    p.setArguments({folder});
    // Whatever they have to say is of no use to the user of the editor.
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    if (mode == DesktopIntegrationOptions::Tools::Background) {
        // A detached tool outlives this object and even the editor; nobody waits for its result.
        p.startDetached();
        return;
    }
    p.start();
    if (!p.waitForFinished(kToolTimeoutMs))
        p.kill();
}

}  // namespace

// Escapes in two layers, first for the quoted argument, then for the entry's string. a$b becomes
// "a\$b" and then "a\\$b"; one backslash ends up as four. A percent sign is doubled even without
// quotes, since a single one starts a field code such as %f.
QString QuoteExecArgument(const QString& argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted too, or it would vanish from the line.
    bool quote = argument.isEmpty();
    for (QChar c : argument)
        quote = quote || reserved.contains(c);
    QString out;
    if (quote)
        out += QLatin1Char('"');
    for (QChar c : argument) {
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')))
            out += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    if (quote)
        out += QLatin1Char('"');
    // The value is a desktop-entry string too, where a backslash is escaped once more.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return out;
}

QByteArray DesktopEntryText(const QString& program)
{
    QByteArray text = ReadResource(QStringLiteral(":/kivelon/kivelon.desktop"));
    // The %f is added after quoting; inside the argument its percent sign would be doubled.
    const QByteArray line = "Exec=" + QuoteExecArgument(program).toUtf8() + " %f\n";
    // The template must contain exactly this Exec line; otherwise the text comes back unchanged.
    return text.replace("Exec=kivelon %f\n", line);
}

QByteArray MimePackageText() { return ReadResource(QStringLiteral(":/kivelon/kivelon-mime.xml")); }

int InstallDesktopIntegration(const DesktopIntegrationOptions& options)
{
    const QString home = DataHome(options.dataHome);
    const QByteArray entry = DesktopEntryText(options.program.isEmpty() ? ThisProgram() : options.program);
    const QByteArray mime = MimePackageText();
    // Both texts are needed: if either is empty, the icons are left out as well.
    if (entry.isEmpty() || mime.isEmpty())
        return 0;
    int written = 0;
    const bool entryChanged = WriteIfChanged(home + QStringLiteral("/applications/kivelon.desktop"), entry, &written);
    const bool mimeChanged = WriteIfChanged(home + QStringLiteral("/mime/packages/kivelon.xml"), mime, &written);
    for (int size : kIconSizes) {
        const QString dir = home + QStringLiteral("/icons/hicolor/%1x%1/").arg(size);
        WriteIfChanged(dir + QStringLiteral("apps/kivelon.png"), Png(FrameIconImage(IDR_MAINFRAME, size)), &written);
        WriteIfChanged(dir + QStringLiteral("mimetypes/application-x-kivelon.png"),
                       Png(FrameIconImage(IDI_DOCUMENT, size)), &written);
    }
    // The tool takes the mime folder itself and finds the package in its packages subfolder.
    if (mimeChanged)
        RunTool(QStringLiteral("update-mime-database"), home + QStringLiteral("/mime"), options.tools);
    if (entryChanged)
        RunTool(QStringLiteral("update-desktop-database"), home + QStringLiteral("/applications"), options.tools);
    return written;
}
