#pragma once
// One level of the folder tree as the directory chooser lists it: the parent
// entry ".." (except at the root) and the folder's subfolders, sorted by name
// as the locale sorts them. Hidden folders are left out; there are no drives.

#include <QString>
#include <QStringList>

class CDirListing {
public:
    static inline const QString kParent = QStringLiteral("..");

    static QStringList Entries(const QString& dir);
    // The path shown for a selected entry: for ".." the folder itself, else
    // the subfolder's path.
    static QString SelectedPath(const QString& current, const QString& entry);
    // The folder a double-click on the entry moves to (".." the parent), or
    // empty when it cannot be entered.
    static QString Enter(const QString& current, const QString& entry);
};
