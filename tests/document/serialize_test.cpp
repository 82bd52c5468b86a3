/*
 * Exercises how the page canvas reads and writes its object streams, both as documents and as
 * clipboard data. Input is mostly put together by hand with StreamBuilder, loaded through a
 * Fixture that owns a new document, and then checked through the canvas's objects or by storing
 * again and comparing bytes. Both stream forms start with a nine-byte signature and a 16-bit
 * object count; a document adds a 32-bit page count, so its objects start at offset 15 and those
 * of a clipboard stream at 11. The offsets in the checks are built on these two numbers. Refused
 * input has to leave the canvas without new objects.
 */
#include <gtest/gtest.h>

#include <set>

#include "document/cntr_item.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "platform/archive.h"
#include "stream_builder.h"
#include "support/test_env.h"

namespace {

struct Fixture {
    // The member doc is already constructed when this body runs. The profile is reset before
    // OnNewDocument, so settings left by an earlier test play no part in that call.
    Fixture()
    {
        ResetProfile();
        doc.OnNewDocument();
    }
    CPageCanvas& canvas() { return *doc.GetCanvas(); }
    // Returns only the status code, so a test can compare refusals directly. The archive is built
    // on the given bytes and lives for this one call, which lets the same buffer be loaded again
    // as a second paste.
    Status::Code Load(const std::vector<std::uint8_t>& bytes, int mode = SERIALIZE_DOCUMENT)
    {
        CArchive ar(bytes);
        return canvas().Serialize(ar, mode).GetCode();
    }
    // The status of the write is dropped here. A test that expects writing to fail has to call
    // Serialize itself, as the one on too many objects does.
    std::vector<std::uint8_t> Store(int mode = SERIALIZE_DOCUMENT)
    {
        CArchive ar;
        canvas().Serialize(ar, mode);
        return ar.TakeBuffer();
    }
    CKivelonDoc doc;
};

OBJECTRECORD LineRecord(UINT page, int z)
{
    OBJECTRECORD r;
    r.m_nType = OBJTYPE_LINE;
    r.m_rect = RECT{10, 20, 110, 220};
    r.m_nPage = page;
    r.m_nZOrder = z;
    r.m_nLineShape = ID_LINE_STRAIGHT;
    r.m_nLineWidth = ID_LINE_WIDTH2;
    r.m_nLineStyle = ID_LINE_SOLID;
    r.m_bLineRising = 1;
    return r;
}

// The size goes into the record only. In the stream a separate DWORD length stands in front of the
// DIB bytes, and callers write that themselves, so the two can be made to disagree.
OBJECTRECORD BitmapRecord(UINT page, int z, std::uint32_t size)
{
    OBJECTRECORD r;
    r.m_nType = OBJTYPE_BITMAP;
    r.m_rect = RECT{0, 0, 2, 2};
    r.m_hDib = 0xDEADBEEF;  // meaningless in a file
    r.m_dwDibSize = size;
    r.m_nPage = page;
    r.m_nZOrder = z;
    r.m_bTransparent = 1;
    return r;
}

// A version 3 document with one object of every kind, as another program writes it.
std::vector<std::uint8_t> AllKindsV3()
{
    auto dib = SmallDib();
    StreamBuilder s;
    // Four objects on two pages. The order fixes the indices used by the tests: 0 text, 1 bitmap,
    // 2 line, 3 item.
    s.Sig("KVNFILE3").Word(4).Dword(2);
    OBJECTRECORD text = TextRecord(RECT{5, 6, 305, 106}, 1, 0);
    text.m_nAlign = 1;
    text.m_bSelected = 1;
    s.Record(text).Str("\x82\xa0\x82\xa2\r\nline").Str("Regular");
    s.Record(BitmapRecord(1, 1, std::uint32_t(dib.size()))).Dword(std::uint32_t(dib.size())).Raw(dib.data(), dib.size());
    s.Record(LineRecord(2, 0));
    OBJECTRECORD ole;
    ole.m_nType = OBJTYPE_OLE;
    ole.m_rect = RECT{10, 10, 210, 210};
    ole.m_nPage = 1;
    ole.m_nZOrder = 2;
    // The item is written without any storage data after its five fields. The flat form used for
    // the clipboard adds a length and a compound file image behind them.
    s.Record(ole).Dword(0x100).Dword(1).Dword(1).Word(0).Dword(1);
    return s.bytes;
}

}  // namespace

