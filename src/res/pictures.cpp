#include "res/pictures.h"

#include <QPainter>

#include "res/picture_designs.h"
#include "res/resource.h"
#include "res/tool_bar_table.h"

using namespace pictures_detail;

namespace {

constexpr QSize kSmallButton(16, 15);
constexpr QSize kLargeButton(32, 30);

bool OnDrawBar(int commandId)
{
    const ToolBarResource* bar = FindToolBar(IDR_DRAWBAR);
    for (int id : bar->buttons) {
        if (id == commandId)
            return true;
    }
    return false;
}

// Whole multiples keep the pixels square and sharp; anything else is scaled
// smoothly and centred, keeping the proportions.
QImage Resized(const QImage& design, QSize size)
{
    if (design.isNull() || design.size() == size)
        return design;
    const int fx = size.width() / design.width();
    const int fy = size.height() / design.height();
    if (fx >= 1 && fx == fy && size.width() % design.width() == 0 && size.height() % design.height() == 0)
        return design.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QImage scaled = design.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage out(size, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    return out;
}

}  // namespace

bool HasToolButtonPicture(int commandId)
{
    return !SmallButton(commandId).isNull();
}

QImage ToolButtonPicture(int commandId, QSize size)
{
    if (!size.isValid() || size.isEmpty())
        size = OnDrawBar(commandId) ? kLargeButton : kSmallButton;
    QImage design;
    if (size.width() >= kLargeButton.width() && size.height() >= kLargeButton.height())
        design = LargeButton(commandId);
    if (design.isNull())
        design = SmallButton(commandId);
    return Resized(design, size);
}

QImage CursorPicture(int cursorId, QPoint* hotSpot)
{
    switch (cursorId) {
    case IDC_HAND_OPEN:
        if (hotSpot)
            *hotSpot = QPoint(3, 5);
        return OpenHandCursor();
    case IDC_HAND_GRAB:
        if (hotSpot)
            *hotSpot = QPoint(2, 4);
        return GrabHandCursor();
    default:
        return {};
    }
}

QImage SplashPicture()
{
    return Splash();
}

QImage AboutPicture(int bitmapId)
{
    switch (bitmapId) {
    case IDB_ABOUT_LOGO:
        return AboutLogo();
    case IDB_ABOUT_PICTURE:
        return AboutScene();
    default:
        return {};
    }
}

QImage AppIcon(int size)
{
    if (size < 16)
        return {};
    if (size % 32 == 0 && size <= 64)
        return Resized(AppIconPixels32(), QSize(size, size));
    if (size == 16)
        return AppIconPixels16();
    return AppIconSmooth(size);
}

QImage DocumentIcon(int size)
{
    if (size < 16)
        return {};
    if (size % 32 == 0 && size <= 64)
        return Resized(DocumentIconPixels32(), QSize(size, size));
    if (size == 16)
        return DocumentIconPixels16();
    return DocumentIconSmooth(size);
}
