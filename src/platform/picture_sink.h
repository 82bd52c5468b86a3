#pragma once
// Pictures that a device keeps apart from its drawing. A PDF drawn in parts
// side by side gets a small stand-in for each picture; the joined file holds
// the picture itself, compressed once for the whole book.

#include <QImage>
#include <QRect>
#include <cstdint>
#include <span>

// A picture as the painter would be given it: the part `source` of a packed
// DIB or of an image, turned over and inverted as asked.
struct CPictureSource {
    std::span<const std::uint8_t> dib;  // a packed DIB, or empty
    QImage image;                       // else this picture (Format_RGB32)
    QSize size;                         // the whole picture, in pixels
    QRect source;                       // inside size, top-down rows
    bool mirrorX = false, mirrorY = false;
    bool negate = false;
};

class IPictureSink {
public:
    virtual ~IPictureSink() = default;
    // What to draw in the picture's place, over the same rectangle; a null
    // image when the sink does not take this picture (it is then drawn as usual).
    virtual QImage StandIn(const CPictureSource& picture) = 0;
};