// Older records are leading parts of the version 3 record, so the fields past their end must come
// out with defaults. Storing then upgrades the document, whatever version it was read from.
TEST(Serialize, ReadsVersionOneWithLeftAlignedTextsAndWritesVersionThree)
{
    Fixture f;
    auto dib = SmallDib();
    StreamBuilder s;
    OBJECTRECORD text = TextRecord(RECT{0, 0, 100, 50}, 1, 0);
    text.m_nAlign = 2;  // beyond a version 1 record: must not be read
    s.Sig("KVN FILE").Word(2).Dword(3);
    s.Record(text, RECORD_SIZE_V1).Str("abc").Str("Regular");
    s.Record(BitmapRecord(3, 0, std::uint32_t(dib.size())), RECORD_SIZE_V1)
        .Dword(std::uint32_t(dib.size()))
        .Raw(dib.data(), dib.size());
    MessageBoxRecorder boxes;
    ASSERT_EQ(f.Load(s.bytes), Status::ok);
    EXPECT_TRUE(boxes.messages.isEmpty());
    EXPECT_EQ(f.canvas().GetLoadedVersion(), 1);
    EXPECT_EQ(f.canvas().GetPageCount(), 3u);
    ASSERT_EQ(f.canvas().GetObjectCount(), 2);
    const CPageObject& t = *f.canvas().GetObject(0);
    EXPECT_EQ(t.GetAlign(), 0);
    EXPECT_EQ(t.Text(), "abc");
    EXPECT_EQ(t.Record().m_crTextColor, 0x00123456u);
    const CPageObject& b = *f.canvas().GetObject(1);
    EXPECT_EQ(b.GetDibBlock()->bytes().size(), dib.size());
    ASSERT_NE(b.GetPalette(), nullptr);
    // The 16 comes from the DIB's own colour count, not from its 8 bits per pixel, which would
    // allow 256.
    EXPECT_EQ(b.GetPalette()->GetEntryCount(), 16);

    auto out = f.Store();
    // Stops the test if the buffer is too short for the fixed offsets read below.
    ASSERT_GE(out.size(), 15u + RECORD_SIZE_V3);
    EXPECT_EQ(0, std::memcmp(out.data(), "KVNFILE3", 9));
    // record, then the text as DWORD length and bytes
    EXPECT_EQ(le::u32(out.data() + 15 + RECORD_SIZE_V3), 3u);
    // 15 bytes of header, two full records, 18 bytes of text data (4 + 3 for "abc", 4 + 7 for
    // "Regular"), then the 4-byte DIB length and the DIB itself.
    EXPECT_EQ(out.size(), 15 + 2 * RECORD_SIZE_V3 + (4 + 3 + 4 + 7) + 4 + dib.size());
}

TEST(Serialize, ReadsVersionTwoAlignmentButNoLineFields)
{
    Fixture f;
    OBJECTRECORD text = TextRecord(RECT{0, 0, 100, 50}, 1, 0);
    text.m_nAlign = 2;
    // The value is set in memory but cut off when the record is written at version 2 length, so a
    // reader that took too many bytes would show it. It would also eat into the strings that
    // follow.
    text.m_nLineShape = ID_LINE_RECT;  // past a version 2 record
    StreamBuilder s;
    s.Sig("KVNFILE2").Word(1).Dword(1).Record(text, RECORD_SIZE_V2).Str("").Str("Regular");
    ASSERT_EQ(f.Load(s.bytes), Status::ok);
    EXPECT_EQ(f.canvas().GetObject(0)->GetAlign(), 2);
    EXPECT_EQ(f.canvas().GetObject(0)->Record().m_nLineShape, 0);
}

