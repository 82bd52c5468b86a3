#pragma once
// The colour chooser every dialog and command opens, and the swatch that
// shows a chosen colour in a dialog.

#include <QString>

#include "platform/win_types.h"

class QEvent;
class QFrame;
class QWidget;

// Qt's own dialog, which speaks the program's Japanese whatever the desktop's
// language, opened on *color; false when cancelled.
bool ChooseColorDialog(QWidget* parent, COLORREF* color, const QString& title = {});

// Paints a swatch frame's paint event: the frame, then the colour over its
// inside, 2 pixels short on the right and at the bottom.
void PaintSwatch(QFrame* swatch, QEvent* paint, COLORREF color);
