#pragma once
// The pages of an e-book with a fixed layout: each book page as the body of an
// XHTML page of 760 × 1060 CSS pixels (the page area), its objects in drawing
// order. Texts stay text, each laid-out line placed where printing draws it;
// bitmaps become PNG files, stored once however often they are used; line
// drawings become SVG; embedded items the picture the page shows of them.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>
#include <map>
#include <set>
#include <vector>

#include "platform/win_types.h"

class CPageCanvas;
class CPageObject;
struct CRenderOptions;
struct LOGFONT;

// A file of the package besides the pages, with its manifest entry.
struct EpubFile {
    QString href;  // relative to the package document
    QString mediaType;
    QByteArray data;
    QString properties;  // "cover-image", or empty
};

// What the pages share: the pictures, and the fonts with the characters each
// draws and the text styles that use them, written as the style sheet at the end.
class CEpubParts {
public:
    // A picture's file, stored at its first use. `key` names what it is made of,
    // so that equal pictures are one file; make() draws it only then.
    template <typename Make>
    QString Picture(const QByteArray& key, Make make)
    {
        if (auto it = m_pictures.constFind(key); it != m_pictures.constEnd())
            return *it;
        return AddPicture(key, make());
    }
    // The style class of a text's font ("t3"); records the characters it draws in
    // each family (the face's own, and the one that stands in for what it lacks).
    QString TextStyle(const LOGFONT& lf, COLORREF color, LONG lineHeight, const QString& family,
                      const QString& fallback);
    void UseCharacters(const QString& family, const std::u16string& text);

    const std::vector<EpubFile>& Files() const { return m_files; }
    void AddFile(EpubFile file) { m_files.push_back(std::move(file)); }
    // The fonts (subset to what the pages draw) and the style sheet, as files.
    void AddFontsAndStyles(const QString& cssHref, COLORREF background);

private:
    QString AddPicture(const QByteArray& key, const QImage& image);

    QHash<QByteArray, QString> m_pictures;
    std::vector<EpubFile> m_files;
    std::map<QString, std::set<char32_t>> m_characters;  // family -> characters drawn
    std::map<QString, int> m_styleIndex;                // CSS declarations -> class number
};

// The body content of page `page` (its objects), with what it refers to added
// to parts. *svg tells whether it holds SVG.
QString EpubPageContent(const CPageCanvas& canvas, UINT page, const CRenderOptions& options, CEpubParts& parts,
                        bool* svg);

// The XHTML document of a page around its content.
QByteArray EpubPageDocument(const QString& title, const QString& content, const QString& cssHref);

// Text for XML: the five special characters escaped.
QString XmlEscaped(const QString& text);