TEST(Serialize, VersionThreeRoundTripsByteForByte)
{
    Fixture f;
    auto in = AllKindsV3();
    ASSERT_EQ(f.Load(in), Status::ok);
    EXPECT_EQ(f.canvas().GetSelCount(), 1);  // stored selection comes back, and the count with it
    EXPECT_TRUE(f.canvas().GetObject(0)->IsSelected());
    // The handle read from the stream must have been replaced by that of the block just loaded,
    // since the stored 0xDEADBEEF refers to nothing in this process.
    EXPECT_EQ(f.canvas().GetObject(1)->Record().m_hDib, f.canvas().GetObject(1)->GetDibBlock()->Handle());
    ASSERT_NE(f.canvas().GetObject(3)->GetItem(), nullptr);
    EXPECT_EQ(f.canvas().GetPageListCount(), 3);
    auto out = f.Store();
    ASSERT_EQ(out.size(), in.size());
    // Only the bitmap's handle field differs: it carries no information in a file.
    const std::size_t hdibAt = 15 + RECORD_SIZE_V3 + (4 + 10 + 4 + 7) + 20;
    EXPECT_NE(le::u32(out.data() + hdibAt), 0u);
    // Puts the input's value back after checking that a handle was written, so that the whole
    // buffers can be compared. The offset skips the header, the text record and its 25 bytes of
    // strings (4 + 10 + 4 + 7), then the type and rectangle of the bitmap record, 4 + 16 bytes.
    le::put32(out.data() + hdibAt, 0xDEADBEEF);
    EXPECT_EQ(out, in);
}

// An empty text still takes its four-byte count of 0. Leaving it out would make a reader take the
// style name's count for the text's.
TEST(Serialize, EmptyTextIsStoredAsTwoCountedStrings)
{
    Fixture f;
    auto obj = std::make_unique<CPageObject>();
    obj->SetTypeAndRect(OBJTYPE_TEXT, RECT{0, 0, 10, 10});
    obj->SetStyleName("Regular");
    obj->SetPage(1);
    f.canvas().AddObject(std::move(obj));
    auto out = f.Store();
    ASSERT_EQ(out.size(), 15 + RECORD_SIZE_V3 + 4 + 4 + 7);
    EXPECT_EQ(le::u32(out.data() + 15 + RECORD_SIZE_V3), 0u);
    EXPECT_EQ(le::u32(out.data() + 15 + RECORD_SIZE_V3 + 4), 7u);
    EXPECT_EQ(0, std::memcmp(out.data() + 15 + RECORD_SIZE_V3 + 8, "Regular", 7));
}

TEST(Serialize, StringsEndAtTheirFirstNul)
{
    Fixture f;
    StreamBuilder s;
    // The explicit length 5 keeps the NUL and the "cd" behind it, which a plain literal would
    // lose. All five bytes have to be consumed although only "ab" is kept, or the style name would
    // be read from the wrong place.
    s.Sig("KVNFILE3").Word(1).Dword(1).Record(TextRecord(RECT{}, 1, 0)).Str(std::string("ab\0cd", 5)).Str("Bold");
    ASSERT_EQ(f.Load(s.bytes), Status::ok);
    EXPECT_EQ(f.canvas().GetObject(0)->Text(), "ab");
    EXPECT_EQ(f.canvas().GetObject(0)->StyleName(), "Bold");
}

TEST(Serialize, SignatureMustMatchWithItsNul)
{
    // The strings are given with length 9 so that the closing NUL is part of the comparison.
    // "KVNFILE3X" has the right eight characters and fails on the ninth alone.
    struct Case {
        std::string first9;
        bool accepted;
    } const cases[] = {
        {std::string("KVNFILE3\0", 9), true}, {std::string("KVNFILE2\0", 9), true},
        {std::string("KVN FILE\0", 9), true}, {"KVNFILE3X", false},
        {std::string("KVNFILE4\0", 9), false}, {std::string("KVNFILE\0\0", 9), false},
        {std::string("kvnfile3\0", 9), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first9);
        Fixture f;
        StreamBuilder s;
        s.Raw(c.first9.data(), 9).Word(1).Dword(1).Record(LineRecord(1, 0));
        // The reader only reports: whoever talks to the user shows the message.
        MessageBoxRecorder boxes;
        EXPECT_EQ(f.Load(s.bytes), c.accepted ? Status::ok : Status::unknownSignature);
        EXPECT_EQ(f.canvas().GetObjectCount(), c.accepted ? 1 : 0);
        EXPECT_TRUE(boxes.messages.isEmpty());
    }
    // Shorter than a signature: the same, nothing read.
    Fixture f;
    EXPECT_EQ(f.Load({'K', 'V'}), Status::unknownSignature);
}

