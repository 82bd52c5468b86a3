// Text import: a file's bytes read as CP932, UTF-8 or UTF-16, cut into lines
// and put on pages. The first byte of the input picks the mode, the lines a page
// and whether texts are set in columns with the line-breaking rules and readings;
// the rest is the file. No line may cut a character or a CR LF in two, nothing
// of the text may be lost, each text's lines come in order within it, and the
// imported book must save and read back.

#include <QBuffer>
#include <QGuiApplication>
#include <cstdio>

#include "canvas_contents.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "fuzz_input.h"
#include "platform/archive.h"
#include "platform/qpainter_dc.h"
#include "text/text_import.h"
#include "text/text_layout.h"

namespace {

bool IsLead(unsigned char c) { return IsCp932LeadByte(c); }
bool IsTrail(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

void CheckLines(std::string_view bytes)
{
    const std::vector<std::string_view> lines = SplitImportLines(bytes);
    const bool hasNul = bytes.find('\0') != std::string_view::npos;
    // Where each character starts, read from the front as the import reads.
    std::vector<bool> starts(bytes.size() + 1, false);
    for (std::size_t i = 0; i <= bytes.size();) {
        starts[i] = true;
        if (i == bytes.size())
            break;
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const bool pair = i + 1 < bytes.size() &&
                          ((IsLead(c) && IsTrail(static_cast<unsigned char>(bytes[i + 1]))) ||
                           (c == '\r' && bytes[i + 1] == '\n'));
        i += pair ? 2 : 1;
    }
    std::size_t at = 0;
    for (std::string_view line : lines) {
        FUZZ_CHECK(line.size() <= IMPORT_LINE_BYTES);
        FUZZ_CHECK(line.find('\0') == std::string_view::npos);
        FUZZ_CHECK(line.data() >= bytes.data() + at);
        at = std::size_t(line.data() - bytes.data());
        FUZZ_CHECK(starts[at]);
        if (!hasNul) {
            at += line.size();
            FUZZ_CHECK(starts[at]);
        }
    }
    if (!hasNul) {
        FUZZ_CHECK(at == bytes.size());
        FUZZ_CHECK(bytes.empty() || !lines.empty());
    }
}

// The lines of a text box in order, each run within its line.
void CheckLayout(const CPageObject& obj, const TextRules& rules)
{
    std::unique_ptr<CDC> dc = CreateMeasuringDC();
    const LOGFONT& lf = obj.Record().m_logFont;
    CFontGuard font(dc.get(), lf);
    const RECT& r = obj.GetRect();
    const std::string& text = obj.Text();
    std::size_t at = 0;
    for (const VisualLine& v : LayoutTextBox(dc.get(), text, r.left, r.top, r.right, r.bottom, lf, 0, rules)) {
        FUZZ_CHECK(v.begin >= at && v.begin <= v.end && v.end <= text.size());
        for (const TextRun& run : v.runs)
            FUZZ_CHECK(run.begin >= v.begin && run.begin <= run.end && run.end <= v.end);
        at = v.end;
    }
}

std::vector<std::uint8_t> Store(CPageCanvas& canvas)
{
    CArchive out;
    FUZZ_CHECK(canvas.Serialize(out, SERIALIZE_DOCUMENT).Ok());
    return out.TakeBuffer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Fitting a text to its frame measures it with the fonts.
    static int argc = 1;
    static char name[] = "fuzz_text";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = (qputenv("QT_QPA_PLATFORM", "offscreen"), new QGuiApplication(argc, argv));
    (void)app;
    if (size == 0)
        return 0;
    const int mode = data[0] & 0x80 ? IMPORT_ONE_PAGE : IMPORT_BY_LINES;
    const int lines = 1 + (data[0] & 0x3F);
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    buffer.open(QIODevice::ReadOnly);
    const ImportSource source = ReadImportSource(buffer);
    const std::string_view file(reinterpret_cast<const char*>(data + 1), size - 1);
    FUZZ_CHECK(!source.readFailed && !source.tooLarge);
    // Only a file with NUL bytes is taken for no text, and nothing of it comes.
    if (source.notText) {
        FUZZ_CHECK(source.bytes.empty() && file.find('\0') != std::string_view::npos);
        return 0;
    }
    if (source.encoding == ImportEncoding::cp932)
        FUZZ_CHECK(source.bytes == file);
    if (source.encoding == ImportEncoding::utf16)
        FUZZ_CHECK(file.starts_with("\xFF\xFE") || file.starts_with("\xFE\xFF"));
    // A converted text is whole CP932 characters.
    if (source.encoding != ImportEncoding::cp932)
        FUZZ_CHECK(!Cp932ToUnicode(source.bytes).contains(QChar(0xFFFD)));
    FUZZ_CHECK(source.unencodable.size() == source.unencodableLines.size());
    if (!source.unencodable.empty()) {
        FUZZ_CHECK(source.encoding != ImportEncoding::cp932 && source.bytes.empty());
        return 0;
    }
    CheckLines(source.bytes);

    CKivelonDoc doc;
    CPageCanvas& canvas = *doc.GetCanvas();
    if (data[0] & 0x40) {
        canvas.SetTextRules(TextRules{true, true});
        canvas.SetUserFont(0, WithWritingDirection(canvas.GetUserFont(0), true), "Regular", 0);
    }
    const UINT start = canvas.GetCurPage();
    const ImportPages pages = ImportTextLines(canvas, source.bytes, lines, mode);
    // Pages count from 1.
    FUZZ_CHECK(pages.first == start && pages.last >= pages.first && pages.last <= canvas.GetPageCount());
    FUZZ_CHECK(canvas.GetObjectCount() == int(pages.last - pages.first + 1));
    FUZZ_CHECK(doc.IsModified());
    std::string joined;
    for (const auto& obj : canvas.Objects())
        joined += obj->Text();
    std::string taken;
    for (std::string_view line : SplitImportLines(source.bytes))
        taken.append(line);
    FUZZ_CHECK(joined.size() == taken.size());
    for (const auto& obj : canvas.Objects())
        CheckLayout(*obj, canvas.GetTextRules());

    const std::vector<std::uint8_t> image = Store(canvas);
    CKivelonDoc again;
    CArchive in(image);
    FUZZ_CHECK(again.GetCanvas()->Serialize(in, SERIALIZE_DOCUMENT).Ok());
    FUZZ_CHECK(CanvasContents(*again.GetCanvas()) == CanvasContents(canvas));
    return 0;
}
