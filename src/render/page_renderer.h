#pragma once
// Drawing a page of a canvas: page frame, grid, every object in drawing order,
// their frames and the selection marks, on the screen or on paper. The renderer
// only reads the canvas; its pens and brushes are its own, made from the
// canvas's frame pen table.

#include <QImage>
#include <QRectF>
#include <span>
#include <vector>

#include "document/page_canvas.h"
#include "platform/gdi.h"
#include "platform/geometry.h"

class CDC;
class CPalette;
struct CComposePlan;

// How a page is drawn.
struct CRenderOptions {
    int m_nOutputMode = 1;  // 1 the screen, 2 the printer
    int m_nScaleX = 100;    // percent
    int m_nScaleY = 100;
    BOOL m_bGridView = FALSE;   // the grid (screen only)
    BOOL m_bFrameView = TRUE;   // frames of unselected objects (screen only)
    BOOL m_bGridPut = FALSE;    // objects drawn at their snapped rectangles
    BOOL m_bSelectionMarks = TRUE;  // frames and handles of selected objects (screen only)
    BOOL m_bMouseDown = FALSE;  // transparent bitmaps draw opaque during a drag
    TextRules m_textRules;      // how texts are set, alike on every device
    // Scaled pictures averaged or interpolated, else (and during a drag) to the
    // nearest pixel.
    BOOL m_bSmoothPictures = FALSE;
    // The view's scroll position, for drawing in its client coordinates (offset mode 1).
    POINT m_ptScroll{};
    // On the screen at any zoom: frames, handles, the page frame and the grid
    // keep their size in the view's pixels, each that many device pixels. 0:
    // they are drawn in page units like everything else.
    double m_dMarkPixelRatio = 0;
    // The drawing lists of every page (index: page), made once when a whole
    // book is drawn; null: each page's is made as it is drawn.
    const std::vector<std::vector<int>>* m_pageLists = nullptr;
    // The page's list made beforehand, if any.
    const std::vector<int>* PageList(UINT page) const
    {
        return m_pageLists && page < m_pageLists->size() ? &(*m_pageLists)[page] : nullptr;
    }

    // The screen, with the canvas's display options and drag state.
    static CRenderOptions ForScreen(const CPageCanvas& canvas);
    // Paper and exported pages: no frames, grid or marks; snapping as the options say.
    static CRenderOptions ForPrint(const CDisplayOptions& display);
    bool Printing() const { return m_nOutputMode == 2; }
};

class CPageRenderer {
public:
    CPageRenderer(const CPageCanvas& canvas, const CRenderOptions& options);
    // A book alone, as a frozen copy of some of its pages is, with the pens to draw it.
    CPageRenderer(const CPageBook& book, const CFramePens& pens, const CRenderOptions& options);

    // Draws page `page` (the current page's prebuilt list when it is current).
    // clip is the area to draw in the logical units of dc, or null for all.
    void DrawPage(CDC* dc, UINT page, const RECT* clip);
    // One object with its frame or selection marks. offsetMode 1: the context's
    // origin is the view's client corner, at the options' scroll position; 0:
    // page coordinates.
    void DrawObject(CDC* dc, const RECT* clip, const CPageObject& obj, int offsetMode);
    // Frame and handles of every selected object of the current page.
    void DrawSelectionMarks(CDC* dc, int offsetMode);
    // A picture with alpha is laid over what lies below, whatever `transparent`
    // says; one without combines with it when transparent is 1.
    void DrawBitmap(CDC* dc, const RECT& dest, const HDIB& dib, const CPalette* palette, int transparent);
    void DrawGrid(CDC* dc, int offsetMode);
    void FillBackground(CDC* dc, const RECT& r);
    // The output scale and, on paper, the print offset.
    void ScaleRect(RECT& r) const;
    // Outlines r (page units, as drawn) with a frame pen, or fills its handles
    // with a brush: in the view's pixels when the options say.
    void DrawMarkFrame(CDC* dc, const RECT& r, int pen);
    void DrawMarkHandles(CDC* dc, const RECT& r, CBrush* brush);
    // The pens and brushes made from the frame pen table.
    CPen* FramePen(int n) { return &m_framePens[n]; }
    CBrush* HandleBrush() { return &m_handleBrush; }
    CBrush* BackgroundBrush() { return &m_backgroundBrush; }