// Covers cuts inside the header, records, strings, DIB and item. Since the last field of the item
// is included, even a stream short by one byte has to be refused, and objects read before the cut
// must not stay behind.
TEST(Serialize, StreamsCutAtEveryOffsetAreRefusedAndChangeNothing)
{
    auto full = AllKindsV3();
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        // A new document for each length, so that anything left by one failed load cannot be
        // mistaken for the result of the next.
        Fixture f;
        std::vector<std::uint8_t> part(full.begin(), full.begin() + std::ptrdiff_t(cut));
        MessageBoxRecorder boxes;
        // Eight bytes already match: the buffer the signature is read into is zero-filled.
        if (cut < SIGNATURE_SIZE - 1) {
            EXPECT_EQ(f.Load(part), Status::unknownSignature) << cut;
        } else {
            EXPECT_EQ(f.Load(part), Status::damaged) << cut;
        }
        EXPECT_EQ(f.canvas().GetObjectCount(), 0) << cut;
        EXPECT_EQ(f.canvas().GetPageCount(), 1u) << cut;
        // The item belongs to the document and not just to its page object, so dropping the
        // objects alone would not be enough after a late failure.
        EXPECT_TRUE(f.doc.Items().empty()) << cut;
    }
}

// The first three cases announce more bytes than follow, such as 9 for a style name of 7. The
// other two have an item tag that differs from the 0x100 of the accepted streams, and a count of 2
// with one record.
TEST(Serialize, SizesBeyondTheStreamAreRefusedBeforeAllocating)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        StreamBuilder s;
        s.Sig("KVNFILE3").Word(1).Dword(1).Record(BitmapRecord(1, 0, 0)).Dword(0xFFFFFFF0u).Raw("xx", 2);
        cases.push_back({"dib size", s.bytes});
    }
    {
        StreamBuilder s;
        s.Sig("KVNFILE3").Word(1).Dword(1).Record(TextRecord(RECT{}, 1, 0)).Dword(0x7FFFFFFF).Raw("abc", 3);
        cases.push_back({"text size", s.bytes});
    }
    {
        StreamBuilder s;
        s.Sig("KVNFILE3").Word(1).Dword(1).Record(TextRecord(RECT{}, 1, 0)).Str("ok").Dword(9).Raw("Regular", 7);
        cases.push_back({"style size", s.bytes});
    }
    {
        OBJECTRECORD ole;
        ole.m_nType = OBJTYPE_OLE;
        StreamBuilder s;
        s.Sig("KVNFILE3").Word(1).Dword(1).Record(ole).Dword(0x200).Dword(1).Dword(1).Word(0).Dword(1);
        cases.push_back({"item tag", s.bytes});
    }
    {
        StreamBuilder s;
        s.Sig("KVNFILE3").Word(2).Dword(1).Record(LineRecord(1, 0));
        cases.push_back({"count larger than the entries", s.bytes});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        EXPECT_EQ(f.Load(c.bytes), Status::damaged);
        EXPECT_EQ(f.canvas().GetObjectCount(), 0);
    }
}

TEST(Serialize, PageCountZeroBecomesOnePage)
{
    Fixture f;
    StreamBuilder s;
    s.Sig("KVNFILE3").Word(0).Dword(0);
    ASSERT_EQ(f.Load(s.bytes), Status::ok);
    EXPECT_EQ(f.canvas().GetPageCount(), 1u);
}

TEST(Serialize, ClipboardHoldsTheSelectionOfTheCurrentPageWithoutPageCount)
{
    Fixture f;
    ASSERT_EQ(f.Load(AllKindsV3()), Status::ok);
    // page 1: text (selected), bitmap, item; page 2: line. Select the bitmap too.
    f.canvas().Book().Change(f.canvas().GetObject(1))->SetSelected(TRUE);
    f.canvas().Book().Change(f.canvas().GetObject(2))->SetSelected(TRUE);  // the line on page 2: not copied
    auto clip = f.Store(SERIALIZE_CLIPBOARD);
    EXPECT_EQ(0, std::memcmp(clip.data(), "KVNFILE3", 9));
    // Three objects are selected, but the line is on page 2 while page 1 is current, so the count
    // is 2.
    EXPECT_EQ(le::u16(clip.data() + 9), 2u);
    // First entry at offset 11: the text record.
    EXPECT_EQ(le::u32(clip.data() + 11), std::uint32_t(OBJTYPE_TEXT));
    EXPECT_EQ(le::u32(clip.data() + 11 + 36), 1u);
}

