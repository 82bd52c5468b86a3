// Text import: the lines it counts, the bytes it takes from CP932 and UTF-8
// files, the spreading over pages, and real novels in Shift-JIS.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QStringEncoder>

#include "shown_text.h"
#include "support/test_fonts.h"
#include "text/text_import.h"
#include "text_fakes.h"

namespace {

std::vector<std::string> Lines(std::string_view bytes)
{
    std::vector<std::string> v;
    for (std::string_view line : SplitImportLines(bytes))
        v.emplace_back(line);
    return v;
}

std::string Repeat(std::string_view s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

std::string Numbered(int count, const char* end = "\r\n")
{
    std::string s;
    for (int i = 1; i <= count; ++i)
        s += "line " + std::to_string(i) + end;
    return s;
}

ImportSource Read(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadImportSource(buffer);
}

// Hands out its bytes, then fails.
class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(QByteArray data) : m_data(std::move(data)) { open(ReadOnly | Unbuffered); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        if (m_at >= m_data.size())
            return -1;
        const qint64 n = std::min<qint64>(max, m_data.size() - m_at);
        std::memcpy(out, m_data.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_at = 0;
};

// The texts of every page, in page order, one per page (each page holds one).
std::vector<std::string> PageTexts(CPageCanvas& c)
{
    std::vector<std::string> texts;
    for (UINT page = 1; page <= c.GetPageCount(); ++page) {
        const std::vector<int> list = c.BuildPageList(page);
        EXPECT_LE(list.size(), 1u) << "page " << page;
        texts.push_back(list.empty() ? std::string("<none>") : c.GetObject(list[0])->Text());
    }
    return texts;
}

// An independent reading of a file into the import's lines: one read takes up
// to 639 bytes or through a LF, and stops short rather than end inside a
// double-byte character or between CR and LF.
std::vector<std::string> ReferenceLines(const std::string& b)
{
    auto lead = [](unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); };
    auto trail = [](unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); };
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < b.size();) {
        const unsigned char c = b[i];
        const bool pair = i + 1 < b.size() && ((lead(c) && trail(b[i + 1])) || (c == '\r' && b[i + 1] == '\n'));
        const std::size_t unit = pair ? 2 : 1;
        if (cur.size() + unit > 639) {
            lines.push_back(cur);
            cur.clear();
            continue;
        }
        cur.append(b, i, unit);
        i += unit;
        if (cur.back() == '\n') {
            lines.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

std::string ReadAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

const char* const kNovels[] = {"mujina.txt",     "rashomon.txt",       "yabuno_naka.txt", "mumeisakkano_nikki.txt",
                               "haguruma.txt",   "shujuno_kotoba.txt", "jashumon.txt"};

}  // namespace

TEST(TextImport, LinesEndAtLfOr639BytesAndNeverInsideACharacter)
{
    const std::string aiu = Sjis("あ");
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::size_t> lengths;
    };
    const Case cases[] = {
        {"line ends kept", "a\r\nb\nc", {3, 2, 1}},
        {"1000 single bytes", std::string(1000, 'x'), {639, 361}},
        {"1000 bytes of double-byte characters", Repeat(aiu, 500), {638, 362}},
        {"one byte then double-byte characters", "x" + Repeat(aiu, 500), {639, 362}},
        {"CR LF at the 639th byte stays whole", std::string(638, 'x') + "\r\ny", {638, 2, 1}},
        {"a lead byte before LF is a byte", "\x82\nz", {2, 1}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::size_t> lengths;
        for (const std::string& line : Lines(c.bytes))
            lengths.push_back(line.size());
        EXPECT_EQ(lengths, c.lengths) << c.name;
    }
    // A NUL ends what is taken of its line.
    EXPECT_EQ(Lines(std::string("ab\0cd\r\nef", 9)), (std::vector<std::string>{"ab", "ef"}));
}

TEST(TextImport, Cp932IsTakenAsStoredAndUtf8AndUtf16AreConverted)
{
    // "～" and "①" (NEC row 13) survive only as CP932.
    const std::string sjis = Sjis("～①あ\r\nabc\n");
    ImportSource s = Read(QByteArray::fromStdString(sjis));
    EXPECT_EQ(s.bytes, sjis);
    EXPECT_EQ(s.encoding, ImportEncoding::cp932);
    EXPECT_FALSE(s.readFailed);

    const QString unicode = QString::fromUtf8("～①あいうえお\r\nabc\n");
    const QByteArray utf8 = unicode.toUtf8();
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (QChar c : unicode) {
        le += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
        be += char(c.unicode() >> 8) + QByteArray(1, char(c.unicode() & 0xFF));
    }
    const struct {
        const char* name;
        QByteArray file;
        ImportEncoding encoding;
    } unicodeFiles[] = {
        {"UTF-8", utf8, ImportEncoding::utf8},
        {"UTF-8 after its mark", "\xEF\xBB\xBF" + utf8, ImportEncoding::utf8},
        {"UTF-16, little end first", le, ImportEncoding::utf16},
        {"UTF-16, big end first", be, ImportEncoding::utf16},
    };
    for (const auto& c : unicodeFiles) {
        SCOPED_TRACE(c.name);
        s = Read(c.file);
        EXPECT_EQ(s.encoding, c.encoding);
        EXPECT_EQ(s.bytes, Sjis("～①あいうえお\r\nabc\n"));
        EXPECT_FALSE(s.notText);
    }
    // Plain ASCII is the same either way.
    s = Read("abc\r\n");
    EXPECT_EQ(s.bytes, "abc\r\n");
    EXPECT_EQ(s.encoding, ImportEncoding::cp932);

    // What is no text in any of these is not taken: NUL bytes in what is
    // neither CP932 nor UTF-8 (a picture, a program, UTF-16 without its mark).
    QImage noise(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) * 4 % 256));
    QByteArray png;
    QBuffer pngFile(&png);
    pngFile.open(QIODevice::WriteOnly);
    noise.save(&pngFile, "PNG");
    QFile self(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(self.open(QIODevice::ReadOnly));
    const QByteArray program = self.read(1 << 16);
    for (const QByteArray& binary : {png, program, le.mid(2)}) {
        s = Read(binary);
        EXPECT_TRUE(s.notText) << binary.left(16).toHex().toStdString();
        EXPECT_TRUE(s.bytes.empty());
    }
    // A character cut short, or a NUL in a text, leaves it a text.
    for (const QByteArray& text : {QByteArray("abc\r\n\x82"), QByteArray("ab\0cd\r\n", 7)}) {
        s = Read(text);
        EXPECT_FALSE(s.notText) << text.toHex().toStdString();
        EXPECT_EQ(s.bytes, text.toStdString());
    }

    // Characters CP932 cannot hold are named with their lines, and nothing comes.
    s = Read(QString::fromUtf8("あいうえお\nかきくけこ\n€ and 😀 and € again\n").toUtf8());
    EXPECT_TRUE(s.bytes.empty());
    ASSERT_EQ(s.unencodable.size(), 2u);
    EXPECT_EQ(s.unencodable[0].ch, U'€');
    EXPECT_EQ(s.unencodable[1].ch, U'😀');
    EXPECT_EQ(s.unencodableLines, (std::vector<int>{3, 3}));
    EXPECT_EQ(DescribeCharacters(s.unencodable), QString::fromUtf8("「€」(U+20AC)、「😀」(U+1F600)"));

    // A read that fails part way keeps what came before.
    FailingDevice failing(QByteArray("abc\r\ndef"));
    s = ReadImportSource(failing);
    EXPECT_TRUE(s.readFailed);
    EXPECT_EQ(s.bytes, "abc\r\ndef");

    // The bound holds for what is read, whatever the file said its size was.
    FailingDevice endless(QByteArray(qsizetype(kMaxImportFileSize) + 1, 'x'));
    s = ReadImportSource(endless);
    EXPECT_TRUE(s.tooLarge);
    EXPECT_TRUE(s.bytes.empty());
    EXPECT_EQ(Read(QByteArray(qsizetype(kMaxImportFileSize), 'x')).bytes.size(), kMaxImportFileSize);
}

TEST(TextImport, ModeOneFillsAPageEveryLinesAndAppendsPages)
{
    struct Case {
        const char* name;
        UINT pages, start;
        int fileLines;
        ImportPages reported;
        UINT pageCount;
        std::vector<int> linesPerPage;  // of the imported texts, from the start page
    };
    const Case cases[] = {
        {"100 lines on the last page, page 3", 3, 3, 100, {3, 5}, 5, {40, 40, 20}},
        {"exactly 80 lines", 1, 1, 80, {1, 3}, 3, {40, 40, 0}},
        {"pages after the start page are used first", 4, 2, 100, {2, 4}, 6, {40, 40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextPage f;
        f.c().SetPageCount(c.pages);
        f.c().SetCurPage(c.start);
        for (UINT p = 1; p <= c.pages; ++p)
            f.Text(RECT{500, 500, 600, 600}, "beside", p);
        f.doc.SetModifiedFlag(FALSE);
        const ImportPages got = ImportTextLines(f.c(), Numbered(c.fileLines), 40, IMPORT_BY_LINES);
        EXPECT_EQ(got.first, c.reported.first);
        EXPECT_EQ(got.last, c.reported.last);
        EXPECT_EQ(f.c().GetCurPage(), c.reported.last);
        EXPECT_EQ(f.c().GetPageCount(), c.pageCount);
        int line = 1;
        for (std::size_t i = 0; i < c.linesPerPage.size(); ++i) {
            const UINT page = c.start + UINT(i);
            const std::vector<int> list = f.c().BuildPageList(page);
            ASSERT_FALSE(list.empty());
            const CPageObject& text = *f.c().GetObject(list.back());
            std::string expected;
            for (int k = 0; k < c.linesPerPage[i]; ++k, ++line)
                expected += "line " + std::to_string(line) + "\r\n";
            EXPECT_EQ(text.Text(), expected) << "page " << page;
            EXPECT_EQ(text.GetRect().left, 0);
            EXPECT_EQ(text.GetRect().top, 0);
            EXPECT_LE(text.GetRect().bottom, 1060);
            EXPECT_EQ(text.IsSelected(), page == c.reported.last);
        }
        EXPECT_EQ(f.c().GetSelCount(), 1);
        EXPECT_TRUE(f.doc.IsModified());
    }
}

TEST(TextImport, ModeZeroPutsEverythingIntoOneFittedTextAtTheCorner)
{
    TextPage f;
    f.Text(RECT{500, 500, 600, 600}, "beside", 1, true);
    const std::string file = Numbered(100);
    ImportTextLines(f.c(), file, 40, IMPORT_ONE_PAGE);
    EXPECT_EQ(f.c().GetPageCount(), 1u);
    ASSERT_EQ(f.c().GetPageListCount(), 2);
    const CPageObject& text = *f.c().PageListObject(1);
    EXPECT_EQ(text.Text(), file);
    // 101 rows of 17 would be 1717: the page's height is the limit.
    EXPECT_EQ(text.GetRect(), (RECT{0, 0, 64, 1060}));
    EXPECT_LT(text.Record().m_logFont.lfHeight, 0);
    EXPECT_NE(text.Record().m_logFont.lfHeight, -16);
    EXPECT_FALSE(f.c().PageListObject(0)->IsSelected());
    // The import with its fit is one step: undo takes the text away again and
    // gives the object beside it back its selection.
    ASSERT_EQ(f.c().History().Count(), 1);
    EXPECT_EQ(f.c().History().UndoText(), QString::fromUtf8("ﾃｷｽﾄﾌｧｲﾙ取り込み"));
    f.c().Undo();
    ASSERT_EQ(f.c().GetPageListCount(), 1);
    EXPECT_TRUE(f.c().PageListObject(0)->IsSelected());
}

// Mode 0 fits the font to the text as it wraps in its frame, so a short
// novel stays readable; a long one keeps the smallest height and says that it
// runs past its frame.
TEST(TextImport, ModeZeroFitsANovelAsItWrapsOrSaysItRunsPast)
{
    for (const char* name : kNovels) {
        SCOPED_TRACE(name);
        const std::string file = ReadAll(TestDataPath(QStringLiteral("text-sjis/") + QString::fromLatin1(name)));
        TextPage f;
        const ImportPages pages = ImportTextLines(f.c(), file, 40, IMPORT_ONE_PAGE);
        ASSERT_EQ(f.c().GetPageListCount(), 1);
        const CPageObject& text = *f.c().PageListObject(0);
        EXPECT_EQ(text.Text(), file);
        EXPECT_EQ(text.GetRect(), (RECT{0, 0, 760, 1060}));
        LOGFONT lf = text.Record().m_logFont;
        EXPECT_LE(lf.lfHeight, -JUSTFIT_SMALLEST_HEIGHT);
        const bool whole = ShownBytes(file, text.GetRect(), lf) == file.size();
        EXPECT_EQ(pages.runsPast, !whole);
        if (whole) {
            // The largest that fits: one unit more cuts it.
            lf.lfHeight -= 1;
            EXPECT_LT(ShownBytes(file, text.GetRect(), lf), file.size());
        } else {
            EXPECT_EQ(lf.lfHeight, -JUSTFIT_SMALLEST_HEIGHT);
        }
        // A 6 KB story reads whole; a 14 KB one needs more than a page.
        if (file.size() < 8000)
            EXPECT_TRUE(whole);
        else
            EXPECT_TRUE(pages.runsPast);
    }
}

// An e-text keeps its notation; with readings shown they stand over their
// bases, and the fit makes room for them and for the line-breaking rules.
TEST(TextImport, AnETextShowsItsReadingsWhenReadingsAreShown)
{
    const std::string file = ReadAll(TestDataPath("text-sjis/mujina.txt"));
    TextPage f;
    f.c().SetTextRules(TextRules{true, true});
    const ImportPages pages = ImportTextLines(f.c(), file, 40, IMPORT_ONE_PAGE);
    EXPECT_FALSE(pages.runsPast);
    const CPageObject& text = *f.c().PageListObject(0);
    EXPECT_EQ(text.Text(), file);
    const LOGFONT& lf = text.Record().m_logFont;
    EXPECT_EQ(ShownBytes(file, text.GetRect(), lf, f.c().GetTextRules()), file.size());
    auto dc = CreateMeasuringDC();
    CFontGuard font(dc.get(), lf);
    const RECT& r = text.GetRect();
    int readings = 0;
    for (const VisualLine& v : LayoutTextBox(dc.get(), file, r.left, r.top, r.right, r.bottom, lf, 0, f.c().GetTextRules()))
        for (const TextRun& run : v.runs)
            readings += run.reading ? 1 : 0;
    // 72 of them, less the notation's own explanation in the header.
    EXPECT_GE(readings, 70);
}

TEST(TextImport, LfOnlyFilesAndLongLinesCountAsTheyAreRead)
{
    TextPage f;
    // Two lines per page: a line of 1000 bytes is two of them.
    const std::string file = std::string(1000, 'x') + "\n" + "a\nb\n";
    ImportTextLines(f.c(), file, 2, IMPORT_BY_LINES);
    EXPECT_EQ(PageTexts(f.c()), (std::vector<std::string>{std::string(1000, 'x') + "\n", "a\nb\n", ""}));
    // LF alone breaks no line in a text: it is one logical line.
    for (const std::string& text : PageTexts(f.c()))
        EXPECT_EQ(text.find("\r\n"), std::string::npos);
}

TEST(TextImport, NovelsInShiftJisSpreadOverPagesAsAnIndependentReadingSays)
{
    for (const char* name : kNovels) {
        SCOPED_TRACE(name);
        const std::string file = ReadAll(TestDataPath(QStringLiteral("text-sjis/") + QString::fromLatin1(name)));
        ASSERT_FALSE(file.empty());
        QFile device(TestDataPath(QStringLiteral("text-sjis/") + QString::fromLatin1(name)));
        ASSERT_TRUE(device.open(QIODevice::ReadOnly));
        const ImportSource source = ReadImportSource(device);
        EXPECT_EQ(source.encoding, ImportEncoding::cp932);
        EXPECT_EQ(source.bytes, file);

        const std::vector<std::string> lines = ReferenceLines(file);
        for (int perPage : {40, 7}) {
            TextPage f;
            const ImportPages pages = ImportTextLines(f.c(), source.bytes, perPage, IMPORT_BY_LINES);
            const std::size_t expectedPages = lines.size() / std::size_t(perPage) + 1;
            EXPECT_EQ(f.c().GetPageCount(), expectedPages) << perPage;
            EXPECT_EQ(pages.first, 1u);
            EXPECT_EQ(pages.last, expectedPages);
            const std::vector<std::string> texts = PageTexts(f.c());
            ASSERT_EQ(texts.size(), expectedPages);
            std::string all;
            for (std::size_t p = 0; p < expectedPages; ++p) {
                const std::size_t first = p * std::size_t(perPage);
                const std::size_t last = std::min(lines.size(), first + std::size_t(perPage)) - 1;
                const std::string& text = texts[p];
                if (first < lines.size()) {
                    EXPECT_TRUE(text.starts_with(lines[first])) << "page " << p + 1;
                    EXPECT_TRUE(text.ends_with(lines[last])) << "page " << p + 1;
                } else {
                    EXPECT_EQ(text, "") << "page " << p + 1;
                }
                // Every page holds whole characters: it reads back without a fault.
                EXPECT_FALSE(Cp932ToUnicode(text).contains(QChar(0xFFFD))) << "page " << p + 1;
                all += text;
            }
            EXPECT_EQ(all, file);
        }

        // Mode 0 takes the file whole; the same novel in UTF-8 comes out the same.
        TextPage f;
        QBuffer utf8;
        utf8.setData(Cp932ToUnicode(file).toUtf8());
        utf8.open(QIODevice::ReadOnly);
        const ImportSource converted = ReadImportSource(utf8);
        EXPECT_EQ(converted.encoding, ImportEncoding::utf8);
        ImportTextLines(f.c(), converted.bytes, 40, IMPORT_ONE_PAGE);
        ASSERT_EQ(f.c().GetPageListCount(), 1);
        EXPECT_EQ(f.c().PageListObject(0)->Text(), file);
    }
}
