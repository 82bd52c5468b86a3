// Writes the generated seeds of the checked-in corpora: small documents of each
// format version and object kind, through the program's own writers where it
// has them. Run by hand: make_seeds fuzz/corpus

#include <QDir>
#include <QFile>
#include <cstdio>

#include "document/cntr_item.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/archive.h"
#include "platform/byte_order.h"
#include "platform/compound_file.h"
#include "platform/dib_decoder.h"
#include "res/resource.h"

namespace {

// Corpus folder that Put prefixes to each relative name; main sets it from its argument before the
// first seed is written.
QString g_root;

// Creates the folders on the way and replaces a seed of the same name. A failed open or a short
// write aborts, so the run can't end normally with a seed cut short.
void Put(const QString& relative, const std::vector<std::uint8_t>& bytes)
{
    QString path = g_root + "/" + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) !=
                                            qint64(bytes.size()))
        std::abort();
}

// A 3 × 2 picture, 8 bits per pixel with a 4-entry table, and the same as RLE8.
std::vector<std::uint8_t> IndexedDib(bool rle)
{
    // A 40-byte header and four 4-byte colour entries, zeroed so that the fields not set below
    // read as 0.
    std::vector<std::uint8_t> dib(40 + 16, 0);
    le::put32(&dib[0], 40);
    le::put32(&dib[4], 3);
    le::put32(&dib[8], 2);
    le::put16(&dib[12], 1);
    le::put16(&dib[14], 8);
    le::put32(&dib[16], rle ? 1 : 0);
    // Without a count here, an 8-bit DIB implies a table of 256 entries, and the pixels would be
    // looked for far beyond the 16 table bytes.
    le::put32(&dib[32], 4);
    // Sets one channel to full in each entry: offsets 40, 45, 50 and 52, which are blue, green,
    // red and blue again.
    for (int i = 0; i < 4; ++i)
        dib[40 + 4 * i + (i % 3)] = 0xFF;
    // Rows run from the bottom up. The plain form pads each 3-pixel row to 4 bytes: 1 1 3, then 2
    // 1 0. In the RLE form 2,1 and 1,3 give the first row as runs, 0,0 ends it, and 0,3 starts a
    // literal run of 2 1 0, padded to an even length.
    const std::vector<std::uint8_t> bits =
        rle ? std::vector<std::uint8_t>{2, 1, 1, 3, 0, 0, 0, 3, 2, 1, 0, 0, 0, 0, 1}
            : std::vector<std::uint8_t>{1, 1, 3, 0, 2, 1, 0, 0};
    dib.insert(dib.end(), bits.begin(), bits.end());
    return dib;
}

std::unique_ptr<CPageObject> Text(UINT page, const std::string& text)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_TEXT, RECT{10, 10, 200, 60});
    obj->SetPage(page);
    // A negative height asks for the character height, not the cell height. Character set 128 is
    // Shift-JIS, so the face name is given as CP932 bytes.
    obj->Record().m_logFont.lfHeight = -16;
    obj->Record().m_logFont.lfCharSet = 128;
    obj->Record().m_logFont.SetFaceName("\x82\x6c\x82\x72 \x96\xbe\x92\xa9");
    obj->SetText(text);
    obj->SetStyleName("Regular");
    return obj;
}

std::unique_ptr<CPageObject> Line(UINT page, int shape)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_LINE, RECT{20, 30, 120, 230});
    obj->SetPage(page);
    obj->Record().m_nLineShape = shape;
    obj->Record().m_nLineWidth = ID_LINE_WIDTH2;
    obj->Record().m_nLineStyle = ID_LINE_SOLID;
    return obj;
}

std::unique_ptr<CPageObject> Bitmap(UINT page, std::vector<std::uint8_t> dib)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_BITMAP, RECT{0, 0, 3, 2});
    obj->SetPage(page);
    // Taken before the move below, which leaves the vector without its bytes.
    DWORD size = DWORD(dib.size());
    obj->SetDib(MakeDibBlock(std::move(dib)), size);
    obj->SetTransparent(TRUE);
    return obj;
}

// Embeds an item with a made-up storage of two streams. The item is created through the document,
// and the page object is only linked to it by pointer.
void AddItem(CKivelonDoc& doc, UINT page)
{
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_OLE, RECT{20, 150, 220, 350});
    obj->SetPage(page);
    CKivelonCntrItem* item = doc.AddItem();
    item->SetItemNumber(doc.GetNewItemNumber());
    CStorageNode storage;
    storage.isStorage = true;
    storage.clsid[0] = 7;
    storage.children.push_back(CStorageNode{"\x01Ole", false, {7, 1, 2}, {}, {}});
    storage.children.push_back(CStorageNode{"CONTENTS", false, std::vector<std::uint8_t>(80, 7), {}, {}});
    item->SetStorage(std::move(storage));
    obj->SetItem(item);
    doc.GetCanvas()->AddObject(std::move(obj));
}