TEST(Serialize, PastesLandTwentyUnitsFurtherEachTimeAndFrontmost)
{
    Fixture f;
    CPageCanvas& c = f.canvas();
    c.SetPageCount(3);
    // Page 1 holds one object already; page 3 holds the two to copy.
    auto add = [&](UINT page, int z, RECT r, bool selected) {
        auto obj = std::make_unique<CPageObject>();
        obj->Record() = LineRecord(page, z);
        obj->SetRect(r);
        obj->SetSelected(selected);
        c.AddObject(std::move(obj));
    };
    add(1, 0, RECT{0, 0, 5, 5}, false);
    add(3, 0, RECT{100, 100, 200, 200}, true);
    add(3, 1, RECT{300, 300, 400, 400}, true);
    c.SetCurPage(3);
    auto clip = f.Store(SERIALIZE_CLIPBOARD);
    // The shift depends on this counter: each paste moves the stored rectangles by 20 times its
    // value. The clipboard bytes stay the same, so the second paste is 40 units from the source
    // and not 20 from the first copy.
    c.SetPasteCount(0);  // the copy command resets the counter

    c.SetCurPage(1);
    for (int paste = 1; paste <= 2; ++paste) {
        c.SetPasteCount(c.GetPasteCount() + 1);  // the paste command counts first
        ASSERT_EQ(f.Load(clip, SERIALIZE_CLIPBOARD), Status::ok);
    }
    // Three objects to begin with and two from each of two pastes. Page 1 then lists its own one
    // and the four pasted, though the copies came from page 3.
    ASSERT_EQ(c.GetObjectCount(), 7);
    EXPECT_EQ(c.GetPageListCount(), 5);
    // Each paste replaces the selection with its own objects, so only the last two remain
    // selected.
    EXPECT_EQ(c.GetSelCount(), 2);
    const RECT expected[] = {{120, 120, 220, 220}, {320, 320, 420, 420}, {140, 140, 240, 240}, {340, 340, 440, 440}};
    for (int i = 0; i < 4; ++i) {
        const CPageObject& o = *c.GetObject(3 + i);
        EXPECT_EQ(o.GetRect(), expected[i]) << i;
        EXPECT_EQ(o.GetPage(), 1u);
        // The object already on page 1 has order 0, so the pasted ones continue with 1 to 4 and
        // keep their relative order from page 3.
        EXPECT_EQ(o.GetZOrder(), 1 + i);
        EXPECT_EQ(bool(o.IsSelected()), i >= 2) << i;
    }
}

// A paste takes only what our writer puts on the clipboard; a document keeps
// whatever it holds.
TEST(Serialize, TheClipboardTakesOnlyWhatOurWriterMakes)
{
    // Makes a stream of one item and one object of the given type. The tail is appended raw, so a
    // single extra byte can follow an otherwise complete stream.
    auto clip = [](const char* sig, std::int32_t type, const std::string& tail = {}) {
        StreamBuilder s;
        s.Sig(sig).Word(2);
        OBJECTRECORD ole;
        ole.m_nType = OBJTYPE_OLE;
        ole.m_rect = RECT{10, 10, 210, 210};
        std::vector<std::uint8_t> image;
        CStorageNode empty;
        EXPECT_TRUE(WriteCompoundFile(empty, &image).Ok());
        s.Record(ole).Dword(0x100).Dword(1).Dword(1).Word(0).Dword(1).Dword(std::uint32_t(image.size()));
        s.Raw(image.data(), image.size());
        OBJECTRECORD other = LineRecord(1, 0);
        other.m_nType = type;
        s.Record(other);
        s.bytes.insert(s.bytes.end(), tail.begin(), tail.end());
        return s.bytes;
    };
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Status::Code code;
    } cases[] = {
        {"as written", clip("KVNFILE3", OBJTYPE_LINE), Status::ok},
        {"an object of no kind we know", clip("KVNFILE3", 0x7FFF), Status::damaged},
        {"an older version", clip("KVNFILE2", OBJTYPE_LINE), Status::damaged},
        {"bytes after the objects", clip("KVNFILE3", OBJTYPE_LINE, "x"), Status::damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        CArchive ar(c.bytes);
        // Has the item's storage read from the stream itself, which is where the lambda put the
        // image and its length.
        ar.m_bForceFlat = true;
        EXPECT_EQ(f.canvas().Serialize(ar, SERIALIZE_CLIPBOARD).GetCode(), c.code);
        // A good stream brings two objects, one of which is an item, hence kept / 2 items in the
        // document. In the last two bad streams the item is complete before the fault shows, and
        // it must still be taken back.
        const std::size_t kept = c.code == Status::ok ? 2 : 0;
        EXPECT_EQ(std::size_t(f.canvas().GetObjectCount()), kept);
        EXPECT_EQ(f.doc.Items().size(), kept / 2);
    }
    // A document keeps an object of another kind as it is.
    Fixture f;
    StreamBuilder doc;
    OBJECTRECORD other = LineRecord(1, 0);
    other.m_nType = 0x7FFF;
    doc.Sig("KVNFILE3").Word(1).Dword(1).Record(other);
    ASSERT_EQ(f.Load(doc.bytes), Status::ok);
    EXPECT_EQ(f.Store(), doc.bytes);
}

