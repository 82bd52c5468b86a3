#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// mkdtemp's six characters.
constexpr std::size_t kRandom = 6;

bool IsFolderName(const char* name, const QByteArray& prefix)
{
    if (std::strncmp(name, prefix.constData(), std::size_t(prefix.size())) != 0 ||
        std::strlen(name) != std::size_t(prefix.size()) + kRandom)
        return false;
    for (const char* p = name + prefix.size(); *p; ++p)
        if (!((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')))
            return false;
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

std::unique_ptr<CPrivateFolder> CPrivateFolder::Create(const QString& root, const QString& prefix, Status* status)
{
    const QByteArray base = QFile::encodeName(root) + "/" + QFile::encodeName(prefix) + QByteArray(kRandom, 'X');
    int error = EEXIST;
    for (int attempt = 0; attempt < 8; ++attempt) {
        QByteArray path = base;
        if (!::mkdtemp(path.data())) {
            error = errno;
            break;
        }
        const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            error = errno;
            ::rmdir(path.constData());
            break;
        }
        int locked;
        while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
        }
        // A cleaner may have taken the folder before the lock was ours; where
        // the file system has no locks, cleaners cannot take it either.
        struct stat mine {}, there {};
        if (locked != 0 ||
            (::fstat(fd, &mine) == 0 && ::lstat(path.constData(), &there) == 0 && SameFile(mine, there)))
            return std::unique_ptr<CPrivateFolder>(new CPrivateFolder(QFile::decodeName(path), fd));
        ::close(fd);
    }
    *status = Status(Status::cannotWrite, SystemErrorText(error), root);
    return nullptr;
}

CPrivateFolder::~CPrivateFolder()
{
    // Removed while still held, so that no cleaner meets it half gone.
    QDir(m_path).removeRecursively();
    ::close(m_fd);
}

int RemoveStalePrivateFolders(const QString& root, const QString& prefix)
{
    const QByteArray start = QFile::encodeName(prefix);
    DIR* dir = ::opendir(QFile::encodeName(root).constData());
    if (!dir)
        return 0;
    const int dfd = ::dirfd(dir);
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        struct stat first {};
        if (!IsFolderName(entry->d_name, start) || ::fstatat(dfd, entry->d_name, &first, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(first.st_mode) || first.st_uid != ::geteuid())
            continue;
        const int fd = ::openat(dfd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Held by nobody, and still the folder of that name once the lock is ours.
        struct stat st {}, now {};
        if (::fstat(fd, &st) == 0 && SameFile(first, st) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dfd, entry->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, now) &&
            QDir(root + QLatin1Char('/') + QFile::decodeName(entry->d_name)).removeRecursively())
            ++removed;
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}
