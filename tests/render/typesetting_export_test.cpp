// Japanese typesetting on paper and in pictures, from book files exported by
// the real program: the line-breaking rules and readings as the profile says,
// and vertical text as Windows stores it; what the PDF holds read back as text.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "document/kivelon_doc.h"
#include "fixture.h"
#include "pixels.h"
#include "platform/profile.h"
#include "platform/qpainter_dc.h"
#include "process.h"
#include "render/page_renderer.h"
#include "text/line_break_rules.h"
#include "text/text_layout.h"

namespace {

// Inside the page's frame, which only the screen draws.
constexpr QRect kInside(52, 52, 756, 1056);

// A paragraph of a real e-text, as novels have them.
std::string Paragraph(const char* start)
{
    QFile file(TestDataPath("text-sjis/rashomon.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    const qsizetype at = all.indexOf(QByteArray::fromStdString(Sjis(start)));
    EXPECT_GE(at, 0);
    return all.mid(at, all.indexOf("\r\n", at) - at).toStdString();
}

QString SaveBook(CKivelonDoc& doc, const char* name)
{
    const QString path = TempDir() + "/" + name + ".kvn";
    EXPECT_TRUE(doc.OnSaveDocument(path).Ok());
    return path;
}

// Runs a batch command with the profile's "Settings" keys set as given.
ProcessRun Batch(const QStringList& args, const std::vector<std::pair<const char*, int>>& settings = {})
{
    ResetProfile();
    for (const auto& [key, value] : settings)
        WriteProfileInt("Settings", key, value);
    FlushProfile();
    ProcessRun r = Execute(KivelonBinary(), args);
    ResetProfile();
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    return r;
}

QStringList PdfLines(const QString& book, const std::vector<std::pair<const char*, int>>& settings)
{
    const QString pdf = TempDir() + "/book.pdf";
    Batch({"--export-pdf", pdf, book}, settings);
    const ProcessRun text = Execute("pdftotext", {pdf, "-"});
    QStringList lines;
    for (const QString& line : QString::fromUtf8(text.out).split(QLatin1Char('\n'))) {
        const QString kept = line.trimmed().remove(QChar(0x3000)).remove(QLatin1Char('\f'));
        if (!kept.isEmpty())
            lines << kept;
    }
    return lines;
}

QImage PngPage(const QString& book, const std::vector<std::pair<const char*, int>>& settings)
{
    const QString dir = TempDir() + "/pages";
    QDir(dir).removeRecursively();
    Batch({"--export-png", dir, book}, settings);
    return QImage(dir + "/page-001.png").convertToFormat(QImage::Format_RGB32).copy(kInside);
}

// The page as the screen draws it with the rules given, moved as paper moves it.
QImage Screen(const CPageCanvas& canvas, const TextRules& rules)
{
    CRenderOptions options = CRenderOptions::ForScreen(canvas);
    options.m_bFrameView = FALSE;
    options.m_textRules = rules;
    QImage screen(860, 1160, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    painter.translate(50, 50);
    CQPainterDC dc(&painter);
    DrawCanvasPage(canvas, 1, &dc, options, nullptr);
    return screen.copy(kInside);
}

LineBreakClass ClassOf(QChar c)
{
    const std::string bytes = *UnicodeToCp932(QString(c));
    const unsigned code = bytes.size() == 2 ? (unsigned(std::uint8_t(bytes[0])) << 8) | std::uint8_t(bytes[1])
                                            : std::uint8_t(bytes[0]);
    return ClassifyForLineBreak(code);
}

struct Word {
    QString text;
    double x, y, height;
};

// The words of a PDF page with their boxes, as pdftotext finds them.
std::vector<Word> PdfWords(const QString& pdf)
{
    const ProcessRun r = Execute("pdftotext", {"-bbox", pdf, "-"});
    std::vector<Word> words;
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    auto it = word.globalMatch(QString::fromUtf8(r.out));
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        words.push_back(Word{m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(4).toDouble() - m.captured(2).toDouble()});
    }
    return words;
}

}  // namespace

// With "Kinsoku" = 1 no line of a paragraph on paper starts with a closing mark
// or small kana or ends with an opening bracket, and the whole text is there;
// without the key the lines break as they always did, some at a "、".
TEST(TypesettingExport, TheLineBreakingRulesReachPaperAndPictures)
{
    const std::string paragraph = Paragraph("　何故かと云うと");
    // A frame in which a line of the paragraph starts with a mark, as drawn today.
    auto dc = CreateMeasuringDC();
    const LOGFONT lf = TextFont("ＭＳ 明朝", -16);
    CFont font;
    font.CreateFontIndirect(&lf);
    CSelectGuard<CFont> selected(dc.get(), &font);
    LONG width = 0;
    for (LONG w = 300; w < 420 && width == 0; w += 8)
        for (const VisualLine& v : LayoutTextBox(dc.get(), paragraph, 0, 0, w, 2000, lf, 0))
            if (paragraph.compare(v.begin, 2, Sjis("、")) == 0)
                width = w;
    ASSERT_GT(width, 0);

    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    AddText(*doc.GetCanvas(), RECT{40, 40, 40 + width, 1000}, paragraph, 1, lf, 0, TRUE);
    const QString book = SaveBook(doc, "kinsoku");
    const QString whole = Cp932ToUnicode(paragraph).remove(QChar(0x3000));

    const QStringList before = PdfLines(book, {});
    EXPECT_TRUE(std::any_of(before.begin(), before.end(), [](const QString& l) { return l.startsWith(u'、'); }));
    EXPECT_EQ(before.join(QString()), whole);

    const QStringList lines = PdfLines(book, {{"Kinsoku", 1}});
    ASSERT_GT(lines.size(), 10);
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_NE(ClassOf(line.front()), LineBreakClass::noStart);
        EXPECT_NE(ClassOf(line.front()), LineBreakClass::hanging);
        EXPECT_NE(ClassOf(line.back()), LineBreakClass::noEnd);
    }
    EXPECT_EQ(lines.join(QString()), whole);
    EXPECT_NE(lines, before);

    // The picture is the screen's with the rules, and not the one without.
    const QImage png = PngPage(book, {{"Kinsoku", 1}});
    EXPECT_EQ(DifferentPixels(png, Screen(*doc.GetCanvas(), TextRules{true, false})), 0);
    EXPECT_GT(DifferentPixels(png, Screen(*doc.GetCanvas(), TextRules{})), 0);
}

// With "Ruby" = 1 the page carries 昔 with むかし above it in smaller type and
// no marks, the book keeps them; without the key the marks are drawn.
TEST(TypesettingExport, ReadingsShowOverTheirBasesAndTheBookKeepsTheNotation)
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    const std::string text = Sjis("昔《むかし》、ある所に｜お爺さん《おじいさん》がいました。");
    AddText(*doc.GetCanvas(), RECT{40, 40, 700, 200}, text, 1, TextFont("ＭＳ 明朝", -32), 0, TRUE);
    const QString book = SaveBook(doc, "ruby");

