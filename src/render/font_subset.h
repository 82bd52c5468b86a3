#pragma once
// Fonts carried inside exported books: the file a family is drawn from, found
// as the font engine finds it, cut down to the characters a book uses.

#include <QByteArray>
#include <QString>
#include <set>

// The font file and face index of an installed family's regular face; an empty
// path when fontconfig knows no such family.
struct FontFileRef {
    QString path;
    int index = 0;
};
FontFileRef FindFontFile(const QString& family);

// The font with only the glyphs of `characters` (and what they need), by
// HarfBuzz's subsetter; its metrics and hinting stay. Empty on failure.
QByteArray SubsetFont(const FontFileRef& font, const std::set<char32_t>& characters);
