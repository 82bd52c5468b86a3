/*
 * Turns the resource pictures into the pixmaps, icons and images the windows use.
 */
#include "app/frame_pictures.h"

#include "res/pictures.h"
#include "res/resource.h"

QPixmap FrameButtonPicture(int commandId, QSize size) { return QPixmap::fromImage(ToolButtonPicture(commandId, size)); }

QIcon FrameButtonIcon(int commandId, QSize size)
{
    QIcon icon;
    for (int ratio : {1, 2, 3}) {
        // For a 16 x 15 size and ratio 2 the picture has 32 x 30 pixels; the ratio set next keeps
        // its logical size at 16 x 15.
        QPixmap picture = QPixmap::fromImage(ToolButtonPicture(commandId, size * ratio));
        picture.setDevicePixelRatio(ratio);
        icon.addPixmap(picture);
    }
    return icon;
}

QImage FrameSplashPicture() { return SplashPicture(); }

QImage FrameAboutPicture(int resourceId) { return AboutPicture(resourceId); }

QImage FrameIconImage(int resourceId, int size)
{
    // A number other than IDI_DOCUMENT gives the application's icon.
    return resourceId == IDI_DOCUMENT ? DocumentIcon(size) : AppIcon(size);
}

QIcon FrameIcon(int resourceId)
{
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64, 128})
        icon.addPixmap(QPixmap::fromImage(FrameIconImage(resourceId, s)));
    return icon;
}
