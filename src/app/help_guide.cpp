/*
 * Loads the help pages once, in the constructor, and answers lookups and searches from memory
 * afterwards. The contents tree is read first because it sets the page order; each page is then
 * parsed for its title, plain text and command anchors, and last the topics without a title borrow
 * their page's. Searching and marking share the same folding of text, so a page that counts as a
 * hit is matched by the same rule when its words are marked.
 */
#include "app/help_guide.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <algorithm>

#include "app/main_frame.h"
#include "res/resource.h"

namespace {
const QString kRoot = QStringLiteral(":/help");

QString ReadResource(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A page URL without its anchor, as the pages are kept.
QUrl PageOf(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery);
}

// The searchable form of a text: compatibility decomposition (so full-width,
// half-width and composed letters compare equal), case folded, white space
// left out. Each folded character remembers the part of the text it came from.
struct Folded {
    QString text;
    std::vector<int> from, to;
};

// The three parts run in step, one entry of from and to for each character of text. "ガ" becomes
// "カ" and a combining mark, both with the range 0 to 1; the half-width "ｶﾞ" gives the same text
// with the ranges 0 to 1 and 1 to 2.
Folded Fold(const QString& s)
{
    Folded f;
    for (qsizetype i = 0; i < s.size();) {
        // A surrogate pair is folded as one unit, since its halves mean nothing apart.
        const qsizetype len = s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
        const QString folded = s.mid(i, len).normalized(QString::NormalizationForm_KD).toCaseFolded();
        for (QChar c : folded) {
            if (c.isSpace())
                continue;
            f.text += c;
            f.from.push_back(int(i));
            f.to.push_back(int(i + len));
        }
        i += len;
    }
    return f;
}

QStringList FoldedTerms(const QString& query)
{
    QStringList terms;
    // Empty terms must be dropped: Occurrences steps on by the term's length and would never get
    // past an empty one.
    for (const QString& word : query.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        if (QString t = Fold(word).text; !t.isEmpty())
            terms << t;
    return terms;
}

// Start positions of a term in a folded text. A match may not split a letter
// from its voiced mark: "カ" does not find "ガ".
std::vector<int> Occurrences(const QString& text, const QString& term)
{
    std::vector<int> found;
    // Matches do not overlap: "ああ" is found once in "あああ".
    for (qsizetype at = text.indexOf(term); at >= 0; at = text.indexOf(term, at + term.size())) {
        const qsizetype end = at + term.size();
        if (end < text.size() && text[end].category() == QChar::Mark_NonSpacing)
            continue;
        found.push_back(int(at));
    }
    return found;
}

// Reads the topics inside the current element and returns at its end tag, which leaves the reader
// where the caller's loop can go on with the next sibling.
void ReadTopics(QXmlStreamReader& xml, std::vector<HelpTopic>* out)
{
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("topic")) {
            xml.skipCurrentElement();
            continue;
        }
        HelpTopic topic;
        // The slash at the end of the base matters: a ref of "a.html#x" becomes
        // "qrc:/help/a.html#x", while without the slash "help" would be replaced. The attributes
        // are read before the recursion, which moves the reader on.
        topic.url = QUrl(QStringLiteral("qrc:/help/")).resolved(QUrl(xml.attributes().value("ref").toString()));
        topic.title = xml.attributes().value("title").toString();
        ReadTopics(xml, &topic.children);
        out->push_back(std::move(topic));
    }
}
}  // namespace

