#include "platform/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

Status ReadWholeFile(const QString& path, std::vector<std::uint8_t>* bytes)
{
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Status(Status::cannotRead, SystemErrorText(errno), path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        int e = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return Status(Status::cannotRead, SystemErrorText(e), path);
    }
    std::vector<std::uint8_t> all;
    all.reserve(S_ISREG(st.st_mode) ? std::size_t(st.st_size) : 0);
    std::uint8_t chunk[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int e = errno;
            ::close(fd);
            return Status(Status::cannotRead, SystemErrorText(e), path);
        }
        if (n == 0)
            break;
        all.insert(all.end(), chunk, chunk + n);
    }
    ::close(fd);
    *bytes = std::move(all);
    return {};
}

Status WriteFileAtomically(const QString& path, std::span<const std::uint8_t> bytes)
{
    CAtomicFile file;
    if (Status s = file.Open(path); !s.Ok())
        return s;
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return file.Commit();
}

CAtomicFile::~CAtomicFile() { Discard(); }

Status CAtomicFile::Open(const QString& path)
{
    Discard();
    m_path = path;
    m_error = 0;
    // Replace what a link points to, not the link itself.
    QFileInfo info(path);
    m_target = info.isSymLink() ? info.symLinkTarget() : path;
    QFileInfo targetInfo(m_target);
    m_temp = QFile::encodeName(targetInfo.absolutePath() + "/." + targetInfo.fileName() + ".XXXXXX");
    m_fd = ::mkstemp(m_temp.data());
    if (m_fd < 0)
        return Status(Status::cannotWrite, SystemErrorText(errno), path);
    struct stat st {};
    if (::stat(QFile::encodeName(m_target).constData(), &st) == 0)
        ::fchmod(m_fd, st.st_mode & 07777);
    else
        ::fchmod(m_fd, 0666 & ~[] { mode_t m = ::umask(0); ::umask(m); return m; }());
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return {};
}

qint64 CAtomicFile::writeData(const char* data, qint64 size)
{
    if (m_fd < 0 || m_error)
        return -1;
    if (!WriteAll(m_fd, reinterpret_cast<const std::uint8_t*>(data), std::size_t(size))) {
        m_error = errno;
        return -1;
    }
    return size;
}

Status CAtomicFile::Commit()
{
    if (m_fd < 0)
        return Status(Status::cannotWrite, SystemErrorText(EBADF), m_path);
    int e = m_error;
    if (!e && ::fsync(m_fd) != 0)
        e = errno;
    if (::close(m_fd) != 0 && !e)
        e = errno;
    m_fd = -1;
    QIODevice::close();
    if (!e && ::rename(m_temp.constData(), QFile::encodeName(m_target).constData()) != 0)
        e = errno;
    if (e) {
        ::unlink(m_temp.constData());
        m_temp.clear();
        return Status(Status::cannotWrite, SystemErrorText(e), m_path);
    }
    m_temp.clear();
    int dfd = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

void CAtomicFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
    if (isOpen())
        QIODevice::close();
}
