#include "platform/file_io.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <string>
#include <thread>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Short and fixed, so that a name of any legal length can be saved; the six
// characters are mkstemp's.
constexpr char kTempPrefix[] = ".kivelon-";
constexpr std::size_t kTempRandom = 6;
// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

bool IsTemporaryName(const char* name)
{
    const std::size_t prefix = sizeof kTempPrefix - 1;
    if (std::strncmp(name, kTempPrefix, prefix) != 0 || std::strlen(name) != prefix + kTempRandom)
        return false;
    for (const char* p = name + prefix; *p; ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')))
            return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The file that a chain of links ends in; a link to nothing names the file it
// would make. Fails with ELOOP for a chain that never ends.
bool ResolveLinks(QByteArray path, QByteArray* target, int* error)
{
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat st {};
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = path;
            return true;
        }
        QByteArray link(std::max<qsizetype>(st.st_size, 255) + 1, '\0');
        ssize_t n = ::readlink(path.constData(), link.data(), std::size_t(link.size()));
        if (n < 0 || n >= link.size()) {
            *error = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        link.truncate(n);
        if (!link.startsWith('/')) {
            const qsizetype slash = path.lastIndexOf('/');
            link.prepend(slash >= 0 ? path.left(slash + 1) : QByteArray());
        }
        path = link;
    }
    *error = ELOOP;
    return false;
}

// A new temporary file in the folder, locked for as long as it is open. A
// cleaner may remove it before the lock is taken; then it is made anew.
int CreateTemporaryFile(const QByteArray& folder, QByteArray* name)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray path = folder + "/" + kTempPrefix + QByteArray(kTempRandom, 'X');
        int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        if (LockNewEntry(fd, path.constData())) {
            *name = path;
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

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
// Writes or reads all of it at a place; 0, or the errno of the failure (a
// transfer of nothing counts as failed).
int AtPlace(int fd, std::uint8_t* p, std::size_t n, std::uint64_t offset, bool write)
{
    while (n > 0) {
        const ssize_t done = write ? ::pwrite(fd, p, n, off_t(offset)) : ::pread(fd, p, n, off_t(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return done < 0 ? errno : EIO;
        p += done;
        n -= std::size_t(done);
        offset += std::uint64_t(done);
    }
    return 0;
}

// Why something other than a file is not read.
QString NotAFileText(mode_t mode)
{
    if (S_ISDIR(mode))
        return SystemErrorText(EISDIR);
    if (S_ISFIFO(mode))
        return QStringLiteral("名前付きパイプで、ファイルではありません。");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("デバイスで、ファイルではありません。");
    if (S_ISSOCK(mode))
        return QStringLiteral("ソケットで、ファイルではありません。");
    return QStringLiteral("ファイルではありません。");
}

// Opens a file, and nothing else, for reading. What the name is is looked at
// first, so a device is never opened; O_NONBLOCK keeps open() from waiting
// should the name have become a pipe since, and fstat then checks what was opened.
Status OpenCheckedFile(const QString& path, std::uint64_t maxSize, int* fd, struct stat* st)
{
    *fd = -1;
    const QByteArray name = QFile::encodeName(path);
    auto refuse = [&](const QString& why) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
        return Status(Status::cannotRead, why, path);
    };
    if (::stat(name.constData(), st) != 0)
        return refuse(SystemErrorText(errno));
    if (!S_ISREG(st->st_mode))
        return refuse(NotAFileText(st->st_mode));
    if (std::uint64_t(st->st_size) > maxSize)
        return refuse(TooLargeText(maxSize));
    *fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (*fd < 0)
        return refuse(SystemErrorText(errno));
    if (::fstat(*fd, st) != 0)
        return refuse(SystemErrorText(errno));
    if (!S_ISREG(st->st_mode))
        return refuse(NotAFileText(st->st_mode));
    if (std::uint64_t(st->st_size) > maxSize)
        return refuse(TooLargeText(maxSize));
    // A file's reads wait as they always do.
    const int flags = ::fcntl(*fd, F_GETFL);
    if (flags < 0 || ::fcntl(*fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(SystemErrorText(errno));
    return {};
}

// Appends what is left of the file, as long as the whole stays within maxSize;
// 0, EFBIG when it would not, or the errno of a failed read.
int ReadToEnd(int fd, std::uint64_t maxSize, std::vector<std::uint8_t>* out)
{
    std::uint8_t chunk[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (out->size() + std::size_t(n) > maxSize)
            return EFBIG;
        out->insert(out->end(), chunk, chunk + n);
    }
}

Status ReadFailure(int error, std::uint64_t maxSize, const QString& path)
{
    return Status(Status::cannotRead, error == EFBIG ? TooLargeText(maxSize) : SystemErrorText(error), path);
}

// Mapped files, for a fault handler to know them: a few at once, as a command
// reads one book; a file for which no place is left is read instead.
struct MappedFile {
    std::atomic<const std::uint8_t*> begin{nullptr};
    std::atomic<std::size_t> size{0};
};
MappedFile g_mappedFiles[8];

bool RememberMappedFile(const std::uint8_t* data, std::size_t size)
{
    for (MappedFile& slot : g_mappedFiles) {
        const std::uint8_t* none = nullptr;
        if (slot.begin.compare_exchange_strong(none, data)) {
            slot.size.store(size);
            return true;
        }
    }
    return false;
}

void ForgetMappedFile(const std::uint8_t* data)
{
    for (MappedFile& slot : g_mappedFiles) {
        if (slot.begin.load() == data) {
            slot.size.store(0);
            slot.begin.store(nullptr);
        }
    }
}

struct LostBytesNotice {
    std::string text;
    int status;
};
std::atomic<const LostBytesNotice*> g_lostBytes{nullptr};

// Only what a signal handler may do: look, write(2), _exit(2).
void OnBusFault(int, siginfo_t* info, void*)
{
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const LostBytesNotice* notice = g_lostBytes.load();
    for (const MappedFile& slot : g_mappedFiles) {
        const auto begin = reinterpret_cast<std::uintptr_t>(slot.begin.load());
        if (notice && begin && at >= begin && at - begin < slot.size.load()) {
            WriteAll(STDERR_FILENO, reinterpret_cast<const std::uint8_t*>(notice->text.data()), notice->text.size());
            ::_exit(notice->status);
        }
    }
    // Not a mapped file's: it kills as if nothing had caught it, once the
    // handler returns (a fault would come again; a sent signal would not).
    ::signal(SIGBUS, SIG_DFL);
    ::raise(SIGBUS);
}
}  // namespace

Status OpenFileForReading(const QString& path, std::uint64_t maxSize, int* fd, std::uint64_t* size)
{
    struct stat st {};
    Status s = OpenCheckedFile(path, maxSize, fd, &st);
    if (s.Ok() && size)
        *size = std::uint64_t(st.st_size);
    return s;
}

Status OpenFileForReading(const QString& path, std::uint64_t maxSize, QFile* file)
{
    int fd = -1;
    if (Status s = OpenFileForReading(path, maxSize, &fd); !s.Ok())
        return s;
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Status(Status::cannotRead, SystemErrorText(EIO), path);
    }
    return {};
}

Status ReadWholeFile(const QString& path, std::uint64_t maxSize, std::vector<std::uint8_t>* bytes)
{
    int fd = -1;
    struct stat st {};
    if (Status s = OpenCheckedFile(path, maxSize, &fd, &st); !s.Ok())
        return s;
    std::vector<std::uint8_t> all;
    all.reserve(std::size_t(st.st_size));
    const int e = ReadToEnd(fd, maxSize, &all);
    ::close(fd);
    if (e != 0)
        return ReadFailure(e, maxSize, path);
    *bytes = std::move(all);
    return {};
}

QString FileSizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kKilo = 1024, kMega = kKilo * 1024, kGiga = kMega * 1024;
    if (bytes >= kGiga && bytes % kGiga == 0)
        return QStringLiteral("%1 GB").arg(bytes / kGiga);
    if (bytes >= kMega && bytes % kMega == 0)
        return QStringLiteral("%1 MB").arg(bytes / kMega);
    if (bytes >= kKilo && bytes % kKilo == 0)
        return QStringLiteral("%1 KB").arg(bytes / kKilo);
    return QStringLiteral("%1 バイト").arg(bytes);
}

QString TooLargeText(std::uint64_t maxSize)
{
    return QStringLiteral("ファイルが大きすぎます。読み込めるのは %1 までです。").arg(FileSizeText(maxSize));
}

CFileBytes::~CFileBytes()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_bFile)
        ForgetMappedFile(m_data);
    if (m_mapped)
        ::munmap(m_data, m_mapped);
}

