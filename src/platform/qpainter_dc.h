#pragma once
// The device context over a QPainter: the screen's back buffer, images, printers
// and PDF files alike. Where logical units are whole device pixels on a raster
// device (the screen, and images drawn at one unit per pixel), lines, frames and
// fills are set pixel by pixel with GDI's rules and without smoothing; elsewhere
// the same figures are drawn as paths under the mapping.

#include <QPainter>
#include <QTransform>
#include <memory>

#include "platform/dc.h"
#include "platform/picture_sink.h"

class CQPainterDC : public CDC {
public:
    // The painter's transform at this point is the device space of this context
    // (a view may have translated it). The painter's state is restored when the
    // context goes.
    explicit CQPainterDC(QPainter* painter);
    ~CQPainterDC() override;
    CQPainterDC(const CQPainterDC&) = delete;
    CQPainterDC& operator=(const CQPainterDC&) = delete;

    QPainter* Painter() const { return m_painter; }
    // Pictures go to the sink, where it takes them (a PDF drawn in parts).
    void SetPictureSink(IPictureSink* sink) { m_pictures = sink; }

    CPen* SelectObject(CPen* pen) override;
    CBrush* SelectObject(CBrush* brush) override;
    CFont* SelectObject(CFont* font) override;
    const CPalette* SelectPalette(const CPalette* palette, BOOL forceBackground) override;
    UINT RealizePalette() override;

    COLORREF SetTextColor(COLORREF color) override;
    COLORREF GetTextColor() const override { return m_textColor; }
    COLORREF SetBkColor(COLORREF color) override;
    COLORREF GetBkColor() const override { return m_bkColor; }
    int SetBkMode(int mode) override;
    int GetBkMode() const override { return m_bkMode; }
    int SetStretchBltMode(int mode) override;

    int SetMapMode(int mode) override;
    int GetMapMode() const override { return m_mapMode; }
    SIZE SetWindowExt(int cx, int cy) override;
    SIZE SetViewportExt(int cx, int cy) override;
    POINT SetWindowOrg(int x, int y) override;
    POINT SetViewportOrg(int x, int y) override;
    void LPtoDP(POINT* points, int count) const override;
    void DPtoLP(POINT* points, int count) const override;

    int GetClipBox(RECT* rect) const override;
    int GetDeviceCaps(int index) const override;
    bool IsPrinting() const override;
    bool HasRasterOps() const override;

    POINT MoveTo(int x, int y) override;
    BOOL LineTo(int x, int y) override;
    BOOL Polyline(const POINT* points, int count) override;
    BOOL Rectangle(int left, int top, int right, int bottom) override;
    BOOL Ellipse(int left, int top, int right, int bottom) override;
    BOOL Arc(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    BOOL Chord(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2) override;
    void FillRect(const RECT& rect, CBrush* brush) override;

    using CDC::ExtTextOut;
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text,
                    std::span<const LONG> dx) override;
    SIZE GetTabbedTextExtent(std::string_view text) const override;
    SIZE GetTextExtent(std::string_view text) const override;
    BOOL GetTextMetrics(TEXTMETRIC* tm) const override;
    void GetCharAdvances(std::string_view text, std::vector<LONG>* advances) const override;

    int StretchDIBits(int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                      std::span<const std::uint8_t> packedDib, UINT usage, DWORD rop) override;
    BOOL StretchImage(int xDest, int yDest, int wDest, int hDest, const QImage& image, const QRect& source,
                      DWORD rop) override;
    BOOL AlphaBlend(int xDest, int yDest, int wDest, int hDest, const QImage& image, const QRect& source) override;
    BOOL StretchImageWithin(int xDest, int yDest, int wDest, int hDest, const QImage& image, const QRect& source,
                            std::span<const RECT> within) override;

private:
    struct PenState {
        int style = PS_SOLID;
        int width = 1;
        COLORREF color = 0;
    };
    enum class Space { none, device, logical };
    // Logical to device, and whether that is a whole-pixel shift on a raster device.
    struct DeviceMap {
        bool valid = false;
        QTransform full;
        bool exact = false;
        std::int64_t dx = 0, dy = 0;
    };
    struct DevicePoint {
        std::int64_t x = 0, y = 0;
    };

