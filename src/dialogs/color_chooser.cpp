/*
 * Lets the user pick a colour and paints the swatch that shows it, converting between COLORREF and
 * QColor.
 */
#include "dialogs/color_chooser.h"

#include <QColorDialog>
#include <QFrame>
#include <QPainter>

#include "platform/win_types.h"

bool ChooseColorDialog(QWidget* parent, COLORREF* color, const QString& title)
{
    QColorDialog dlg(QColor(GetRValue(*color), GetGValue(*color), GetBValue(*color)), parent);
    dlg.setOption(QColorDialog::DontUseNativeDialog);
    if (!title.isEmpty())
        dlg.setWindowTitle(title);
    // On cancel *color keeps its value.
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QColor c = dlg.selectedColor();
    *color = RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
    return true;
}

void PaintSwatch(QFrame* swatch, QEvent* paint, COLORREF color)
{
    // Called through QObject, where event is public; the virtual call still draws the frame, and
    // it must come before the fill.
    static_cast<QObject*>(swatch)->event(paint);
    QPainter p(swatch);
    const QRect r = QRect(0, 0, swatch->width() - 2, swatch->height() - 2) & swatch->contentsRect();
    p.fillRect(r, QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
}