std::span<const std::uint8_t> CFileBytes::Bytes() const
{
    return m_mapped ? std::span<const std::uint8_t>(m_data, m_size) : std::span<const std::uint8_t>(m_grown);
}

std::optional<std::size_t> CFileBytes::OffsetOf(std::span<const std::uint8_t> bytes) const
{
    const auto base = reinterpret_cast<std::uintptr_t>(m_data);
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    if (!m_bFile || begin < base || begin - base > m_size || bytes.size() > m_size - (begin - base))
        return std::nullopt;
    return std::size_t(begin - base);
}

void CFileBytes::Release(std::span<const std::uint8_t> bytes) const
{
    if (bytes.empty() || !OffsetOf(bytes))
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(bytes.data());
    // Only whole pages: what shares a page with the bytes may still be in use.
    // Those of an unchanged private mapping of a file come back from the file.
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t from = (begin + page - 1) / page * page, to = (begin + bytes.size()) / page * page;
    if (from >= to)
        return;
    {
        std::lock_guard lock(m_releaseMutex);
        m_pending.push_back(Pages{from, to});
        m_pendingBytes += to - from;
        if (m_pendingBytes < kReleaseBatch)
            return;
    }
    ReleasePending();
}

bool CFileBytes::Copy(std::span<const std::uint8_t> bytes, std::uint8_t* to) const
{
    const std::optional<std::size_t> at = OffsetOf(bytes);
    if (m_fd < 0 || !at)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(m_fd, to + done, bytes.size() - done, off_t(*at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

void CFileBytes::ReleasePending() const
{
    std::vector<Pages> runs;
    {
        std::lock_guard lock(m_releaseMutex);
        runs.swap(m_pending);
        m_pendingBytes = 0;
    }
    if (runs.empty())
        return;
    // Runs less than a batch apart become one: each call costs as much as the
    // first, and a page in between that is still in use is only read again.
    constexpr std::uintptr_t kGap = kReleaseBatch;
    std::sort(runs.begin(), runs.end(), [](const Pages& a, const Pages& b) { return a.from < b.from; });
    Pages run = runs[0];
    for (std::size_t i = 1; i <= runs.size(); ++i) {
        if (i < runs.size() && runs[i].from <= run.to + kGap) {
            run.to = std::max(run.to, runs[i].to);
            continue;
        }
        ::madvise(reinterpret_cast<void*>(run.from), run.to - run.from, MADV_DONTNEED);
        if (i < runs.size())
            run = runs[i];
    }
}

Status CFileBytes::ReadOpened(int fd, std::uint64_t fileSize, std::uint64_t maxSize, const QString& path,
                              std::shared_ptr<const CFileBytes>* result)
{
    auto file = std::make_shared<CFileBytes>();
    auto fail = [&](int e) {
        ::close(fd);
        return ReadFailure(e, maxSize, path);
    };
    // Memory of its own for a file of known size, in large pages where the
    // system gives them: far fewer page faults than a heap buffer.
    constexpr std::size_t kLargePage = 2 << 20;
    if (fileSize > 0) {
        const std::size_t size = std::size_t(fileSize);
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
        if (file->m_size + std::size_t(n) > maxSize)
            return fail(EFBIG);
        file->m_grown.assign(file->m_data, file->m_data + file->m_size);
        file->m_grown.insert(file->m_grown.end(), probe, probe + n);
        ::munmap(file->m_data, file->m_mapped);
        file->m_data = nullptr;
        file->m_mapped = 0;
        file->m_size = 0;
    }
    if (const int e = ReadToEnd(fd, maxSize, &file->m_grown); e != 0)
        return fail(e);
    ::close(fd);
    *result = std::move(file);
    return {};
}

Status ReadFileBytes(const QString& path, std::uint64_t maxSize, std::shared_ptr<const CFileBytes>* result)
{
    int fd = -1;
    struct stat st {};
    if (Status s = OpenCheckedFile(path, maxSize, &fd, &st); !s.Ok())
        return s;
    return CFileBytes::ReadOpened(fd, std::uint64_t(st.st_size), maxSize, path, result);
}

Status MapFileBytes(const QString& path, std::uint64_t maxSize, std::shared_ptr<const CFileBytes>* result,
                    FileReads reads)
{
    int fd = -1;
    struct stat st {};
    if (Status s = OpenCheckedFile(path, maxSize, &fd, &st); !s.Ok())
        return s;
    const auto size = std::size_t(st.st_size);
    void* p = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    if (p != MAP_FAILED) {
        if (reads == FileReads::sparse)
            ::madvise(p, size, MADV_RANDOM);
        // Nothing past the end: the file is all there (else it is read, growing as it is read).
        std::uint8_t next;
        ssize_t n;
        do
            n = ::pread(fd, &next, 1, off_t(size));
        while (n < 0 && errno == EINTR);
        if (n == 0 && RememberMappedFile(static_cast<const std::uint8_t*>(p), size)) {
            auto file = std::make_shared<CFileBytes>();
            file->m_data = static_cast<std::uint8_t*>(p);
            file->m_size = file->m_mapped = size;
            file->m_bFile = true;
            file->m_fd = fd;
            *result = std::move(file);
            return {};
        }
        ::munmap(p, size);
    }
    return CFileBytes::ReadOpened(fd, std::uint64_t(st.st_size), maxSize, path, result);
}

void ExitWhenMappedBytesGo(const QString& line, int status)
{
    // Made here, as the handler may only write what is ready.
    const QByteArray text = line.toUtf8() + '\n';
    // Never freed: a handler may be reading the one before.
    g_lostBytes.store(new LostBytesNotice{std::string(text.constData(), std::size_t(text.size())), status});
    struct sigaction action {};
    action.sa_sigaction = OnBusFault;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

Status WriteFileAtomically(const QString& path, std::span<const std::uint8_t> bytes, AtomicFileOptions options)
{
    CAtomicFile file;
    if (Status s = file.Open(path, options); !s.Ok())
        return s;
    file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return file.Commit();
}

CAtomicFile::CAtomicFile() = default;
CAtomicFile::~CAtomicFile() { Discard(); }

Status CAtomicFile::Open(const QString& path, AtomicFileOptions options)
{
    Discard();
    m_path = path;
    m_error = 0;
    m_syncFolder = options.syncFolder;
    struct stat st {};
    m_bReplaces = ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    QByteArray target;
    int e = 0;
    if (!ResolveLinks(QFile::encodeName(path), &target, &e))
        return Status(Status::cannotWrite, SystemErrorText(e), path).NoOriginal(!m_bReplaces);
    m_target = QFile::decodeName(target);
    const QString folder = QFileInfo(m_target).absolutePath();
    if (options.cleanFolder)
        RemoveStaleTemporaryFiles(folder);
    m_fd = CreateTemporaryFile(QFile::encodeName(folder), &m_temp);
    if (m_fd < 0)
        return Status(Status::cannotWrite, SystemErrorText(errno), path).NoOriginal(!m_bReplaces);
    // The file keeps its own permissions; they are given at the rename, so that
    // the temporary file stays private and readable to cleaners meanwhile.
    m_mode = ::stat(target.constData(), &st) == 0 ? st.st_mode & 07777 : NewFileMode();
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return {};
}

bool CAtomicFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    if (m_fd < 0 || m_error)
        return false;
    if (offset > m_limit || bytes.size() > m_limit - offset) {
        m_error = EFBIG;
        return false;
    }
    m_error = AtPlace(m_fd, const_cast<std::uint8_t*>(bytes.data()), bytes.size(), offset, true);
    return m_error == 0;
}

bool CAtomicFile::CopyFrom(const CScratchFile& from, std::uint64_t offset, std::uint64_t size)
{
    if (m_fd < 0 || m_error)
        return false;
    const auto at = std::uint64_t(pos());
    if (at > m_limit || size > m_limit - at) {
        m_error = EFBIG;
        return false;
    }
    // Written beside the device's own writes: its place moves on as theirs does.
    const std::uint64_t end = at + size;
    auto in = off_t(offset);
    bool kernel = true;
    while (size > 0) {
        if (kernel) {
            const ssize_t n = ::copy_file_range(from.Descriptor(), &in, m_fd, nullptr, std::size_t(size), 0);
            if (n > 0) {
                size -= std::uint64_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            // Not between these two files: copied through memory instead.
            if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
                kernel = false;
                continue;
            }
            m_error = n < 0 ? errno : EIO;
            return false;
        }
        std::uint8_t chunk[1 << 16];
        const ssize_t n = ::pread(from.Descriptor(), chunk, std::size_t(std::min<std::uint64_t>(size, sizeof chunk)), in);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_error = n < 0 ? errno : EIO;
            return false;
        }
        if (!WriteAll(m_fd, chunk, std::size_t(n))) {
            m_error = errno ? errno : EIO;
            return false;
        }
        in += n;
        size -= std::uint64_t(n);
    }
    QIODevice::seek(qint64(end));
    return true;
}

// Asks the system to write a descriptor's pages, as often as told; stopped
// before the descriptor is flushed or closed.
struct CAtomicFile::Writeback {
    explicit Writeback(int fd)
        : thread([this, fd] {
              std::unique_lock lock(mutex);
              for (;;) {
                  wake.wait(lock, [&] { return asked || stop; });
                  if (stop)
                      return;
                  asked = false;
                  lock.unlock();
                  // A hint: a failure here shows again, with its reason, at Commit.
                  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
                  lock.lock();
              }
          })
    {
    }
    ~Writeback()
    {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_one();
        thread.join();
    }
    void Ask()
    {
        {
            std::lock_guard lock(mutex);
            asked = true;
        }
        wake.notify_one();
    }

    std::mutex mutex;
    std::condition_variable wake;
    bool asked = false, stop = false;
    std::thread thread;  // last, started once the rest is there
};

void CAtomicFile::StartWriteback()
{
    if (m_fd < 0 || m_error)
        return;
    try {
        if (!m_writeback)
            m_writeback = std::make_unique<Writeback>(m_fd);
        m_writeback->Ask();
    } catch (const std::exception&) {
        // No thread to spare: the flush at Commit does it all.
    }
}

qint64 CAtomicFile::writeData(const char* data, qint64 size)
{
    if (m_fd < 0 || m_error)
        return -1;
    if (std::uint64_t(pos()) + std::uint64_t(size) > m_limit) {
        m_error = EFBIG;
        return -1;
    }
    if (!WriteAll(m_fd, reinterpret_cast<const std::uint8_t*>(data), std::size_t(size))) {
        m_error = errno;
        return -1;
    }
    return size;
}

Status CAtomicFile::Commit()
{
    if (m_fd < 0)
        return Status(Status::cannotWrite, SystemErrorText(EBADF), m_path).NoOriginal(!m_bReplaces);
    m_writeback.reset();
    int e = m_error;
    if (!e && ::fsync(m_fd) != 0)
        e = errno;
    if (!e)
        ::fchmod(m_fd, m_mode);
    // Renamed while still open and locked, so no cleaner takes it first.
    if (!e && ::rename(m_temp.constData(), QFile::encodeName(m_target).constData()) != 0)
        e = errno;
    if (e)
        ::unlink(m_temp.constData());
    m_temp.clear();
    ::close(m_fd);
    m_fd = -1;
    QIODevice::close();
    if (e == EFBIG && m_limit != UINT64_MAX)
        return Status(Status::cannotWrite,
                      QStringLiteral("ファイルが大きすぎます。保存できるのは %1 までです。").arg(FileSizeText(m_limit)),
                      m_path);
    if (e)
        return Status(Status::cannotWrite, SystemErrorText(e), m_path).NoOriginal(!m_bReplaces);
    if (m_syncFolder)
        SyncFolder(QFileInfo(m_target).absolutePath());
    return {};
}

Status SyncFolder(const QString& folder)
{
    const int dfd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0)
        return Status(Status::cannotWrite, SystemErrorText(errno), folder);
    const int e = ::fsync(dfd) == 0 ? 0 : errno;
    ::close(dfd);
    // Folders of some file systems cannot be synced, and need not be.
    if (e != 0 && e != EINVAL && e != EROFS)
        return Status(Status::cannotWrite, SystemErrorText(e), folder);
    return {};
}

CScratchFile::~CScratchFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

Status CScratchFile::Open(const QString& folder)
{
    const QByteArray name = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    m_fd = ::open(name.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        // File systems without unnamed files: a named one, gone at once.
        QByteArray path;
        m_fd = CreateTemporaryFile(name, &path);
        if (m_fd >= 0)
            ::unlink(path.constData());
    }
    if (m_fd < 0)
        return Status(Status::cannotWrite, SystemErrorText(errno), folder);
    return {};
}

bool CScratchFile::Fail(int error)
{
    int none = 0;
    m_error.compare_exchange_strong(none, error ? error : EIO);
    return false;
}

bool CScratchFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    if (m_fd < 0)
        return Fail(EBADF);
    const int e = AtPlace(m_fd, const_cast<std::uint8_t*>(bytes.data()), bytes.size(), offset, true);
    return e == 0 || Fail(e);
}

