/*
 * Builds text, bitmap, line and embedded objects for a canvas and returns a pointer for further
 * checks. Each builder fills in its object first, then hands it to AddToPage, which gives it a
 * page and a stacking position and moves it into the canvas. The other helpers prepare input:
 * fonts, solid bitmaps, package storage and PNG bytes.
 */
#pragma once
// Page objects for drawing tests, made through the model as the editor makes them.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QString>

#include "document/cntr_item.h"
#include "document/dib_helper.h"
#include "document/kivelon_doc.h"
#include "document/ole_package.h"
#include "document/page_canvas.h"
#include "platform/cp932.h"
#include "platform/dib_decoder.h"
#include "support/test_env.h"
#include "support/test_fonts.h"

// A negative LOGFONT height asks for a character height, here 16 units, where a positive one would
// mean the cell height.
inline LOGFONT TextFont(const char* faceUtf8 = "ＭＳ 明朝", LONG height = -16) { return TestLogFont(faceUtf8, height); }

// Adds an object at the front of page `page`.
inline CPageObject* AddToPage(CPageCanvas& canvas, PageObjectPtr obj, UINT page)
{
    // The count of objects already on the page becomes the new z-order: three objects at 0, 1 and
    // 2 give 3. This lands in front only while the page's orders run from 0 without gaps.
    int z = 0;
    for (const auto& o : canvas.Objects())
        if (o->GetPage() == page)
            ++z;
    obj->SetPage(page);
    obj->SetZOrder(z);
    // The move leaves obj empty, so page and z-order are set before it. The caller gets a plain
    // pointer and must not delete it.
    CPageObject* p = canvas.AddObject(std::move(obj));
    canvas.RebuildPageList();
    return p;
}

inline CPageObject* AddText(CPageCanvas& canvas, const RECT& r, const std::string& text, UINT page = 1,
                            const LOGFONT& lf = TextFont(), COLORREF color = 0, BOOL transparent = FALSE,
                            int align = 0)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_TEXT, r);
    obj->SetText(text);
    obj->SetFont(&lf, "Regular", color);
    obj->SetTransparent(transparent);
    obj->SetAlign(align);
    return AddToPage(canvas, std::move(obj), page);
}

// A packed 24-bit DIB of one colour.
inline HDIB SolidDib(int w, int h, COLORREF color)
{
    const std::size_t stride = Dib24Stride(w);
    std::vector<std::uint8_t> dib = NewDib24(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Pixels follow the 40-byte header, in blue, green, red order. Rows are padded to four
            // bytes: at width 3 the stride is 12, so pixel (2, 1) starts at 40 + 12 + 6 = 58.
            std::uint8_t* p = &dib[40 + std::size_t(y) * stride + std::size_t(x) * 3];
            p[0] = GetBValue(color);
            p[1] = GetGValue(color);
            p[2] = GetRValue(color);
        }
    return MakeDibBlock(std::move(dib));
}

inline CPageObject* AddBitmapBlock(CPageCanvas& canvas, const RECT& r, HDIB dib, UINT page = 1,
                                   BOOL transparent = FALSE)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_BITMAP, r);
    // A null handle is accepted and passed on with size 0.
    DWORD size = dib ? DWORD(dib->size()) : 0;
    obj->SetDib(dib, size);
    obj->SetTransparent(transparent);
    return AddToPage(canvas, std::move(obj), page);
}

inline CPageObject* AddBitmap(CPageCanvas& canvas, const RECT& r, const QString& bmp, UINT page = 1,
                              BOOL transparent = FALSE)
{
    DWORD size = 0;
    HDIB dib = CDibHelper::LoadBmpFile(TestDataPath("bmp/" + bmp), &size);
    // EXPECT_TRUE records a failure without stopping, so the object is still added when the file
    // fails to load.
    EXPECT_TRUE(dib) << bmp.toStdString();
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_BITMAP, r);
    obj->SetDib(dib, size);
    auto palette = std::make_shared<CPalette>();
    // The palette is attached only when one could be made from the bitmap; otherwise the object
    // keeps its initial palette state.
    if (CDibHelper::MakeDibPalette(dib, palette.get()))
        obj->SetPalette(palette);
    obj->SetTransparent(transparent);
    return AddToPage(canvas, std::move(obj), page);
}

inline CPageObject* AddLine(CPageCanvas& canvas, const RECT& r, int shape, int width = ID_LINE_WIDTH1,
                            int style = ID_LINE_SOLID, BOOL rising = FALSE, UINT page = 1)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_LINE, r);
    obj->SetLine(shape, width, style);
    obj->SetLineRising(rising);
    return AddToPage(canvas, std::move(obj), page);
}

// An embedded object of the document with the given storage.
inline CPageObject* AddEmbedded(CKivelonDoc& doc, const RECT& r, CStorageNode storage, UINT page = 1)
{
    // The page object refers to this same item, so its number and storage are set before the two
    // are linked.
    CKivelonCntrItem* item = doc.AddItem();
    item->SetItemNumber(doc.GetNewItemNumber());
    item->SetStorage(std::move(storage));
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_OLE, r);
    obj->SetItem(item);
    return AddToPage(*doc.GetCanvas(), std::move(obj), page);
}

// A file packaged as the desktop packages it, from its bytes.
inline CStorageNode PackageOf(const char* label, const QByteArray& bytes)
{
    return MakePackageStorage(PackagedFile{QString::fromUtf8(label), {}, {bytes.begin(), bytes.end()}});
}

inline QByteArray PngBytes(const QImage& image)
{
    // The buffer writes straight into this array, which is declared first so that it outlives the
    // buffer. A null image writes nothing and gives an empty result.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return png;
}
