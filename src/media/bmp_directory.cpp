#include "media/bmp_directory.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/profile.h"

namespace {
bool IsDir(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }
}  // namespace

QString DefaultBmpDirectory()
{
    const QString grp = QDir::current().absoluteFilePath(QStringLiteral("GRP"));
    if (IsDir(grp))
        return grp;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (IsDir(pictures))
        return pictures;
    return QDir::homePath();
}

QString DecideBmpDirectory(const QString& remembered, bool keepGiven)
{
    // A folder the user has just chosen is listed as it is, even if it has
    // gone meanwhile (an empty list says so).
    if (keepGiven && !remembered.isEmpty())
        return remembered;
    const QString profileDir = GetProfileString(profile::kInstSet, profile::kGrpDir);
    QString dir;
    if (!remembered.isEmpty())
        dir = (!profileDir.isEmpty() && profileDir != remembered) ? profileDir : remembered;
    else
        dir = profileDir;
    return IsDir(dir) ? dir : DefaultBmpDirectory();
}
