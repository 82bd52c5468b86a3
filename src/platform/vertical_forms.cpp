#include "platform/vertical_forms.h"

#include <hb-ot.h>
#include <hb.h>

namespace {

// HarfBuzz asks for the font's tables one at a time; the raw font reads them
// from the file the font engine loaded.
hb_blob_t* ReferenceTable(hb_face_t*, hb_tag_t tag, void* user)
{
    const char name[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
    auto* bytes = new QByteArray(static_cast<const QRawFont*>(user)->fontTable(name));
    return hb_blob_create(bytes->constData(), unsigned(bytes->size()), HB_MEMORY_MODE_READONLY, bytes,
                          [](void* p) { delete static_cast<QByteArray*>(p); });
}

}  // namespace

void CVerticalForms::Deleter::operator()(hb_face_t* p) const { hb_face_destroy(p); }
void CVerticalForms::Deleter::operator()(hb_font_t* p) const { hb_font_destroy(p); }
void CVerticalForms::Deleter::operator()(hb_buffer_t* p) const { hb_buffer_destroy(p); }

CVerticalForms::CVerticalForms(const QRawFont& raw) : m_raw(raw)
{
    if (!m_raw.isValid())
        return;
    m_face.reset(hb_face_create_for_tables(ReferenceTable, &m_raw, nullptr));
    const unsigned upem = hb_face_get_upem(m_face.get());
    m_font.reset(hb_font_create(m_face.get()));
    hb_font_set_scale(m_font.get(), int(upem), int(upem));
    m_scale = m_raw.pixelSize() / double(upem ? upem : 1000);
    m_buffer.reset(hb_buffer_create());
    const hb_tag_t vrt2 = HB_TAG('v', 'r', 't', '2');
    hb_tag_t tags[64];
    unsigned count = 64;
    hb_ot_layout_table_get_feature_tags(m_face.get(), HB_OT_TAG_GSUB, 0, &count, tags);
    for (unsigned i = 0; i < count; ++i)
        m_vrt2 = m_vrt2 || tags[i] == vrt2;
}

CVerticalForms::~CVerticalForms() = default;

bool CVerticalForms::Find(char32_t ch, Form* form) const
{
    if (!m_font)
        return false;
    hb_buffer_t* buffer = m_buffer.get();
    hb_buffer_clear_contents(buffer);
    const hb_codepoint_t cp = ch;
    hb_buffer_add_codepoints(buffer, &cp, 1, 0, 1);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_buffer_guess_segment_properties(buffer);
    // The fuller feature where there is one: a font with 'vrt2' means it in
    // place of 'vert'.
    const hb_feature_t features[] = {
        {HB_TAG('v', 'e', 'r', 't'), m_vrt2 ? 0u : 1u, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('v', 'r', 't', '2'), m_vrt2 ? 1u : 0u, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    };
    hb_shape(m_font.get(), buffer, features, 2);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
    if (n != 1 || info[0].codepoint == 0)
        return false;
    form->glyph = info[0].codepoint;
    // HarfBuzz's y axis points up: the pen goes down by the advance, and the
    // glyph's baseline lies below the top of its place by the offset.
    form->advance = -pos[0].y_advance * m_scale;
    form->drop = -pos[0].y_offset * m_scale;
    form->width = hb_font_get_glyph_h_advance(m_font.get(), form->glyph) * m_scale;
    return true;
}
