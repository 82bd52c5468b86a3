#pragma once
// Where transparent bitmaps are composed on a device without raster operations
// (printers, PDF files). Bitmaps whose rectangles overlap or touch form one
// region (with some that merely come close); each region is composed once, in
// an image, from every object of the page that lies in it up to its last
// bitmap, so the work grows with the number of objects, not with their square.

#include <cstddef>
#include <vector>

#include "platform/geometry.h"

struct CComposeRegion {
    RECT box{};                      // the bounds of its bitmaps' rectangles
    std::vector<RECT> rects;         // its bitmaps' rectangles: where the image shows
    std::size_t last = 0;            // its last bitmap, in drawing order; the image is drawn there
    std::vector<std::size_t> below;  // the objects up to `last` that may meet box, in drawing order
};

struct CComposePlan {
    std::vector<CComposeRegion> regions;
    std::vector<int> regionOf;  // for each object: the region of a composed bitmap, else -1
};

// placed: each object's rectangle as the overlap test with a clip sees it;
// drawn: where each composed bitmap is drawn (used where composed[i] is set).
CComposePlan PlanComposition(const std::vector<RECT>& placed, const std::vector<RECT>& drawn,
                             const std::vector<bool>& composed);