CHelpGuide::CHelpGuide()
{
    QXmlStreamReader xml(ReadResource(kRoot + QStringLiteral("/contents.xml")));
    if (xml.readNextStartElement())
        ReadTopics(xml, &m_contents);

    // Pages in the order the contents name them, then any the contents miss.
    std::vector<QUrl> order;
    // A lambda cannot name itself, so it is handed to itself as self. A page named by several
    // topics keeps the place of its first mention.
    auto walk = [&order](auto&& self, const std::vector<HelpTopic>& topics) -> void {
        for (const HelpTopic& t : topics) {
            const QUrl page = PageOf(t.url);
            if (std::find(order.begin(), order.end(), page) == order.end())
                order.push_back(page);
            self(self, t.children);
        }
    };
    walk(walk, m_contents);
    QStringList others;
    for (QDirIterator it(kRoot, {QStringLiteral("*.html")}, QDir::Files); it.hasNext();)
        others << it.next().mid(kRoot.size() + 1);
    // The directory iterator promises no order, so the names are sorted to give the same page
    // order on each run.
    others.sort();
    for (const QString& name : others) {
        const QUrl page(QStringLiteral("qrc:/help/") + name);
        if (std::find(order.begin(), order.end(), page) == order.end())
            order.push_back(page);
    }

    static const QRegularExpression anchor(QStringLiteral("<a\\s+name=\"cmd-(\\d+)\""));
    for (const QUrl& url : order) {
        Page page;
        page.url = url;
        // QFile wants the ":" form: "qrc:/help/index.html" has the path "/help/index.html", which
        // gives ":/help/index.html".
        page.html = ReadResource(QLatin1Char(':') + url.path());
        // A page that cannot be read, or is empty, gets no entry in the page list, though a topic
        // in the contents may still point to it.
        if (page.html.isEmpty())
            continue;
        QTextDocument doc;
        doc.setHtml(page.html);
        page.title = doc.metaInformation(QTextDocument::DocumentTitle);
        page.plain = doc.toPlainText();
        for (auto it = anchor.globalMatch(page.html); it.hasNext();) {
            const int id = it.next().captured(1).toInt();
            // When several places carry the same command number, the first in page order wins.
            if (!m_commandPlaces.contains(id)) {
                QUrl place = url;
                place.setFragment(CommandAnchor(id));
                m_commandPlaces.insert(id, place);
            }
        }
        m_pages.push_back(url);
        m_pageData.push_back(std::move(page));
    }

    // Has to wait until the pages are read, as Title looks in m_pageData.
    auto fillTitles = [this](auto&& self, std::vector<HelpTopic>& topics) -> void {
        for (HelpTopic& t : topics) {
            if (t.title.isEmpty())
                t.title = Title(t.url);
            self(self, t.children);
        }
    };
    fillTitles(fillTitles, m_contents);
}

const CHelpGuide& CHelpGuide::Instance()
{
    static const CHelpGuide guide;
    return guide;
}

QUrl CHelpGuide::ContentsPage()
{
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}

QString CHelpGuide::CommandAnchor(int id)
{
    return QStringLiteral("cmd-%1").arg(id);
}

// Anchors are ignored, so a command's place finds its page too. The pointer stays good because
// m_pageData does not change after the constructor.
const CHelpGuide::Page* CHelpGuide::FindPage(const QUrl& url) const
{
    const QUrl page = PageOf(url);
    for (const Page& p : m_pageData)
        if (p.url == page)
            return &p;
    return nullptr;
}

QString CHelpGuide::Title(const QUrl& page) const
{
    const Page* p = FindPage(page);
    return p ? p->title : QString();
}

QString CHelpGuide::Html(const QUrl& page) const
{
    const Page* p = FindPage(page);
    return p ? p->html : QString();
}

QString CHelpGuide::PlainText(const QUrl& page) const
{
    const Page* p = FindPage(page);
    return p ? p->plain : QString();
}

QUrl CHelpGuide::CommandPlace(int id) const
{
    if (id > ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + main_frame::kRecentFileCount)
        id = ID_FILE_MRU_FILE1;
    return m_commandPlaces.value(id);
}

std::vector<HelpHit> CHelpGuide::Search(const QString& query) const
{
    const QStringList terms = FoldedTerms(query);
    std::vector<HelpHit> hits;
    if (terms.isEmpty())
        return hits;
    for (const Page& page : m_pageData) {
        const QString text = Fold(page.plain).text;
        int count = 0;
        bool all = true;
        for (const QString& term : terms) {
            // Each term must occur at least once, and the counts are added up: 3 hits of one word
            // and 2 of another give 5, but 3 and 0 leave the page out.
            const auto n = int(Occurrences(text, term).size());
            all = all && n > 0;
            count += n;
        }
        if (all)
            hits.push_back(HelpHit{page.url, page.title, count});
    }
    // Ties keep the order of the contents.
    std::stable_sort(hits.begin(), hits.end(), [](const HelpHit& a, const HelpHit& b) { return a.count > b.count; });
    return hits;
}

std::vector<TextRange> CHelpGuide::FindMatches(const QString& text, const QString& query)
{
    const Folded folded = Fold(text);
    std::vector<TextRange> ranges;
    for (const QString& term : FoldedTerms(query))
        for (int at : Occurrences(folded.text, term)) {
            // Translates folded positions back to the original text. "ツールバー" matches "ﾂｰﾙ ﾊﾞｰ" at
            // folded position 0 with 6 characters; the last one ends at 7 in the original, so the
            // range is 0 with length 7 and takes in the skipped space.
            const int start = folded.from[at];
            ranges.emplace_back(start, folded.to[at + term.size() - 1] - start);
        }
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}