    // Where a picture lands: the part of it shown, turned over and inverted as
    // asked, and the rectangle it covers in the space it is drawn in.
    struct Blit {
        QRect src;
        bool mirrorX = false, mirrorY = false, negate = false;
        QRectF dest, visibleArea;
        bool visible = false, exact = false, huge = false;
        QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
    };
    // False when nothing can be drawn (the blit fails).
    bool PlanBlit(int xDest, int yDest, int wDest, int hDest, QSize size, const QRect& source, DWORD rop,
                  QPainter::CompositionMode mode, Blit* b) const;
    void DrawPlanned(const Blit& b, QRectF dest, QImage picture, QRect src);
    bool DrawStandIn(const Blit& b, CPictureSource& picture);

    QTransform Mapping() const;
    const DeviceMap& Map() const;
    void MappingChanged();
    bool Exact() const { return Map().exact; }
    DevicePoint ToDevice(LONG x, LONG y) const;
    // The device's area in device pixels, and in logical units.
    QRectF DeviceArea() const;
    QRectF LogicalArea() const;
    void UseSpace(Space space);

    BOOL DrawImage(int xDest, int yDest, int wDest, int hDest, const QImage& image, const QRect& source, DWORD rop,
                   QPainter::CompositionMode mode);
    // HALFTONE stretching: the part `from` of the picture scaled smoothly to
    // the device pixels it covers, where the device would not smooth it itself.
    void SmoothForDevice(QImage* picture, QRect* src, QRectF* from, QSizeF device);
    void DrawSegment(POINT a, POINT b);
    void ThinLine(DevicePoint a, DevicePoint b);
    QPen WidePen(bool roundJoin) const;
    QPen LogicalPen() const;
    void StrokeAndFill(const QPainterPath& path, bool fill);
    // The box of a figure through its outermost pixel centres, in the space the
    // figure is drawn in; false when the figure cannot be seen or is too large to
    // be drawn as a path.
    bool FigureBox(int left, int top, int right, int bottom, QRectF* box);
    QPainterPath ArcPath(const QRectF& box, int x1, int y1, int x2, int y2, bool chord) const;
    const FontFace* CurrentFace() const;

    QPainter* m_painter;
    QTransform m_base;
    QSize m_deviceSize;
    bool m_raster = false;
    bool m_printing = false;
    Space m_space = Space::none;
    mutable DeviceMap m_map;

    // What a new context holds, as in GDI (black pen, white brush, system font),
    // so that selecting back what was there always restores something alive.
    CPen m_stockPen{PS_SOLID, 1, 0};
    CBrush m_stockBrush{0xFFFFFF};
    CFont m_stockFont;
    CPen* m_pen = &m_stockPen;
    PenState m_penState;
    CBrush* m_brush = &m_stockBrush;
    COLORREF m_brushColor = 0xFFFFFF;
    CFont* m_font = &m_stockFont;
    std::shared_ptr<FontFace> m_face;
    bool m_underline = false;
    bool m_strikeOut = false;
    mutable std::unique_ptr<CFont> m_defaultFont;
    const CPalette* m_palette = nullptr;

    IPictureSink* m_pictures = nullptr;
    // The last DIB decoded: a transparent bitmap is blitted twice in a row.
    const std::uint8_t* m_lastDib = nullptr;
    std::size_t m_lastDibSize = 0;
    QImage m_lastDibImage;
    // The last picture smoothed: a transparent bitmap is blitted twice in a row.
    std::uint64_t m_smoothKey = 0;
    QRect m_smoothFrom;
    QImage m_smoothImage;

    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    int m_stretchMode = BLACKONWHITE;
    int m_mapMode = MM_TEXT;
    SIZE m_windowExt{1, 1};
    SIZE m_viewportExt{1, 1};
    POINT m_windowOrg;
    POINT m_viewportOrg;
    POINT m_pos;
};

// Tab stops every eight average character widths from the start of a text.
inline std::int64_t NextTabStop(std::int64_t x, LONG aveCharWidth)
{
    std::int64_t step = std::int64_t(aveCharWidth > 0 ? aveCharWidth : 1) * 8;
    return (x / step + 1) * step;
}

// A context for measuring text where no window is at hand: one logical unit per
// pixel, with the same metrics as every other device.
std::unique_ptr<CDC> CreateMeasuringDC();