    const QString pdf = TempDir() + "/ruby.pdf";
    Batch({"--export-pdf", pdf, book}, {{"Ruby", 1}});
    const std::vector<Word> words = PdfWords(pdf);
    QString all;
    for (const Word& w : words)
        all += w.text;
    EXPECT_FALSE(all.contains(u'《'));
    EXPECT_FALSE(all.contains(u'》'));
    EXPECT_FALSE(all.contains(u'｜'));
    auto find = [&](const QString& s) {
        for (const Word& w : words)
            if (w.text.contains(s))
                return w;
        ADD_FAILURE() << s.toStdString();
        return Word{};
    };
    const Word base = find(QStringLiteral("昔")), reading = find(QStringLiteral("むかし"));
    EXPECT_LT(reading.y + reading.height, base.y + 1);
    EXPECT_NEAR(reading.height / base.height, 0.5, 0.1);
    EXPECT_TRUE(all.contains(QStringLiteral("おじいさん")));

    const ProcessRun info = Execute(KivelonBinary(), {"--info", book});
    const QJsonObject object = QJsonDocument::fromJson(info.out).object()["objects"].toArray()[0].toObject();
    EXPECT_EQ(object["text"].toString(), Cp932ToUnicode(text));

    EXPECT_TRUE(PdfLines(book, {}).join(QString()).contains(QStringLiteral("昔《むかし》")));
    const QImage png = PngPage(book, {{"Ruby", 1}});
    EXPECT_EQ(DifferentPixels(png, Screen(*doc.GetCanvas(), TextRules{false, true})), 0);
}

// A text stored with the face "@ＭＳ 明朝" and escapement 2700 is set in columns,
// the first on the right, each read top to bottom.
TEST(TypesettingExport, AVerticalTextIsSetInColumnsFromTheRight)
{
    ResetProfile();
    CKivelonDoc doc;
    doc.OnNewDocument();
    const QString kana = QStringLiteral("あいうえおかきくけこさしすせそ");
    LOGFONT lf = TextFont("ＭＳ 明朝", -32);
    lf.SetFaceName(Sjis("@ＭＳ 明朝"));
    lf.lfEscapement = lf.lfOrientation = 2700;
    // Five characters a column, three columns.
    const RECT frame{300, 100, 500, 260};
    AddText(*doc.GetCanvas(), frame, *UnicodeToCp932(kana), 1, lf, 0, TRUE);
    const QString book = SaveBook(doc, "vertical");
    const QJsonObject font = QJsonDocument::fromJson(Execute(KivelonBinary(), {"--info", book}).out)
                                 .object()["objects"]
                                 .toArray()[0]
                                 .toObject()["font"]
                                 .toObject();
    EXPECT_EQ(font["face"].toString(), QString::fromUtf8("@ＭＳ 明朝"));
    EXPECT_EQ(font["escapement"].toInt(), 2700);

    const QString pdf = TempDir() + "/vertical.pdf";
    Batch({"--export-pdf", pdf, book});
    std::map<QChar, Word> at;
    for (const Word& w : PdfWords(pdf))
        for (QChar c : w.text)
            at[c] = w;
    for (int i = 0; i + 1 < kana.size(); ++i) {
        SCOPED_TRACE(QString(kana[i]).toStdString());
        ASSERT_TRUE(at.count(kana[i]) && at.count(kana[i + 1]));
        const Word& a = at[kana[i]];
        const Word& b = at[kana[i + 1]];
        if ((i + 1) % 5 == 0) {
            EXPECT_LT(b.x, a.x - 20);  // the next column, to the left
            EXPECT_LT(b.y, a.y);       // from its top
        } else {
            EXPECT_NEAR(b.x, a.x, 1);
            EXPECT_GT(b.y, a.y + 20);
        }
    }

    // In the picture: three columns of ink from the frame's right side, the
    // last shorter than the others only if its text is.
    const QImage png = PngPage(book, {});
    EXPECT_EQ(DifferentPixels(png, Screen(*doc.GetCanvas(), TextRules{})), 0);
    for (int column = 0; column < 4; ++column) {
        const QRect band(frame.right + 50 - 32 * (column + 1) - kInside.left(), frame.top + 50 - kInside.top(), 32, 160);
        const QRect ink = InkBox(png.copy(band));
        if (column == 3) {
            EXPECT_TRUE(ink.isEmpty());
            continue;
        }
        EXPECT_GT(ink.height(), 4 * 32) << column;
        EXPECT_LT(ink.top(), 8) << column;
    }
}
