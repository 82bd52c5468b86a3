#pragma once
// Inside the picture library: the designs behind pictures.h, each at the one
// size it was drawn for.

#include <QImage>

namespace pictures_detail {

// Tool-bar buttons drawn at 16 x 15; null when the command has none.
QImage SmallButton(int commandId);
// Draw-bar buttons drawn at 32 x 30; null for other commands.
QImage LargeButton(int commandId);

QImage OpenHandCursor();
QImage GrabHandCursor();

QImage AppIconPixels16();
QImage AppIconPixels32();
QImage DocumentIconPixels16();
QImage DocumentIconPixels32();
QImage AppIconSmooth(int size);
QImage DocumentIconSmooth(int size);

QImage Splash();
QImage AboutLogo();
QImage AboutScene();

}  // namespace pictures_detail
