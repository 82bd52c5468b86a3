/*
 * Each override turns its integer arguments into one line of text, appends it to a shared list and
 * then runs the base class drawing, so a test can check both the sequence of calls and what they
 * draw.
 */
#pragma once
// A device context that records the drawing calls it passes on.

#include <sstream>
#include <string>
#include <vector>

#include "pixels.h"

class RecordingDC : public CQPainterDC {
public:
    using CQPainterDC::CQPainterDC;
    // Holds entries in call order and is not emptied by this class, so a test that looks at one
    // step has to clear it first.
    std::vector<std::string> calls;

    POINT MoveTo(int x, int y) override
    {
        Record("MoveTo", {x, y});
        return CQPainterDC::MoveTo(x, y);
    }
    BOOL LineTo(int x, int y) override
    {
        Record("LineTo", {x, y});
        return CQPainterDC::LineTo(x, y);
    }
    BOOL Rectangle(int l, int t, int r, int b) override
    {
        Record("Rectangle", {l, t, r, b});
        return CQPainterDC::Rectangle(l, t, r, b);
    }
    BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) override
    {
        Record("Arc", {l, t, r, b, x1, y1, x2, y2});
        return CQPainterDC::Arc(l, t, r, b, x1, y1, x2, y2);
    }
    BOOL Chord(int l, int t, int r, int b, int x1, int y1, int x2, int y2) override
    {
        Record("Chord", {l, t, r, b, x1, y1, x2, y2});
        return CQPainterDC::Chord(l, t, r, b, x1, y1, x2, y2);
    }
    int StretchDIBits(int x, int y, int w, int h, int xs, int ys, int ws, int hs, std::span<const std::uint8_t> dib,
                      UINT usage, DWORD rop) override
    {
        // The raster operation joins the name in hex without a prefix, so SRCCOPY gives
        // "StretchDIBits/cc0020". The usage and the bits are not recorded.
        std::ostringstream name;
        name << "StretchDIBits/" << std::hex << rop;
        Record(name.str(), {x, y, w, h, xs, ys, ws, hs});
        return CQPainterDC::StretchDIBits(x, y, w, h, xs, ys, ws, hs, dib, usage, rop);
    }

private:
    void Record(const std::string& name, std::initializer_list<int> args)
    {
        // MoveTo(3, -4) becomes "MoveTo 3 -4", which expected strings must match exactly.
        std::string s = name;
        for (int a : args)
            s += " " + std::to_string(a);
        calls.push_back(s);
    }
};
