#pragma once
// The glyphs a font sets upright in vertical text: its OpenType vertical forms
// ('vrt2' where the font has it, else 'vert') for punctuation, brackets, small
// kana and the long vowel mark, and the plain glyph for the rest, each with its
// advance down the column. Shaped by HarfBuzz from the font's own tables.

#include <QRawFont>
#include <memory>

struct hb_face_t;
struct hb_font_t;
struct hb_buffer_t;

class CVerticalForms {
public:
    explicit CVerticalForms(const QRawFont& raw);
    ~CVerticalForms();
    CVerticalForms(const CVerticalForms&) = delete;
    CVerticalForms& operator=(const CVerticalForms&) = delete;

    struct Form {
        quint32 glyph = 0;
        double advance = 0;  // down the column, in the raw font's pixels
        double drop = 0;     // from the top of the glyph's place down to its baseline
        double width = 0;    // the glyph's own advance across, by which it is centred
    };
    // False when the font has no glyph for the character.
    bool Find(char32_t ch, Form* form) const;

private:
    struct Deleter {
        void operator()(hb_face_t* p) const;
        void operator()(hb_font_t* p) const;
        void operator()(hb_buffer_t* p) const;
    };
    QRawFont m_raw;  // the tables HarfBuzz reads
    std::unique_ptr<hb_face_t, Deleter> m_face;
    std::unique_ptr<hb_font_t, Deleter> m_font;
    std::unique_ptr<hb_buffer_t, Deleter> m_buffer;
    double m_scale = 1;  // font units to pixels
    bool m_vrt2 = false;
};
