#include "platform/file_io.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString ErrnoText(int e) { return QString::fromLocal8Bit(std::strerror(e)); }

bool WriteAll(int fd, const std::uint8_t* p, std::size_t n)
{
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= std::size_t(w);
    }
    return true;
}
}  // namespace

bool ReadWholeFile(const QString& path, std::vector<std::uint8_t>* bytes, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return false;
    }
    QByteArray all = f.readAll();
    if (f.error() != QFile::NoError) {
        *error = f.errorString();
        return false;
    }
    bytes->assign(all.begin(), all.end());
    return true;
}

bool WriteFileAtomically(const QString& path, std::span<const std::uint8_t> bytes, QString* error)
{
    // Replace what a link points to, not the link itself.
    QFileInfo info(path);
    QString target = info.isSymLink() ? info.symLinkTarget() : path;
    QFileInfo targetInfo(target);
    QString dir = targetInfo.absolutePath();
    QByteArray tmpl = QFile::encodeName(dir + "/." + targetInfo.fileName() + ".XXXXXX");
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        *error = ErrnoText(errno);
        return false;
    }
    struct stat st {};
    if (::stat(QFile::encodeName(target).constData(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else
        ::fchmod(fd, 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());

    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    int e = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && ::rename(tmpl.constData(), QFile::encodeName(target).constData()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(tmpl.constData());
        *error = ErrnoText(e);
        return false;
    }
    int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}
