#pragma once
// An SVG picture from a document must draw only what it holds: the SVG
// renderer would otherwise read any file an <image> names (a private picture
// pulled into a page and its exports) and wait for ever on a device or a pipe,
// and a picture held in a data: URL may itself be such an SVG.

#include <QByteArray>

// The document again without anything that reaches outside it: every link
// that is not to a part of the document (an <image>'s too), except an
// <image>'s PNG, JPEG, GIF or BMP picture in a data: URL; processing
// instructions (style sheets); the document type, whose entities are expanded
// where they are used; comments. Empty when it is not well-formed XML.
QByteArray SelfContainedSvg(const QByteArray& svg);

// PNG, JPEG, GIF and BMP: picture formats that hold nothing but their pixels.
bool IsRasterFormat(const QByteArray& format);