// Pasting moves objects on without passing the largest coordinate.
TEST(Serialize, APasteNearTheLargestCoordinateStopsThere)
{
    Fixture f;
    StreamBuilder s;
    OBJECTRECORD line = LineRecord(1, 0);
    line.m_rect = RECT{INT32_MAX - 30, INT32_MAX - 10, INT32_MAX, INT32_MAX};
    s.Sig("KVNFILE3").Word(1).Record(line);
    f.canvas().SetPasteCount(1);
    ASSERT_EQ(f.Load(s.bytes, SERIALIZE_CLIPBOARD), Status::ok);
    // A shift of 20 takes the left edge from INT32_MAX - 30 to INT32_MAX - 10. The top would pass
    // the limit by 10, so it stops at INT32_MAX, as do the right and bottom edges.
    EXPECT_EQ(f.canvas().GetObject(0)->GetRect(), (RECT{INT32_MAX - 10, INT32_MAX, INT32_MAX, INT32_MAX}));
}

TEST(Serialize, PastedItemGetsANumberNoOtherItemUses)
{
    Fixture f;
    ASSERT_EQ(f.Load(AllKindsV3()), Status::ok);
    ASSERT_EQ(f.doc.Items().size(), 1u);
    CKivelonCntrItem* original = f.doc.Items()[0].get();
    CStorageNode storage;
    storage.isStorage = true;
    storage.children.push_back(CStorageNode{"\x01Ole", false, {1, 2, 3}, {}, {}});
    // Gives the item recognisable data, so that the copies can be checked for content as well as
    // for their numbers.
    original->SetStorage(storage);

    f.canvas().DeselectAll();
    f.canvas().SelectObject(f.canvas().GetObject(3), true);
    CArchive out;
    out.m_bForceFlat = true;
    f.canvas().Serialize(out, SERIALIZE_CLIPBOARD);
    // Both pastes read the same bytes and so meet the same stored item number. Each has to be
    // given a new one, the second also differing from the first paste's.
    for (int paste = 0; paste < 2; ++paste) {
        CArchive in(out.Buffer());
        in.m_bForceFlat = true;
        ASSERT_TRUE(f.canvas().Serialize(in, SERIALIZE_CLIPBOARD).Ok());
    }
    ASSERT_EQ(f.doc.Items().size(), 3u);
    std::set<DWORD> numbers;
    for (const auto& item : f.doc.Items()) {
        numbers.insert(item->GetItemNumber());
        EXPECT_EQ(item->Storage().Find("\x01Ole")->data, (std::vector<std::uint8_t>{1, 2, 3}));
    }
    // The set drops duplicates, so three entries mean three different numbers.
    EXPECT_EQ(numbers.size(), 3u);
}

TEST(Serialize, MoreObjectsThanTheCountCanHoldAreRefused)
{
    Fixture f;
    // The <= adds one object more than the limit.
    for (std::size_t i = 0; i <= MAX_STREAM_OBJECTS; ++i) {
        auto obj = std::make_unique<CPageObject>();
        obj->Record() = LineRecord(1, int(i));
        f.canvas().AddObject(std::move(obj));
    }
    CArchive ar;
    EXPECT_EQ(f.canvas().Serialize(ar, SERIALIZE_DOCUMENT).GetCode(), Status::tooManyObjects);
    // The refusal must come before the signature is written, so that no partial stream is left in
    // the archive.
    EXPECT_TRUE(ar.Buffer().empty());
}
