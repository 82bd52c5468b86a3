/*
 * Keeps a pen's or font's handle in step with its last creation call; a font holds its handle only
 * while it shares a FontFace.
 */
#include "platform/gdi.h"

#include "platform/font_face.h"

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        // A refused style leaves the old style, width and colour but no handle.
        m_valid = false;
        return FALSE;
    }
    m_style = style;
    m_width = width < 0 ? 0 : width;
    m_color = color & 0x00FFFFFF;
    m_valid = true;
    return TRUE;
}

CFont::CFont() = default;
CFont::~CFont() = default;

BOOL CFont::CreateFontIndirect(const LOGFONT* lf)
{
    m_face.reset();
    if (!lf)
        return FALSE;
    m_logFont = *lf;
    m_face = FontFace::Get(*lf);
    return m_face ? TRUE : FALSE;
}

void CFont::DeleteObject() { m_face.reset(); }

QString CFont::FamilyName() const { return m_face ? m_face->Family() : QString(); }
