/*
 * Lists the subfolders of one folder and turns a chosen entry into a path to show or a folder to
 * move to. The functions keep no state: the caller passes its current folder each time.
 */
#include "media/dir_listing.h"

#include <QDir>
#include <QFileInfo>

#include "media/name_order.h"

QStringList CDirListing::Entries(const QString& dir)
{
    QDir d(dir);
    // An empty name would make QDir stand for the working directory, so it is refused separately.
    if (dir.isEmpty() || !d.exists())
        return {};
    QStringList names = d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    SortNamesForDisplay(&names);
    // Added after sorting so that it stays first whatever the locale's order.
    if (!d.isRoot())
        names.prepend(kParent);
    return names;
}

QString CDirListing::SelectedPath(const QString& current, const QString& entry)
{
    if (entry == kParent)
        return current;
    return QDir::cleanPath(QDir(current).absoluteFilePath(entry));
}

QString CDirListing::Enter(const QString& current, const QString& entry)
{
    QString target;
    if (entry == kParent) {
        QDir dir(current);
        // Fails at the root, which has no parent.
        if (!dir.cdUp())
            return {};
        target = dir.absolutePath();
    } else {
        target = QDir::cleanPath(QDir(current).absoluteFilePath(entry));
    }
    const QFileInfo info(target);
    // A folder that cannot be listed cannot be moved into.
    if (!info.isDir() || !info.isExecutable() || !info.isReadable())
        return {};
    return target;
}
