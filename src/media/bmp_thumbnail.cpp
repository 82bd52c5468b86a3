#include "media/bmp_thumbnail.h"

#include "document/dib_helper.h"
#include "media/bmp_list_layout.h"
#include "platform/dib_decoder.h"

QImage MakeBmpThumbnail(const QString& path, Status* error)
{
    Status status;
    DWORD size = 0;
    HDIB dib = CDibHelper::LoadPictureFile(path, &size, &status);
    if (!dib) {
        if (error)
            *error = status;
        return {};
    }
    QImage picture = DecodeDibWithAlpha(dib->bytes());
    dib.reset();
    if (picture.isNull()) {
        if (error)
            *error = Status(Status::cannotDraw, QStringLiteral("この形式の画像は表示できません"), path);
        return {};
    }
    if (error)
        *error = Status();
    // Only the shrunk picture is kept: a folder of large pictures would
    // otherwise stay in memory whole while the browser is open.
    return picture.scaled(bmplist::kPictureWidth, bmplist::kPictureHeight, Qt::IgnoreAspectRatio,
                          Qt::SmoothTransformation);
}
