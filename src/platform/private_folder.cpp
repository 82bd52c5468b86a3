/*
 * Makes a uniquely named directory, keeps a locked descriptor on it for the owner's lifetime, and
 * sweeps up directories of the same naming that nobody holds. The lock is the only sign of use, so
 * a folder is handed out only once LockNewEntry() has accepted it, and the descriptor stays open
 * until the contents are gone. The sweep checks name, type and owner before it deletes.
 */
#include "platform/private_folder.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_io.h"

namespace {

// mkdtemp's six characters.
constexpr std::size_t kRandom = 6;

// With prefix "ab-", "ab-x1Y2z3" passes while "ab-x1Y2z" and "ab-x1Y2z_" do not, so other entries
// that merely share the prefix are left alone.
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

}  // namespace

std::unique_ptr<CPrivateFolder> CPrivateFolder::Create(const QString& root, const QString& prefix, Status* status)
{
    const QByteArray base = QFile::encodeName(root) + "/" + QFile::encodeName(prefix) + QByteArray(kRandom, 'X');
    // Reported when eight folders were made but none passed LockNewEntry(); a failing mkdtemp or
    // open puts its own errno here and ends the loop.
    int error = EEXIST;
    for (int attempt = 0; attempt < 8; ++attempt) {
        // mkdtemp overwrites the X's in place, so each attempt needs a fresh copy.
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
        if (LockNewEntry(fd, path.constData()))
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
    return RemoveUnheldEntries(
        root,
        [&](const char* name, const struct stat& st) {
            return IsFolderName(name, start) && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
        },
        O_RDONLY | O_DIRECTORY, [&](int, const char* name) {
            return QDir(root + QLatin1Char('/') + QFile::decodeName(name)).removeRecursively();
        });
}
