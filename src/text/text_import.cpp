#include "text/text_import.h"

#include <QIODevice>
#include <QStringDecoder>
#include <algorithm>

#include "document/document_edit.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/font_face.h"

namespace {

constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";
constexpr char kUtf16LeBom[] = "\xFF\xFE";
constexpr char kUtf16BeBom[] = "\xFE\xFF";
constexpr qint64 kReadChunk = 1 << 16;

bool IsTrailByte(unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// Every byte sequence is a character CP932 defines.
bool IsValidCp932(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        unsigned code = c;
        std::size_t n = 1;
        if (IsCp932LeadByte(c)) {
            if (i + 1 >= s.size() || !IsTrailByte(static_cast<unsigned char>(s[i + 1])))
                return false;
            code = (code << 8) | static_cast<unsigned char>(s[i + 1]);
            n = 2;
        }
        if (Cp932CodeToUnicode(code) == 0xFFFD)
            return false;
        i += n;
    }
    return true;
}

bool Decodes(QStringDecoder::Encoding encoding, std::string_view s, QString* text)
{
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    *text = decoder.decode(QByteArrayView(s.data(), qsizetype(s.size())));
    return !decoder.hasError();
}

// The text after a UTF-16 byte order mark, of either order. A text that holds
// U+0000 is not taken for one: UTF-32 starts with the same mark.
bool IsUtf16(std::string_view s, QString* text)
{
    const bool le = s.starts_with(kUtf16LeBom), be = s.starts_with(kUtf16BeBom);
    if ((!le && !be) || s.size() % 2 != 0)
        return false;
    return Decodes(le ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE, s.substr(2), text) &&
           !text->contains(QChar(0));
}

// The length of the line that starts at `at`: what one read of at most 639
// bytes up to a LF returns, ended early rather than between the two bytes of a
// character or of a CR LF, which would go to two texts in mode 1.
std::size_t LineLength(std::string_view s, std::size_t at)
{
    std::size_t i = at;
    const std::size_t limit = std::min(s.size(), at + IMPORT_LINE_BYTES);
    while (i < limit) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '\n')
            return i + 1 - at;
        std::size_t n = 1;
        if (i + 1 < s.size()) {
            const unsigned char next = static_cast<unsigned char>(s[i + 1]);
            if ((IsCp932LeadByte(c) && IsTrailByte(next)) || (c == '\r' && next == '\n'))
                n = 2;
        }
        if (i + n > limit)
            break;
        i += n;
        if (n == 2 && c == '\r')
            return i - at;
    }
    // A single character never stays behind.
    return std::max<std::size_t>(i - at, 1);
}

}  // namespace

ImportSource ReadImportSource(QIODevice& file)
{
    ImportSource source;
    std::string raw;
    raw.reserve(std::size_t(std::clamp<qint64>(file.size(), 0, qint64(kMaxImportFileSize))) + std::size_t(kReadChunk));
    for (;;) {
        const std::size_t had = raw.size();
        raw.resize(had + std::size_t(kReadChunk));
        const qint64 n = file.read(raw.data() + had, kReadChunk);
        raw.resize(had + std::size_t(std::max<qint64>(n, 0)));
        if (raw.size() > kMaxImportFileSize) {
            source.tooLarge = true;
            return source;
        }
        if (n < 0) {
            source.readFailed = true;
            break;
        }
        if (n == 0)
            break;
    }
    QString text;
    if (IsUtf16(raw, &text)) {
        source.encoding = ImportEncoding::utf16;
    } else {
        const bool bom = std::string_view(raw).starts_with(kUtf8Bom);
        const bool cp932 = IsValidCp932(raw);
        if ((bom || !cp932) && Decodes(QStringDecoder::Utf8, raw, &text)) {
            source.encoding = ImportEncoding::utf8;
        } else if (!cp932 && raw.find('\0') != std::string::npos) {
            source.notText = true;
            return source;
        } else {
            source.bytes = std::move(raw);
            return source;
        }
    }
    // The decoders drop the byte order mark of their own accord; make sure of it.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    if (std::optional<std::string> bytes = UnicodeToCp932(text)) {
        source.bytes = std::move(*bytes);
        return source;
    }
    source.unencodable = FindUnencodableCp932(text);
    for (const UnencodableChar& u : source.unencodable)
        source.unencodableLines.push_back(int(QStringView(text).left(u.index).count(QLatin1Char('\n'))) + 1);
    return source;
}

std::vector<std::string_view> SplitImportLines(std::string_view bytes)
{
    std::vector<std::string_view> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t n = LineLength(bytes, at);
        std::string_view line = bytes.substr(at, n);
        line = line.substr(0, std::min(line.size(), line.find('\0')));
        lines.push_back(line);
        at += n;
    }
    return lines;
}

ImportPages ImportTextLines(CPageCanvas& canvas, std::string_view bytes, int lines, int mode)
{
    // The whole import is one step, however many pages it fills.
    CDocumentEdit edit(canvas, QStringLiteral("ﾃｷｽﾄﾌｧｲﾙ取り込み"));
    ImportPages pages;
    pages.first = canvas.GetCurPage();
    std::string text;
    int count = 0;
    for (std::string_view line : SplitImportLines(bytes)) {
        text.append(line);
        ++count;
        // The last possible page takes the rest.
        if (mode == IMPORT_BY_LINES && count == lines && canvas.GetPageCount() < MAX_PAGE_COUNT) {
            canvas.CreateImportedText(text);
            canvas.DeselectAll();
            text.clear();
            count = 0;
            canvas.SetCurPage(canvas.GetCurPage() + 1);
            canvas.SetPageCount(canvas.GetPageCount() + 1);
        }
    }
    pages.last = canvas.GetCurPage();
    canvas.DeselectAll();
    canvas.CreateImportedText(text);
    if (mode == IMPORT_ONE_PAGE)
        pages.runsPast = canvas.ApplyTextStyle(TEXTSTYLE_JUSTFIT, 0) > 0;
    // What was read must not be lost on closing without a question: it is a step.
    edit.Commit();
    return pages;
}
