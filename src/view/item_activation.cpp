/*
 * Hands an embedded packaged file to an outside application and carries what is saved there back
 * into the item. Activate closes an earlier session, reads the package, refuses runnable files,
 * writes a private copy and starts watching it. The watcher's signal leads to TakeBack, which
 * compares the copy with the item's current data and stores it if it differs. Deactivate does one
 * last TakeBack and then calls Abandon, which drops the watch, the pointers and the private
 * folder. A non-null m_pItem marks the session as open.
 */
#include "view/item_activation.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QUrl>

#include "document/cntr_item.h"
#include "document/kivelon_doc.h"
#include "document/ole_package.h"
#include "document/page_canvas.h"
#include "platform/file_io.h"
#include "platform/private_folder.h"

namespace {

// Kinds the desktop runs or installs rather than opens.
const char* const kRunnableTypes[] = {
    "application/x-executable",      "application/x-sharedlib",     "application/x-shellscript",
    "application/x-desktop",         "application/x-msdownload",    "application/x-ms-dos-executable",
    "application/x-msi",             "application/vnd.microsoft.portable-executable",
    "application/x-java-archive",    "application/vnd.appimage",    "application/x-perl",
    "application/x-ruby",            "text/x-python",               "application/x-batch",
    "application/x-ms-shortcut",     "application/x-deb",           "application/x-rpm",
    "application/vnd.flatpak",       "application/vnd.flatpak.ref", "application/vnd.flatpak.repo",
    "application/x-python-bytecode",
};
// Lower case and without the dot, because IsExecutable lowers the suffix before comparing:
// "Setup.EXE" is looked up as "exe".
const char* const kRunnableSuffixes[] = {
    "sh",  "bash", "zsh", "csh", "py",  "pyw", "pyc", "pyo", "pyz", "pyzw", "pl",  "rb",      "desktop",
    "exe", "com",  "bat", "cmd", "msi", "jar", "run", "bin", "ps1", "vbs",  "js",  "scr",     "lnk",
    "deb", "rpm",  "so",  "appimage", "flatpak", "flatpakref", "flatpakrepo",
};
// The private copies' folders in the runtime folder.
constexpr char kCopyPrefix[] = "kivelon-item-";

QString PrivateRoot()
{
    // The runtime folder is the user's alone; the cache folder is the fallback.
    QString root = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (root.isEmpty())
        root = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // writableLocation only names a folder, which need not exist yet.
    QDir().mkpath(root);
    return root;
}

}  // namespace

CItemActivation::CItemActivation(QObject* parent) : QObject(parent)
{
    // The signal's path is not needed: one file is open at a time, and TakeBack reads m_strPath.
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString&) { TakeBack(); });
}

// A last save is still taken back here, so the item must be alive. If it is going first, Abandon
// has to be called before.
CItemActivation::~CItemActivation() { Deactivate(); }

bool CItemActivation::IsExecutable(const QString& name, const std::vector<std::uint8_t>& data)
{
    // suffix() is what follows the last dot, so "notes.txt.sh" gives "sh".
    const QString suffix = QFileInfo(name).suffix().toLower();
    for (const char* s : kRunnableSuffixes)
        if (suffix == QLatin1String(s))
            return true;
    // Programs of any system, and scripts naming their interpreter.
    auto startsWith = [&](std::initializer_list<std::uint8_t> magic) {
        // The size test comes first, or std::equal would read past the end of data shorter than
        // the magic.
        return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin());
    };
    if (startsWith({0x7F, 'E', 'L', 'F'}) || startsWith({'M', 'Z'}) || startsWith({'#', '!'}))
        return true;
    // QByteArray copies what it is given, so at most the first 4096 bytes go to type detection.
    const QByteArray head(reinterpret_cast<const char*>(data.data()), qsizetype(std::min<std::size_t>(data.size(), 4096)));
    const QMimeType mime = QMimeDatabase().mimeTypeForFileNameAndData(name, head);
    // inherits() also matches types derived from a listed one, so the table need not name every
    // variant.
    for (const char* type : kRunnableTypes)
        if (mime.inherits(QString::fromLatin1(type)))
            return true;
    return false;
}

int CItemActivation::RemoveStaleCopies() { return RemoveStalePrivateFolders(PrivateRoot(), QLatin1String(kCopyPrefix)); }

