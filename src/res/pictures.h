#pragma once
// The program's own pictures, drawn in code: tool-bar buttons, the two hand
// cursors, the application and document icons, the splash picture and the
// about box pictures. All of them draw without a display, but need a
// QGuiApplication for the fonts (QT_QPA_PLATFORM=offscreen will do).

#include <QImage>
#include <QPoint>
#include <QSize>

// The button picture of a tool-bar command. An invalid size means the size of
// the bar the command sits on (32 x 30 on the draw bar, 16 x 15 elsewhere).
// Pictures are drawn pixel by pixel at 16 x 15 and, for the draw bar, also at
// 32 x 30; whole multiples of those are enlarged without smoothing, any other
// size is scaled smoothly and centred. Null for commands without a picture.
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

// Square icons of any size from 16 up; 16 and 32 are hand-drawn pixel art,
// other sizes are drawn smoothly. Null for sizes below 16.
QImage AppIcon(int size);
QImage DocumentIcon(int size);