// Call after the last AddObject and before Save, with the highest page number used by the objects.
void Finish(CKivelonDoc& doc, UINT pages)
{
    doc.GetCanvas()->SetPageCount(pages);
    doc.GetCanvas()->RebuildPageList();
}

// Makes two seeds from one document: the bare contents under stream/ and the whole file image
// under open/.
void Save(CKivelonDoc& doc, const QString& name)
{
    std::vector<std::uint8_t> contents, image;
    if (!doc.StoreContents(&contents).Ok() || !doc.BuildFileImage(&image).Ok())
        std::abort();
    Put("stream/" + name, contents);
    Put("open/" + name + ".kvn", image);
}

// An older stream, built by hand: the writer only writes the newest version.
std::vector<std::uint8_t> OldStream(const char* signature, std::size_t recordSize)
{
    // Only the signature and the record length differ between the old versions built here.
    CArchive ar;
    ar.Write(signature, 9);
    ar << WORD(2) << DWORD(1);
    for (int type : {OBJTYPE_TEXT, OBJTYPE_LINE}) {
        OBJECTRECORD rec;
        rec.m_nType = type;
        rec.m_rect = RECT{5, 5, 100, 40};
        rec.m_nPage = 1;
        // The record is laid out in full at version 3 size and only its first recordSize bytes are
        // kept, so recordSize must not exceed RECORD_SIZE_V3.
        BYTE image[RECORD_SIZE_V3];
        WriteRecord(rec, image);
        ar.Write(image, recordSize);
        // Only a text has data after its record: here a length of 2 and one double-byte character,
        // 0xA082 being the bytes 82 A0 with the low byte first.
        if (type == OBJTYPE_TEXT)
            ar << DWORD(2) << WORD(0xA082) << DWORD(0);
    }
    return ar.TakeBuffer();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds CORPUS_DIR\n");
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);

    CKivelonDoc empty;
    Save(empty, "empty");

    // Covers text, a straight line, a filled ellipse and both bitmap encodings, spread over three
    // pages.
    CKivelonDoc mixed;
    mixed.GetCanvas()->AddObject(Text(1, "\x82\xa0\x82\xa2\x82\xa4 text"));
    mixed.GetCanvas()->AddObject(Line(1, ID_LINE_STRAIGHT));
    mixed.GetCanvas()->AddObject(Line(2, ID_LINE_ELLIPSE_FILLED));
    mixed.GetCanvas()->AddObject(Bitmap(2, IndexedDib(false)));
    mixed.GetCanvas()->AddObject(Bitmap(3, IndexedDib(true)));
    Finish(mixed, 3);
    Save(mixed, "mixed");

    CKivelonDoc items;
    AddItem(items, 1);
    AddItem(items, 2);
    items.GetCanvas()->AddObject(Text(2, "item"));
    Finish(items, 2);
    Save(items, "items");

    // What Copy puts on the clipboard: the selection, embedded items inside.
    for (const auto& obj : items.GetCanvas()->Objects()) {
        // Done only after Save, so the items seeds keep their objects on pages 1 and 2 while the
        // clipboard seed has them all selected on page 1.
        obj->SetPage(1);
        obj->SetSelected(TRUE);
    }
    CArchive clip;
    // Must be set before Serialize; the stream fuzzer sets the same flag when it reads in
    // clipboard mode.
    clip.m_bForceFlat = true;
    if (!items.GetCanvas()->Serialize(clip, SERIALIZE_CLIPBOARD).Ok())
        std::abort();
    Put("stream/clipboard", clip.TakeBuffer());

    Put("stream/version1", OldStream(SIGNATURE_V1, RECORD_SIZE_V1));
    Put("stream/version2", OldStream(SIGNATURE_V2, RECORD_SIZE_V2));
    // A bare stream opens as well as one inside a compound file.
    Put("open/version1-bare.kvn", OldStream(SIGNATURE_V1, RECORD_SIZE_V1));
    CStorageNode root;
    // Wraps the old stream by hand, as Save would write the newest version.
    root.children.push_back(CStorageNode{"Contents", false, OldStream(SIGNATURE_V2, RECORD_SIZE_V2), {}, {}});
    std::vector<std::uint8_t> image;
    if (!WriteCompoundFile(root, &image).Ok())
        std::abort();
    Put("open/version2.kvn", image);
    return 0;
}