Status CItemActivation::Activate(CPageCanvas* canvas, CKivelonCntrItem* item)
{
    // Comes before ReadPackage: if the same item is opened again, its last save is in the storage
    // by the time it is read.
    Deactivate();
    std::optional<PackagedFile> file = item ? ReadPackage(item->Storage()) : std::nullopt;
    if (!file)
        return Status(Status::cannotRead, QStringLiteral("このオブジェクトを開くプログラムがありません。"));
    // The label comes out of the document. It is made a plain file name first, and the same name
    // is then checked and written.
    const QString name = SafeFileName(file->label);
    if (IsExecutable(name, file->data))
        return Status(Status::cannotRead,
                      QStringLiteral("%1 はプログラムまたはスクリプトのため、安全のため開きません。").arg(name));
    Status made;
    std::unique_ptr<CPrivateFolder> dir = CPrivateFolder::Create(PrivateRoot(), QLatin1String(kCopyPrefix), &made);
    if (!dir)
        return Status(Status::cannotWrite,
                      QStringLiteral("%1 を開くための作業用フォルダを作れません。%2").arg(name, made.Detail()));
    const QString path = QDir(dir->Path()).filePath(name);
    // No member is set yet, so a return here leaves the session closed, and the local dir removes
    // its folder.
    if (Status s = WriteFileAtomically(path, file->data); !s.Ok())
        return Status(Status::cannotWrite, QStringLiteral("%1 を作業用フォルダに書き出せません。%2").arg(name, s.Detail()),
                      path);
    // Reading and writing for the owner, with no execute permission for anyone.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // The session is recorded before the application is started, because Deactivate does nothing
    // while m_pItem is null and could not clean up a failed start.
    m_pDir = std::move(dir);
    m_strPath = path;
    m_pCanvas = canvas;
    m_pItem = item;
    // Watched only after the copy is written, so that this write does not count as a change.
    m_watcher.addPath(path);
    canvas->SetItemActive(TRUE);
    const bool opened = m_pfnOpen ? m_pfnOpen(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened) {
        Deactivate();
        return Status(Status::cannotRead, QStringLiteral("%1 を開くアプリケーションが見つかりません。").arg(name));
    }
    return {};
}

void CItemActivation::TakeBack()
{
    if (!m_pItem)
        return;
    // Editors often save by replacing the file: watch the new one.
    if (!m_watcher.files().contains(m_strPath) && QFileInfo::exists(m_strPath))
        m_watcher.addPath(m_strPath);
    // What the editor saved there, if it is still a file of a size to embed.
    std::vector<std::uint8_t> data;
    // A copy that is missing, unreadable or over the limit leaves the item as it is; a later
    // signal or Deactivate tries again.
    if (!ReadWholeFile(m_strPath, kMaxPackagedFileSize, &data).Ok())
        return;
    // Read anew rather than kept from Activate: the comparison needs the item's present data, and
    // the package's other fields, such as its label, are carried over.
    std::optional<PackagedFile> file = ReadPackage(m_pItem->Storage());
    if (!file)
        return;
    // A signal without new content, or the last call from Deactivate, must not add an undo step.
    if (data == file->data)
        return;
    file->data = std::move(data);
    auto storage = std::make_shared<const CStorageNode>(MakePackageStorage(*file));
    // A change taken back is a step: Undo puts the item's earlier storage back.
    if (m_pCanvas)
        m_pCanvas->ReplaceItemStorage(m_pItem, storage, QStringLiteral("ｵﾌﾞｼﾞｪｸﾄの編集"));
    else
        m_pItem->SetSharedStorage(storage);
    emit itemChanged();
}

void CItemActivation::Deactivate()
{
    if (!m_pItem)
        return;
    // Has to run before Abandon, which clears the item and the path and deletes the copy.
    TakeBack();
    if (m_pCanvas)
        m_pCanvas->SetItemActive(FALSE);
    Abandon();
}

void CItemActivation::Abandon()
{
    // The watch ends before the folder goes, so that deleting the copy is not reported as a
    // change. The list may already be empty if the file was replaced or removed.
    if (!m_watcher.files().isEmpty())
        m_watcher.removePaths(m_watcher.files());
    m_pItem = nullptr;
    m_pCanvas = nullptr;
    m_strPath.clear();
    m_pDir.reset();  // removes the private copy
}