bool CScratchFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> bytes)
{
    if (m_fd < 0)
        return Fail(EBADF);
    const int e = AtPlace(m_fd, bytes.data(), bytes.size(), offset, false);
    return e == 0 || Fail(e);
}

void CAtomicFile::Discard()
{
    m_writeback.reset();
    if (!m_temp.isEmpty()) {
        ::unlink(m_temp.constData());
        m_temp.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (isOpen())
        QIODevice::close();
}

bool IsTemporaryFileName(const QString& name) { return IsTemporaryName(QFile::encodeName(name).constData()); }

bool LockNewEntry(int fd, const char* path)
{
    int locked;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    struct stat mine {}, there {};
    return locked != 0 || (::fstat(fd, &mine) == 0 && ::lstat(path, &there) == 0 && SameFile(mine, there));
}

int RemoveUnheldEntries(const QString& folder, const std::function<bool(const char* name, const struct stat& st)>& wanted,
                        int openFlags, const std::function<bool(int dfd, const char* name)>& remove)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    const int dfd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat first {};
        if (::fstatat(dfd, entry->d_name, &first, AT_SYMLINK_NOFOLLOW) != 0 || !wanted(entry->d_name, first))
            continue;
        const int fd = ::openat(dfd, entry->d_name, openFlags | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held by nobody, and still the entry of that name once the lock is ours.
        struct stat st {}, now {};
        if (::fstat(fd, &st) == 0 && SameFile(first, st) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dfd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, now) &&
            remove(dfd, entry->d_name))
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

int RemoveStaleTemporaryFiles(const QString& folder)
{
    // Only plain files of this user are opened: a device or a pipe of the name is left alone.
    return RemoveUnheldEntries(
        folder,
        [](const char* name, const struct stat& st) {
            return IsTemporaryName(name) && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
        },
        O_RDONLY | O_NONBLOCK, [](int dfd, const char* name) { return ::unlinkat(dfd, name, 0) == 0; });
}
