#pragma once
// The user guide as data: its pages (HTML compiled in under ":/help"), the
// contents tree, the place of every command in it, and a search over the
// pages' text. No windows; CHelpWindow shows it.

#include <QHash>
#include <QString>
#include <QUrl>
#include <utility>
#include <vector>

struct HelpTopic {
    QString title;
    QUrl url;  // a page, perhaps with an anchor
    std::vector<HelpTopic> children;
};

struct HelpHit {
    QUrl page;
    QString title;
    int count;  // occurrences of the query's words on the page
};

// A found piece of a plain text: start and length in that text.
using TextRange = std::pair<int, int>;

class CHelpGuide {
public:
    // Reads the contents and every page from the resources.
    CHelpGuide();

    // The one guide of the program, read at first use.
    static const CHelpGuide& Instance();

    // "qrc:/help/index.html"
    static QUrl ContentsPage();
    // The anchor that marks a command's place: "cmd-57600".
    static QString CommandAnchor(int id);

    const std::vector<HelpTopic>& Contents() const { return m_contents; }
    // Every page, in the order of the contents.
    const std::vector<QUrl>& Pages() const { return m_pages; }
    QString Title(const QUrl& page) const;
    QString Html(const QUrl& page) const;
    QString PlainText(const QUrl& page) const;

    // The page and anchor where a command is described; empty when the guide
    // has no place for it. The later recent files share the first one's place.
    QUrl CommandPlace(int id) const;
    // Every command anchor, by command number, with the page that holds it.
    const QHash<int, QUrl>& CommandPlaces() const { return m_commandPlaces; }

    // Pages that hold every word of the query (words split at white space),
    // the most hits first. Case, full and half width and spaces inside a word
    // do not count: "ツールバー" finds "ﾂｰﾙ ﾊﾞｰ".
    std::vector<HelpHit> Search(const QString& query) const;
    // Where the query's words occur in a plain text, in text order.
    static std::vector<TextRange> FindMatches(const QString& text, const QString& query);

private:
    struct Page {
        QUrl url;
        QString title;
        QString html;
        QString plain;
    };
    const Page* FindPage(const QUrl& url) const;

    std::vector<HelpTopic> m_contents;
    std::vector<QUrl> m_pages;
    std::vector<Page> m_pageData;
    QHash<int, QUrl> m_commandPlaces;
};
