#pragma once
// Pages for the benchmarks: Mincho fonts, DIBs, and a busy page of 200 objects.

#include <QString>
#include <string>

#include "document/page_canvas.h"
#include "platform/cp932.h"

inline LOGFONT Mincho(LONG height)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = 17;
    lf.SetFaceName(*UnicodeToCp932(QString::fromUtf8("ＭＳ 明朝")));
    return lf;
}

// A 24-bit DIB of w x h pixels with a pattern.
inline HDIB PatternDib(int w, int h)
{
    const int stride = (w * 3 + 3) & ~3;
    std::vector<std::uint8_t> bytes(40 + std::size_t(stride) * std::size_t(h));
    bytes[0] = 40;
    for (int i = 0; i < 4; ++i) {
        bytes[4 + i] = std::uint8_t(w >> (8 * i));
        bytes[8 + i] = std::uint8_t(h >> (8 * i));
    }
    bytes[12] = 1;
    bytes[14] = 24;
    for (std::size_t i = 40; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7);
    return MakeDibBlock(std::move(bytes));
}

// 200 objects on page 1: texts, 50 bitmaps (some transparent) and line
// drawings, every 50th selected.
inline void FillBusyPage(CPageCanvas& canvas)
{
    const std::string text = *UnicodeToCp932(QString::fromUtf8("きべろんの絵本\r\nページの文字 ABC 123"));
    const int shapes[] = {ID_LINE_STRAIGHT, ID_LINE_RECT, ID_LINE_ELLIPSE, ID_LINE_RECT_FILLED, ID_LINE_ELLIPSE_FILLED};
    for (int i = 0; i < 200; ++i) {
        auto obj = std::make_unique<CPageObject>();
        LONG x = (i * 37) % 640, y = (i * 53) % 960;
        switch (i % 4) {
        case 0: {
            LOGFONT lf = Mincho(-16);
            obj->SetTypeAndRect(OBJTYPE_TEXT, RECT{x, y, x + 180, y + 60});
            obj->SetText(text);
            obj->SetFont(&lf, "Regular", 0);
            obj->SetTransparent(i % 8 == 0);
            break;
        }
        case 1: {
            // Every bitmap its own block, as pictures loaded from files are.
            HDIB picture = PatternDib(160, 120);
            obj->SetTypeAndRect(OBJTYPE_BITMAP, RECT{x, y, x + 120, y + 90});
            obj->SetDib(picture, DWORD(picture->size()));
            obj->SetTransparent(i % 8 == 1);
            break;
        }
        default:
            obj->SetTypeAndRect(OBJTYPE_LINE, RECT{x, y, x + 100, y + 80});
            obj->SetLine(shapes[i % 5], ID_LINE_WIDTH1 + i % 4, i % 3 ? ID_LINE_SOLID : ID_LINE_DASHED);
            break;
        }
        obj->SetPage(1);
        obj->SetZOrder(i);
        obj->SetSelected(i % 50 == 0);
        canvas.AddObject(std::move(obj));
    }
    canvas.RebuildPageList();
}