    // Makes the pen of a line drawing and returns how far the shape is pulled in.
    static int MakeLinePen(int widthId, int styleId, CPen* pen, COLORREF color = 0);
    // The line in lineColor; the filled shapes filled with fillColor.
    static void DrawLineShape(CDC* dc, int shape, int widthId, int styleId, BOOL rising, RECT r,
                              COLORREF lineColor = 0, COLORREF fillColor = 0);
    // Where a line drawing's shape lies in its rectangle: pulled in by the pen's
    // inset, an upright or level line only at its ends.
    static RECT LineShapeRect(RECT r, int inset);
    // Outlines a rectangle with the selected pen, right and bottom edges excluded.
    static void DrawFrameRect(CDC* dc, int left, int top, int right, int bottom);
    static void DrawHandles(CDC* dc, int left, int top, int right, int bottom, CBrush* brush);

private:
    // plan: the page's composition of transparent bitmaps, with the object's
    // place in the drawing order; null for an object drawn alone.
    void DrawObjectAt(CDC* dc, const RECT* clip, const CPageObject& obj, int offsetMode, const CComposePlan* plan,
                      const std::vector<const CPageObject*>* sequence, std::size_t index);
    // Whether a transparent bitmap at dest is composed in an image on dc, rather
    // than drawn as it is: only on devices that ignore raster operations.
    bool Composed(CDC* dc, const RECT& dest) const;
    // The objects drawn in an image of box over white paper, the image shown on dc
    // only inside rects.
    void DrawComposed(CDC* dc, const RECT& box, std::span<const RECT> rects,
                      std::span<const CPageObject* const> objects);
    void DrawMarks(CDC* dc, const std::vector<int>& list, int offsetMode);
    // An object's rectangle, snapped in page units with Grid Put, then moved to
    // client coordinates in offset mode 1.
    RECT PlacedRect(const CPageObject& obj, int offsetMode) const;
    // A rectangle of dc's logical units in the view's pixels.
    RECT ViewPixels(CDC* dc, const RECT& r) const;
    bool MarksInPixels() const { return m_options.m_dMarkPixelRatio > 0 && !m_options.Printing(); }
    // Where an object is drawn on dc: snapped to the grid with Grid Put, then scaled
    // and, on paper, moved by the print offset.
    RECT DrawnRect(const CPageObject& obj, int offsetMode) const;

    const CPageBook& m_book;
    CRenderOptions m_options;
    CPen m_framePens[FRAME_PEN_COUNT];
    CBrush m_handleBrush;
    CBrush m_backgroundBrush;
    COLORREF m_backgroundColor;

    // While a region is composed: its image, where the page's units fall on it,
    // and the transparent bitmaps still to be ANDed in.
    struct ComposeTarget {
        struct Pending {
            RECT dest;
            HDIB dib;
        };
        QImage& image;
        RECT area;
        double fx, fy;
        bool smooth;
        std::vector<Pending> pending;
        void AndPending();
        QRectF ToImage(const RECT& r) const
        {
            return QRectF(QPointF((r.left - double(area.left)) * fx, (r.top - double(area.top)) * fy),
                          QPointF((r.right - double(area.left)) * fx, (r.bottom - double(area.top)) * fy));
        }
    };
    ComposeTarget* m_pComposing = nullptr;
};

// A bitmap whose transparency combines it with what lies below (SRCERASE, then
// SRCINVERT): one marked transparent that has no alpha of its own.
bool AndsWithBelow(const CPageObject& obj);

// The objects of page `list` in the order they are drawn: the drawing list, but
// a selected bitmap (the backmost one) comes last, over all the others; it is
// also *selectedBitmap.
std::vector<const CPageObject*> DrawingOrder(const CPageCanvas& canvas, const std::vector<int>& list,
                                             const CPageObject** selectedBitmap = nullptr);
std::vector<const CPageObject*> DrawingOrder(const CPageBook& book, const std::vector<int>& list,
                                             const CPageObject** selectedBitmap = nullptr);

// The entry point: one page of a canvas, drawn on dc as the options say.
void DrawCanvasPage(const CPageCanvas& canvas, UINT page, CDC* dc, const CRenderOptions& options, const RECT* clip);
