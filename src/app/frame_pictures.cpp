#include "app/frame_pictures.h"

#include <QPainter>

#include "res/resource.h"

namespace {
QImage StandIn(QSize size, QColor colour, const QString& label)
{
    QImage img(size, QImage::Format_RGB32);
    img.fill(colour);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawRect(img.rect().adjusted(0, 0, -1, -1));
    p.drawText(img.rect(), Qt::AlignCenter, label);
    return img;
}
}  // namespace

QPixmap FrameButtonPicture(int commandId, QSize size)
{
    return QPixmap::fromImage(StandIn(size, QColor::fromHsv((commandId * 37) % 360, 80, 240), QString::number(commandId % 10)));
}

QImage FrameSplashPicture() { return StandIn(QSize(532, 266), QColor(250, 240, 200), QStringLiteral("きべろん")); }

QImage FrameAboutPicture(int resourceId) { return StandIn(QSize(120, 60), QColor(200, 230, 250), QString::number(resourceId)); }

QImage FrameIconImage(int resourceId, int size)
{
    return StandIn(QSize(size, size), resourceId == IDI_DOCUMENT ? Qt::white : Qt::yellow, {});
}

QIcon FrameIcon(int resourceId)
{
    QIcon icon;
    for (int s : {16, 32, 48})
        icon.addPixmap(QPixmap::fromImage(FrameIconImage(resourceId, s)));
    return icon;
}
