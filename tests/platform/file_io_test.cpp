/*
 * Checks file saving, reading and mapping against a real Linux file system, with links, pipes,
 * sockets, limits and permissions made by system calls. Most tests lay out a folder, run one
 * operation, then compare the contents and the full listing of the folder, so a leftover temporary
 * file fails a test as surely as wrong bytes do. Checks that change process limits, give up
 * privileges or expect a fatal signal run in a forked child and come back as an exit status. The
 * mapping tests ask the kernel which pages are present, so the order of touching, releasing and
 * asking matters in them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "support/test_env.h"

namespace {

// Takes the text without its terminating zero, so sizes match what Contents reads back.
std::vector<std::uint8_t> Bytes(const char* text) { return std::vector<std::uint8_t>(text, text + std::strlen(text)); }

// A file that cannot be opened gives "(missing)" instead of empty bytes, so a comparison tells a
// lost file from an empty one.
QByteArray Contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Replaces what the file held. The assertion returns from this helper alone: the calling test is
// marked failed but runs on.
void Put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Hidden shows dot files such as leftover temporary ones; System adds pipes, sockets and links
// that lead nowhere. Sorting by name lets the result be compared with a fixed list.
QStringList Entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Follows links and keeps the permission, set-id and sticky bits without the file type. If stat
// fails, the zeroed struct gives 0.
mode_t Mode(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Runs `body` in a child process, which exits with what it returns: for limits
// and lost privileges that must not touch the test process.
int InChild(const std::function<int()>& body)
{
    // An expectation that fails in the child is not seen by the parent, so bodies report through
    // their return value. It must fit in the 8 bits of an exit status.
    pid_t pid = ::fork();
    // _exit skips the exit handlers and the flushing of buffers copied from the parent, which
    // would otherwise run twice.
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives 128 plus its number, as shells do, which keeps it apart
    // from the small codes the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Without capabilities, root too is held to the permission bits.
void DropCapabilities()
{
    // Version 3 of the interface carries 64-bit sets in two 32-bit halves, hence two data
    // elements. Pid 0 means the calling thread, and the zeroed data clears the effective,
    // permitted and inheritable sets.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    ::syscall(SYS_capset, &header, data);
}

// 0 when saving fails with the reason given, and the message says what is
// left: the old file as it was, or, for a new file, none.
int RefusedWith(const QString& path, int error)
{
    // Must be asked before the save, because the expected end of the message depends on whether
    // there was an old file.
    const bool existed = QFileInfo::exists(path);
    // 64 KiB is well above the 4096-byte limit that one caller sets, so the write has to run into
    // it.
    Status s = WriteFileAtomically(path, std::vector<std::uint8_t>(64 * 1024, 'n'));
    if (s.GetCode() != Status::cannotWrite)
        return 1;
    if (!s.Message().contains(SystemErrorText(error)))
        return 2;
    const QString kept = QString::fromUtf8("元のファイルは変更されていません。");
    const QString none = QString::fromUtf8("ファイルは作成されていません。");
    return s.Message().endsWith(existed ? kept : none) ? 0 : 3;
}

}  // namespace

TEST(FileIo, SavingThroughLinksReplacesTheFileTheyNameAndKeepsTheLinks)
{
    const QString base = TempDir();
    const QString dir = base + "/links";
    const QString other = base + "/elsewhere";
    QDir().mkpath(dir);
    QDir().mkpath(other);
    Put(other + "/book.kvn", "old");
    // The links are made in the order listed, and a link may be made before the thing it points to
    // exists.
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QString>> links;  // link, what it points to
        QString saveAs, target;
    } cases[] = {
        {"one link, relative", {{dir + "/a.kvn", "../elsewhere/book.kvn"}}, dir + "/a.kvn", other + "/book.kvn"},
        {"a chain",
         {{dir + "/link1", "link2"}, {dir + "/link2", other + "/book.kvn"}},
         dir + "/link1",
         other + "/book.kvn"},
        {"a link to nothing yet", {{dir + "/new.kvn", "../elsewhere/created.kvn"}}, dir + "/new.kvn",
         other + "/created.kvn"},
    };
    // Each case saves its own name as the contents. The first two cases share book.kvn, so bytes
    // left by the first cannot make the second pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [link, to] : c.links)
            ASSERT_EQ(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(link).constData()), 0);
        ASSERT_TRUE(WriteFileAtomically(c.saveAs, Bytes(c.name)).Ok());
        EXPECT_EQ(Contents(c.target), QByteArray(c.name));
        EXPECT_EQ(Contents(c.saveAs), QByteArray(c.name));
        // symLinkTarget gives an absolute path one step along the chain, so the stored target is
        // resolved against the link's own folder first. Had the save put a plain file in place of
        // the link, the left side would be empty.
        for (const auto& [link, to] : c.links)
            EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(QFileInfo(link).absolutePath(), to).absoluteFilePath());
        // Removes the links, not their targets. The links' folder must then be empty, which shows
        // that the saves left nothing else beside the links.
        for (const auto& [link, to] : c.links)
            QFile::remove(link);
    }
    EXPECT_TRUE(Entries(dir).isEmpty());
    EXPECT_EQ(Entries(other), (QStringList{"book.kvn", "created.kvn"}));

    // Links that lead round in a circle name no file.
    ASSERT_EQ(::symlink("loop2", QFile::encodeName(dir + "/loop1").constData()), 0);
    ASSERT_EQ(::symlink("loop1", QFile::encodeName(dir + "/loop2").constData()), 0);
    Status loop = WriteFileAtomically(dir + "/loop1", Bytes("x"));
    EXPECT_EQ(loop.GetCode(), Status::cannotWrite);
    EXPECT_TRUE(loop.Message().contains(SystemErrorText(ELOOP))) << loop.Message().toStdString();
    // The refused save must leave both links in place and add no file.
    EXPECT_EQ(Entries(dir), (QStringList{"loop1", "loop2"}));
}

TEST(FileIo, NamesOfEveryLegalLengthSave)
{
    const QString dir = TempDir() + "/long";
    QDir().mkpath(dir);
    // 251 letters and the 4 of ".kvn" make 255 bytes, the longest name common Linux file systems
    // take. A temporary name made by adding to the file's name would not fit.
    const QString ascii = QString(251, 'n') + ".kvn";
    const QString japanese = QString(85, QChar(0x3042));  // 255 bytes in UTF-8
    for (const QString& name : {ascii, japanese}) {
        ASSERT_EQ(QFile::encodeName(name).size(), 255);
        Put(dir + "/" + name, "old");
        EXPECT_TRUE(WriteFileAtomically(dir + "/" + name, Bytes("new")).Ok());
        EXPECT_EQ(Contents(dir + "/" + name), "new");
    }
    // One more letter makes 256 bytes, which the system refuses with ENAMETOOLONG.
    Status tooLong = WriteFileAtomically(dir + "/x" + ascii, Bytes("new"));
    EXPECT_EQ(tooLong.GetCode(), Status::cannotWrite);
    EXPECT_TRUE(tooLong.Message().contains(SystemErrorText(ENAMETOOLONG))) << tooLong.Message().toStdString();
    EXPECT_EQ(Entries(dir), (QStringList{ascii, japanese}));
}

TEST(FileIo, ASaveRemovesStaleTemporaryFilesOfOursAndNothingElse)
{
    const QString base = TempDir();
    const QString dir = base + "/stale";
    QDir().mkpath(dir + "/.kivelon-DiR001");
    // Some names miss the pattern: another prefix, three characters at the end instead of six, an
    // underscore among them, or no leading dot. The others fit it but are a folder, a pipe, a
    // locked file and a link, so the name alone must not decide.
    QStringList stay = {".book.kvn.Ab12Cd", ".kivelon-abc", ".kivelon-Ab_2Cd", ".kivelon-DiR001",
                        ".kivelon-FiFo01", ".kivelon-HeLd01", ".kivelon-LiNk01", "kivelon-Ab12Cd"};
    // The three skipped names are not regular files: the folder exists already, and the pipe and
    // the link are made below.
    for (const QString& name : stay)
        if (name != ".kivelon-DiR001" && name != ".kivelon-LiNk01" && name != ".kivelon-FiFo01")
            Put(dir + "/" + name, "keep");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/.kivelon-FiFo01").constData(), 0600), 0);
    // This and the next are plain, unlocked files of the same owner with six letters or digits
    // after the prefix: the two that the save has to remove.
    Put(dir + "/.kivelon-Ab12Cd", "stale");
    Put(dir + "/.kivelon-zz99ZZ", "stale");
    Put(base + "/linked", "keep");
    ASSERT_EQ(::symlink("../linked", QFile::encodeName(dir + "/.kivelon-LiNk01").constData()), 0);
    // One that a running save holds.
    int held = ::open(QFile::encodeName(dir + "/.kivelon-HeLd01").constData(), O_RDONLY | O_CLOEXEC);
    // An flock belongs to the open file description, so a second open conflicts with it even
    // within one process. That lets the test itself play the other running save.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Another user's.
    if (::geteuid() == 0) {
        // Giving a file to another user takes root, so this case is added only then.
        Put(dir + "/.kivelon-OtHer1", "keep");
        ASSERT_EQ(::chown(QFile::encodeName(dir + "/.kivelon-OtHer1").constData(), 65534, 65534), 0);
        stay << ".kivelon-OtHer1";
    }

    ASSERT_TRUE(WriteFileAtomically(dir + "/book.kvn", Bytes("book")).Ok());
    stay << "book.kvn";
    stay.sort();
    EXPECT_EQ(Entries(dir), stay);
    // Following the link while clearing up would have harmed this file outside the folder.
    EXPECT_EQ(Contents(base + "/linked"), "keep");
    // The save has already removed both stale files, so a second sweep finds none.
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir), 0);
    // Once its writer is gone, it is stale too.
    ::close(held);
    // Closing the only descriptor dropped the lock, so exactly the one file that was held now
    // goes.
    EXPECT_EQ(RemoveStaleTemporaryFiles(dir), 1);
    EXPECT_FALSE(QFile::exists(dir + "/.kivelon-HeLd01"));
}

TEST(FileIo, TheFileKeepsItsPermissionsAndANewOneFollowsTheUmask)
{
    const QString dir = TempDir() + "/modes";
    QDir().mkpath(dir);
    // 0444 has no write bit even for the owner: replacing a file takes write permission on the
    // folder, not on the file.
    for (mode_t mode : {0640, 0444, 0604}) {
        // The mode is written in octal, so 0640 gives "640.kvn".
        const QString path = dir + QStringLiteral("/%1.kvn").arg(mode, 0, 8);
        Put(path, "old");
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        ASSERT_TRUE(WriteFileAtomically(path, Bytes("new")).Ok());
        EXPECT_EQ(Mode(path), mode);
        EXPECT_EQ(Contents(path), "new");
    }
    // 0666 without the bits of 027 is 0640. The umask belongs to the whole process, so it is put
    // back before the mode is checked.
    const mode_t old = ::umask(027);
    ASSERT_TRUE(WriteFileAtomically(dir + "/fresh.kvn", Bytes("new")).Ok());
    ::umask(old);
    EXPECT_EQ(Mode(dir + "/fresh.kvn"), 0640u);
}

TEST(FileIo, AFullDiskOrAReadOnlyFolderLeavesTheOldFileAndNoTrace)
{
    const QString dir = TempDir() + "/refused";
    QDir().mkpath(dir);
    const QString path = dir + "/book.kvn";
    Put(path, "old");
    // A file size limit makes writes fail as on a full disk.
    EXPECT_EQ(InChild([&] {
                  ::signal(SIGXFSZ, SIG_IGN);
                  // Past this limit the kernel sends SIGXFSZ, which would kill the child. With the
                  // signal ignored, the write fails with EFBIG instead.
                  struct rlimit limit {4096, 4096};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  // Multiplying by 16 keeps the two results apart in one exit status: 35 would
                  // mean 2 for the old file and 3 for the new one. The largest sum, 51, still
                  // fits.
                  return RefusedWith(path, EFBIG) * 16 + RefusedWith(dir + "/new.kvn", EFBIG);
              }),
              0);
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Entries(dir), QStringList{"book.kvn"});

    // Without write permission on the folder no name can be added or replaced in it, though
    // book.kvn itself stays writable.
    ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0555), 0);
    EXPECT_EQ(InChild([&] {
                  // Root would otherwise pass over the folder's mode, and the save would succeed.
                  DropCapabilities();
                  return RefusedWith(path, EACCES) * 16 + RefusedWith(dir + "/new.kvn", EACCES);
              }),
              0);
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    EXPECT_EQ(Contents(path), "old");
    EXPECT_EQ(Entries(dir), QStringList{"book.kvn"});
}

// Scratch files leave no name behind; their pieces, written from anywhere,
// go into a committed file as they are.
// Writeback asked for on the way, as the PDF writer does, changes nothing of
// what lands, and a file given up after it leaves nothing.
TEST(FileIo, ScratchFilesAreUnnamedAndCopyIntoAFile)
{
    const QString dir = TempDir();
    CScratchFile scratch;
    ASSERT_TRUE(scratch.Open(dir).Ok());
    // The scratch file is open at this point, so an empty listing shows that it has no name even
    // while in use.
    EXPECT_TRUE(Entries(dir).isEmpty());
    std::vector<std::uint8_t> big(300000);
    // i * 7 alone repeats every 256 bytes; adding i / 251 shifts each repeat, so a piece taken
    // from the wrong offset does not compare equal.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = std::uint8_t(i * 7 + i / 251);
    const std::uint64_t a = scratch.Reserve(5), b = scratch.Reserve(big.size());
    // The later range is filled before the earlier one: a reserved range may be written in any
    // order.
    ASSERT_TRUE(scratch.WriteAt(b, big));
    ASSERT_TRUE(scratch.WriteAt(a, Bytes("head:")));
    std::vector<std::uint8_t> back(5);
    ASSERT_TRUE(scratch.ReadAt(a, back));
    EXPECT_EQ(back, Bytes("head:"));
    // The second range is the last reserved, so nothing lies at its end. The read must fail and
    // leave an error number.
    EXPECT_FALSE(scratch.ReadAt(b + big.size(), back));
    EXPECT_NE(scratch.Error(), 0);

    CAtomicFile file;
    ASSERT_TRUE(file.Open(dir + "/out", {.cleanFolder = false, .syncFolder = false}).Ok());
    file.write("<", 1);
    // Pieces land in the order of the calls, not of their place in the scratch file: "<", the
    // 300000 bytes, "head:", then ">". write and CopyFrom therefore have to share one position.
    ASSERT_TRUE(file.CopyFrom(scratch, b, big.size()));
    file.StartWriteback();
    ASSERT_TRUE(file.CopyFrom(scratch, a, 5));
    file.StartWriteback();
    file.write(">", 1);
    ASSERT_TRUE(file.Commit().Ok());
    {
        // Leaves the scope without Commit, so the destructor has to discard what was written.
        CAtomicFile dropped;
        ASSERT_TRUE(dropped.Open(dir + "/dropped", {.cleanFolder = false, .syncFolder = false}).Ok());
        dropped.write("x", 1);
        dropped.StartWriteback();
    }
    EXPECT_EQ(Entries(dir), QStringList{"out"});
    EXPECT_TRUE(SyncFolder(dir).Ok());
    EXPECT_EQ(Contents(dir + "/out"), "<" + QByteArray(reinterpret_cast<const char*>(big.data()), qsizetype(big.size())) +
                                          "head:>");
    EXPECT_FALSE(SyncFolder(dir + "/none").Ok());
}

TEST(FileIo, OnlyFilesWithinTheReadersBoundAreReadAndNothingWaits)
{
    constexpr std::uint64_t kBound = 64 * 1024;
    const QString dir = TempDir();
    CNamedPipe pipe(dir + "/pipe.kvn");
    QDir().mkpath(dir + "/folder.kvn");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray sockName = QFile::encodeName(dir + "/socket.kvn");
    // A socket address holds only a short path. Strictly less leaves room for the closing zero,
    // which the zeroed struct supplies.
    ASSERT_LT(std::size_t(sockName.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, sockName.constData(), std::size_t(sockName.size()));
    // Binding is what makes the socket appear as a file in the folder.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Put(dir + "/exact.kvn", QByteArray(qsizetype(kBound), 'k'));
    // Opening and reading have separate reasons because a file can pass the check on opening and
    // still prove too large once read.
    struct Case {
        const char* name;
        QString path;
        QString opening, reading;  // why each refuses; empty: it does not
    } const cases[] = {
        {"a file of the bound", dir + "/exact.kvn", {}, {}},
        {"a pipe", pipe.Path(), "名前付きパイプで、ファイルではありません。", "名前付きパイプで、ファイルではありません。"},
        {"a link to a device", LinkToZero(dir + "/zero.kvn"), "デバイスで、ファイルではありません。",
         "デバイスで、ファイルではありません。"},
        {"a folder", dir + "/folder.kvn", SystemErrorText(EISDIR), SystemErrorText(EISDIR)},
        {"a socket", dir + "/socket.kvn", "ソケットで、ファイルではありません。", "ソケットで、ファイルではありません。"},
        {"one byte too large", SparseFile(dir + "/big.kvn", kBound + 1), TooLargeText(kBound), TooLargeText(kBound)},
        {"nothing of the name", dir + "/none.kvn", SystemErrorText(ENOENT), SystemErrorText(ENOENT)},
        // A file that says it is empty and is not: the bound holds for what comes.
        {"a file larger than it says", "/proc/self/smaps", {}, TooLargeText(256)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files under /proc state a size of 0, so a check of the stated size lets them through.
        // The small bound makes sure that the text of smaps exceeds it.
        const std::uint64_t bound = c.path.startsWith("/proc") ? 256 : kBound;
        // An empty reason means success. Otherwise the detail has to match exactly, and the
        // message has to name the path as the caller gave it.
        auto expect = [&](const Status& s, const QString& why) {
            EXPECT_EQ(s.Ok(), why.isEmpty()) << s.Message().toStdString();
            if (!why.isEmpty()) {
                EXPECT_EQ(s.GetCode(), Status::cannotRead);
                EXPECT_EQ(s.Detail().toStdString(), why.toStdString());
                EXPECT_TRUE(s.Message().contains(c.path)) << s.Message().toStdString();
            }
        };
        QFile file;
        // A plain open of a pipe with no writer would block, and reading the zero device would
        // never end, so a wrong order of checks shows here as a hang.
        expect(OpenFileForReading(c.path, bound, &file), c.opening);
        std::vector<std::uint8_t> bytes;
        expect(ReadWholeFile(c.path, bound, &bytes), c.reading);
        std::shared_ptr<const CFileBytes> shared, mapped;
        expect(ReadFileBytes(c.path, bound, &shared), c.reading);
        expect(MapFileBytes(c.path, bound, &mapped), c.reading);
        // Only the file of exactly the bound gets here, so the three ways of reading must each
        // give 65536 bytes.
        if (c.reading.isEmpty()) {
            EXPECT_EQ(bytes.size(), kBound);
            EXPECT_EQ(shared->Bytes().size(), kBound);
            EXPECT_EQ(mapped->Bytes().size(), kBound);
        }
    }
    ::close(sock);
}

// Whether the page of `p` is in the process's memory now.
bool Present(const std::uint8_t* p)
{
    // pagemap has one 64-bit entry for each virtual page: with 4096-byte pages, address 0x5000 is
    // page 5 and its entry is at offset 40. Reading it does not touch the page, which would bring
    // the page back.
    const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const int fd = ::open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    std::uint64_t entry = 0;
    const off_t at = off_t(reinterpret_cast<std::uintptr_t>(p) / page * sizeof entry);
    const bool read = fd >= 0 && ::pread(fd, &entry, sizeof entry, at) == sizeof entry;
    if (fd >= 0)
        ::close(fd);
    EXPECT_TRUE(read);
    // Bit 63 says that the page is present in memory.
    return entry >> 63;
}

TEST(FileIo, ReleasedPagesOfAMappedFileLeaveMemoryAndComeBackAsTheFileHasThem)
{
    const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
    // Five whole pages and 100 bytes, so the last page is only partly filled by the file.
    QByteArray text(int(5 * page + 100), '\0');
    // The shifted term makes pages differ from each other, so a page that came back from the wrong
    // place would show.
    for (int i = 0; i < text.size(); ++i)
        text[i] = char(i * 7 ^ i >> 8);
    const QString path = TempDir() + "/pages.kvn";
    Put(path, text);
    // mmap refuses a length of zero, so an empty file needs its own path to succeed with no bytes.
    const QString empty = TempDir() + "/empty.kvn";
    Put(empty, {});
    std::shared_ptr<const CFileBytes> mapped, copied, none;
    ASSERT_TRUE(MapFileBytes(path, 1 << 20, &mapped).Ok());
    ASSERT_TRUE(ReadFileBytes(path, 1 << 20, &copied).Ok());
    ASSERT_TRUE(MapFileBytes(empty, 1 << 20, &none).Ok());
    EXPECT_TRUE(none->Bytes().empty());
    // Comparing reads each byte and so brings every page in, which the checks of presence below
    // rely on.
    auto same = [&](std::span<const std::uint8_t> bytes) {
        return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())) == text;
    };
    for (const auto& file : {mapped, copied}) {
        const std::span<const std::uint8_t> bytes = file->Bytes();
        ASSERT_TRUE(same(bytes));
        // From inside the first page to inside the fourth: the second and third go.
        file->Release(bytes.subspan(100, 3 * page));
        // Pages of a mapping can be fetched again from the file; a copy in memory has nowhere to
        // get them from, so its pages must stay.
        const bool isMapped = file == mapped;
        SCOPED_TRACE(isMapped ? "mapped" : "copied");
        // Fewer than a batch of pages wait for more.
        EXPECT_TRUE(Present(bytes.data() + page));
        file->ReleasePending();
        EXPECT_TRUE(Present(bytes.data()));
        // Expects the page gone for the mapping and still present for the copy: the two values
        // must differ.
        EXPECT_NE(Present(bytes.data() + page), isMapped);
        EXPECT_NE(Present(bytes.data() + 2 * page), isMapped);
        EXPECT_TRUE(Present(bytes.data() + 3 * page));
        EXPECT_TRUE(same(bytes));
        file->Release(bytes);
        EXPECT_TRUE(same(bytes));
    }
    // A batch's worth of pages goes at once, though released one by one and
    // in no order.
    const std::size_t pages = CFileBytes::kReleaseBatch / page + 2;
    QByteArray large(int(pages * page), '\0');
    // Marks one byte in every 512, enough to give each 4096-byte page eight marks to compare.
    for (int i = 0; i < large.size(); i += 512)
        large[i] = char(i / 512);
    const QString largePath = TempDir() + "/large.kvn";
    Put(largePath, large);
    std::shared_ptr<const CFileBytes> big;
    ASSERT_TRUE(MapFileBytes(largePath, 1 << 30, &big).Ok());
    const std::span<const std::uint8_t> all = big->Bytes();
    auto present = [&] {
        std::size_t n = 0;
        for (std::size_t i = 0; i < pages; ++i)
            n += Present(all.data() + i * page);
        return n;
    };
    ASSERT_EQ(QByteArray(reinterpret_cast<const char*>(all.data()), qsizetype(all.size())), large);
    // Without all pages present at the start, the count after releasing would prove nothing.
    ASSERT_EQ(present(), pages);
    // Even pages first, so no two released pages touch until the odd ones fill the gaps.
    for (std::size_t i = 0; i < pages; i += 2)
        big->Release(all.subspan(i * page, page));
    for (std::size_t i = 1; i < pages; i += 2)
        big->Release(all.subspan(i * page, page));
    // With a batch of, say, 16 pages there would be 18: 16 go together and the last 2 may still be
    // waiting.
    EXPECT_LE(present(), 2u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(all.data()), qsizetype(all.size())), large);
    // Bytes that are not the file's are never let go of, such as a copy of some of it.
    std::vector<std::uint8_t> own(4 * page, 0x5A);
    mapped->Release(own);
    EXPECT_EQ(std::count(own.begin(), own.end(), 0x5A), std::ptrdiff_t(own.size()));
    // Nor memory lying after the file's: placed a page above its mapping.
    void* above = const_cast<std::uint8_t*>(big->Bytes().data()) + (big->Bytes().size() + page - 1) / page * page + page;
    // MAP_FIXED_NOREPLACE fails instead of overwriting a mapping already there; the check is then
    // skipped.
    auto* after = static_cast<std::uint8_t*>(
        ::mmap(above, 4 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0));
    if (after != MAP_FAILED) {
        std::fill(after, after + 4 * page, std::uint8_t(0x5A));
        const std::span<const std::uint8_t> beyond(after, 4 * page);
        big->Release(beyond);
        big->ReleasePending();
        EXPECT_EQ(std::count(after, after + 4 * page, 0x5A), std::ptrdiff_t(4 * page));
        std::vector<std::uint8_t> copy(4 * page);
        // Copy must refuse a range outside the file's bytes, however close in memory.
        EXPECT_FALSE(big->Copy(beyond, copy.data()));
        ::munmap(after, 4 * page);
    }
}

// Bytes of a mapped file can be copied from the file instead of the mapping;
// a file read into memory, and bytes not of the file, are not copied.
TEST(FileIo, BytesOfAMappedFileAreCopiedFromTheFile)
{
    QByteArray text(100000, '\0');
    for (int i = 0; i < text.size(); ++i)
        text[i] = char(i * 13 ^ i >> 7);
    const QString path = TempDir() + "/copied.kvn";
    Put(path, text);
    std::shared_ptr<const CFileBytes> mapped, read;
    ASSERT_TRUE(MapFileBytes(path, 1 << 20, &mapped).Ok());
    ASSERT_TRUE(ReadFileBytes(path, 1 << 20, &read).Ok());
    const std::span<const std::uint8_t> all = mapped->Bytes();
    std::vector<std::uint8_t> copy(all.size(), 0);
    // The whole file, three bytes across the boundary at 4096, and the very last byte.
    for (const auto& [at, size] : {std::pair<std::size_t, std::size_t>{0, all.size()}, {4095, 3}, {all.size() - 1, 1}}) {
        // Clears what the previous round copied, so old bytes cannot pass for new ones.
        std::fill(copy.begin(), copy.end(), 0);
        ASSERT_TRUE(mapped->Copy(all.subspan(at, size), copy.data()));
        EXPECT_TRUE(std::equal(copy.begin(), copy.begin() + std::ptrdiff_t(size), all.begin() + std::ptrdiff_t(at)));
    }
    EXPECT_FALSE(read->Copy(read->Bytes().subspan(0, 10), copy.data()));
    const std::vector<std::uint8_t> own(10, 1);
    EXPECT_FALSE(mapped->Copy(own, copy.data()));
}

// A file cut short while it is mapped: touching what went ends the process
// with the line and the status asked for; any other bus error kills it.
TEST(FileIo, AMappedFileCutShortEndsTheProcessWithItsLine)
{
    const QString dir = TempDir();
    const QString path = dir + "/short.kvn", errors = dir + "/errors.txt";
    Put(path, QByteArray(64 * 1024, 'k'));
    const QString line = QString::fromUtf8("%1 が短くなりました").arg(path);
    const QByteArray errorsName = QFile::encodeName(errors), pathName = QFile::encodeName(path);
    const int status = InChild([&] {
        // Standard error goes to a file, so the parent can read the line after the child has
        // ended.
        const int err = ::open(errorsName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (err < 0 || ::dup2(err, STDERR_FILENO) < 0)
            return 10;
        ExitWhenMappedBytesGo(line, 2);
        std::shared_ptr<const CFileBytes> bytes;
        if (!MapFileBytes(path, 1 << 20, &bytes).Ok() || bytes->Bytes().size() != 64 * 1024)
            return 11;
        // The last byte, at 65535, now lies in a page wholly past the end, and touching it raises
        // SIGBUS. The rest of the page that holds byte 100 would still read as zeros.
        if (::truncate(pathName.constData(), 100) != 0)
            return 12;
        // volatile keeps the read from being optimised away. Codes 13 and 14 mean that it returned
        // instead of ending the process.
        volatile std::uint8_t last = bytes->Bytes().back();
        return last == 'k' ? 13 : 14;
    });
    EXPECT_EQ(status, 2);
    EXPECT_EQ(Contents(errors), line.toUtf8() + "\n");
    // This signal comes from no mapped byte, so it must still kill the child; a result of 0 would
    // mean that it was swallowed.
    EXPECT_EQ(InChild([&] {
                  ExitWhenMappedBytesGo(line, 2);
                  ::raise(SIGBUS);
                  return 0;
              }),
              128 + SIGBUS);
}

TEST(FileIo, ASaveThatWouldPassItsBoundFailsAndKeepsTheOldFile)
{
    const QString dir = TempDir();
    const QString path = dir + "/book.kvn";
    Put(path, "old");
    for (bool positioned : {true, false}) {
        SCOPED_TRACE(positioned ? "WriteAt" : "write");
        CAtomicFile file;
        file.SetSizeLimit(1000);
        ASSERT_TRUE(file.Open(path).Ok());
        const std::vector<std::uint8_t> piece(600, 'n');
        if (positioned) {
            // 400 + 600 ends exactly at the limit of 1000 and is allowed; one byte further, 401 +
            // 600, is not.
            EXPECT_TRUE(file.WriteAt(400, piece));
            EXPECT_FALSE(file.WriteAt(401, piece));
        } else {
            EXPECT_EQ(file.write(QByteArray(600, 'n')), 600);
            // 600 bytes are already written, so 401 more would make 1001.
            EXPECT_EQ(file.write(QByteArray(401, 'n')), -1);
        }
        // The earlier failure has to stick: Commit reports it and does not put the accepted part
        // in place.
        const Status s = file.Commit();
        EXPECT_EQ(s.GetCode(), Status::cannotWrite);
        EXPECT_TRUE(s.Message().contains("保存できるのは 1000 バイト までです")) << s.Message().toStdString();
        EXPECT_EQ(Contents(path), "old");
        // Checked while the file object still exists, so the temporary file must be gone by the
        // end of Commit, not only after destruction.
        EXPECT_EQ(Entries(dir), QStringList{"book.kvn"});
    }
}
