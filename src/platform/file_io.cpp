#include "platform/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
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

CFileBytes::~CFileBytes()
{
    if (m_mapped)
        ::munmap(m_data, m_mapped);
}

std::span<const std::uint8_t> CFileBytes::Bytes() const
{
    return m_mapped ? std::span<const std::uint8_t>(m_data, m_size) : std::span<const std::uint8_t>(m_grown);
}

Status ReadFileBytes(const QString& path, std::shared_ptr<const CFileBytes>* result)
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
    auto file = std::make_shared<CFileBytes>();
    auto fail = [&](int e) {
        ::close(fd);
        return Status(Status::cannotRead, SystemErrorText(e), path);
    };
    // Memory of its own for a file of known size, in large pages where the
    // system gives them: far fewer page faults than a heap buffer.
    constexpr std::size_t kLargePage = 2 << 20;
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        const std::size_t size = std::size_t(st.st_size);
        const std::size_t mapped = (size + kLargePage - 1) / kLargePage * kLargePage;
        void* p = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return fail(errno);
        if (size >= kLargePage)
            ::madvise(p, mapped, MADV_HUGEPAGE);
        file->m_data = static_cast<std::uint8_t*>(p);
        file->m_mapped = mapped;
        while (file->m_size < size) {
            ssize_t n = ::read(fd, file->m_data + file->m_size, size - file->m_size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail(errno);
            if (n == 0)
                break;
            file->m_size += std::size_t(n);
        }
        std::uint8_t probe[4096];
        ssize_t n;
        do
            n = ::read(fd, probe, sizeof probe);
        while (n < 0 && errno == EINTR);
        if (n < 0)
            return fail(errno);
        if (n == 0) {
            // All there is (also when the file got shorter than it said).
            ::close(fd);
            *result = std::move(file);
            return {};
        }
        // It grew while it was read: the rest goes where it can grow too.
        file->m_grown.assign(file->m_data, file->m_data + file->m_size);
        file->m_grown.insert(file->m_grown.end(), probe, probe + n);
        ::munmap(file->m_data, file->m_mapped);
        file->m_data = nullptr;
        file->m_mapped = 0;
        file->m_size = 0;
    }
    std::uint8_t chunk[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            break;
        file->m_grown.insert(file->m_grown.end(), chunk, chunk + n);
    }
    ::close(fd);
    *result = std::move(file);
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

bool CAtomicFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    if (m_fd < 0 || m_error)
        return false;
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::pwrite(m_fd, p, n, off_t(offset));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            m_error = w < 0 ? errno : EIO;
            return false;
        }
        p += w;
        n -= std::size_t(w);
        offset += std::uint64_t(w);
    }
    return true;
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
