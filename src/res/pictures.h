#pragma once
// The program's own pictures: tool-bar buttons, the two hand cursors, the
// application and document icons, the splash picture and the about box
// pictures. They are data files compiled in as Qt resources (src/res/pictures,
// see PICTURES.md): pixel art as XPM, smooth pictures as SVG. None of them
// needs a display.

#include <QImage>
#include <QPoint>
#include <QSize>

// The button picture of a tool-bar command. An invalid size means the size of
// the bar the command sits on (32 x 30 on the draw bar, 16 x 15 elsewhere).
// Pictures are pixel art at 16 x 15 and, for the draw bar, also at 32 x 30;
// whole multiples of those are enlarged without smoothing, any other size is
// scaled smoothly and centred. Null for commands without a picture.
QImage ToolButtonPicture(int commandId, QSize size = QSize());
bool HasToolButtonPicture(int commandId);

// Cursor IDC_HAND_OPEN (144) or IDC_HAND_GRAB (145): 32 x 32, black and white
// on transparent. Null for any other number; hotSpot (optional) gets the hot spot.
QImage CursorPicture(int cursorId, QPoint* hotSpot = nullptr);

// Bitmap IDB_SPLASH (148), 532 x 266.
QImage SplashPicture();

// Bitmap IDB_ABOUT_LOGO (139), the program's name lettered, 200 x 56, or
// IDB_ABOUT_PICTURE (138), a small picture-book scene, 128 x 96. Null otherwise.
QImage AboutPicture(int bitmapId);

// Square icons of any size from 16 up. Up to 64 they are pixel art: drawn at
// 16, 22, 24, 32 and 48; other sizes get the largest drawing they are a whole
// multiple of, enlarged without smoothing (64 is 32 doubled), else the largest
// smaller drawing, centred. Larger icons are drawn smoothly. Null below 16.
QImage AppIcon(int size);
QImage DocumentIcon(int size);
