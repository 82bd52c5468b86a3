// The text formatting commands on the selected texts of the current page, and
// the user fonts. Each change is one undoable step.
#include "document/canvas_prompts.h"
#include "document/document_edit.h"
#include "document/page_canvas.h"

namespace {

// Style names that the bold and italic commands write.
const char* StyleName(bool bold, bool italic)
{
    if (bold)
        return italic ? "Bold Italic" : "Bold";
    return italic ? "Italic" : "Regular";
}

// The selected texts of the current page, back to front.
std::vector<const CPageObject*> SelectedTexts(const CPageCanvas& canvas)
{
    // The pointers are gathered before a command changes anything, so its loop runs over a fixed
    // list, and m_book.Change() gives the writable object for each.
    std::vector<const CPageObject*> texts;
    for (int index : canvas.PageList()) {
        const CPageObject* obj = canvas.GetObject(index);
        if (obj->IsSelected() && obj->GetType() == OBJTYPE_TEXT)
            texts.push_back(obj);
    }
    return texts;
}

// The step names, as the commands' tool tips say.
const char* FontStepName(int n)
{
    switch (n) {
    case 0: return "ﾃﾞﾌｫﾙﾄﾌｫﾝﾄに変更";
    case 1: return "ﾌｫﾝﾄ1に変更";
    case 2: return "ﾌｫﾝﾄ2に変更";
    default: return "ﾌｫﾝﾄの変更";
    }
}

const char* StyleStepName(int kind, int value)
{
    // Only the size step looks at value, nonzero meaning larger; the other kinds have one name for
    // switching on and off.
    switch (kind) {
    case TEXTSTYLE_BOLD: return "ﾎﾞﾙﾄﾞの変更";
    case TEXTSTYLE_ITALIC: return "ｲﾀﾘｯｸの変更";
    case TEXTSTYLE_UNDERLINE: return "ｱﾝﾀﾞｰﾗｲﾝの変更";
    case TEXTSTYLE_SIZE: return value ? "ﾌｫﾝﾄを大きく" : "ﾌｫﾝﾄを小さく";
    case TEXTSTYLE_JUSTFIT: return "ｼﾞｬｽﾄﾌｨｯﾄ";
    case TEXTSTYLE_FRAMEFIT: return "枠のﾌｨｯﾄ";
    case TEXTSTYLE_VERTICAL: return "縦書きの変更";
    default: return "";
    }
}

// The font dialog knows faces, not writing directions: it is shown a font's
// horizontal form, and what it gives back is written as the font was.
bool ChooseFont(ICanvasPrompts* prompts, LOGFONT* lf, COLORREF* color, std::string* style)
{
    // The direction is noted first because the form shown to the dialog no longer carries it. No
    // prompts object counts as a cancelled dialog, and lf is written only after the dialog
    // succeeds.
    const bool vertical = IsVerticalFont(*lf);
    LOGFONT shown = WithWritingDirection(*lf, false);
    if (!prompts || !prompts->ChooseFont(&shown, color, style))
        return false;
    *lf = vertical ? WithWritingDirection(shown, true) : shown;
    return true;
}

}  // namespace

void CPageCanvas::ApplyFont(int n)
{
    const std::vector<const CPageObject*> texts = SelectedTexts(*this);
    // With no text selected, neither the dialog nor an edit is opened.
    if (texts.empty())
        return;
    LOGFONT lf;
    COLORREF color = 0;
    std::string style;
    // An n outside the user fonts is no error: it asks for the font dialog instead.
    if (n >= 0 && n < USER_FONT_COUNT) {
        lf = m_fonts.Font(n);
        color = m_fonts.Color(n);
        style = m_fonts.Style(n);
    } else {
        // The dialog opens on the backmost text; a cancelled dialog leaves the
        // undo snapshot as it was.
        const CPageObject& first = *texts.front();
        lf = first.Record().m_logFont;
        color = first.Record().m_crTextColor;
        style = first.StyleName();
        if (!ChooseFont(m_pPrompts, &lf, &color, &style))
            return;
    }
    // A font changes the look of a text, not the way it is written.
    CDocumentEdit edit(*this, QString::fromUtf8(FontStepName(n)));
    for (const CPageObject* obj : texts) {
        const bool vertical = IsVerticalFont(obj->Record().m_logFont);
        // The direction is settled for each text, so a mixed selection stays mixed: with a
        // horizontal lf, the horizontal texts take it as it is and the vertical ones take its
        // vertical form.
        const LOGFONT font = vertical == IsVerticalFont(lf) ? lf : WithWritingDirection(lf, vertical);
        m_book.Change(obj)->SetFont(&font, style.c_str(), color);
    }
    edit.Commit();
}

int CPageCanvas::ApplyTextStyle(int kind, int value)
{
    // Counts the texts that just-fit could not show whole even at the smallest height; for every
    // other kind the result is 0.
    int overflowing = 0;
    CDocumentEdit edit(*this, QString::fromUtf8(StyleStepName(kind, value)));
    for (const CPageObject* text : SelectedTexts(*this)) {
        CPageObject* obj = m_book.Change(text);
        // Font, style name and colour are read together because SetFont below writes all three; a
        // case alters only its own part and the rest goes back unchanged.
        LOGFONT lf = obj->Record().m_logFont;
        std::string style = obj->StyleName();
        const COLORREF color = obj->Record().m_crTextColor;
        switch (kind) {
        case TEXTSTYLE_BOLD:
            lf.lfWeight = value ? FW_BOLD : FW_NORMAL;
            // The style name covers both attributes, so the one not being changed is read from the
            // font: making an italic text bold gives "Bold Italic".
            style = StyleName(value, lf.lfItalic != 0);
            break;
        case TEXTSTYLE_ITALIC:
            lf.lfItalic = value ? 1 : 0;
            // A weight other than FW_NORMAL counts as bold here, the same test
            // AllSelectedTextsHave makes.
            style = StyleName(lf.lfWeight != FW_NORMAL, value);
            break;
        case TEXTSTYLE_UNDERLINE:
            lf.lfUnderline = BYTE(value);
            break;
        case TEXTSTYLE_SIZE:
            // Heights are negative, so growing subtracts. The limit is tested before the step of
            // 2: -998 still becomes -1000, which then stays, and going down -3 becomes -1 while -2
            // stays.
            if (value && lf.lfHeight > -999)
                lf.lfHeight -= 2;
            else if (!value && lf.lfHeight < -2)
                lf.lfHeight += 2;
            break;
        case TEXTSTYLE_JUSTFIT: {
            const RECT& r = obj->GetRect();
            bool fits = true;
            // The height comes back negative, ready for lfHeight. When nothing fits it is the
            // smallest height, which is still applied, and the text is counted.
            lf.lfHeight = ComputeJustFitHeight(r.left, r.top, r.right, r.bottom, obj->Text(), lf, &fits);
            overflowing += fits ? 0 : 1;
            break;
        }
        case TEXTSTYLE_FRAMEFIT:
            // This changes the frame and leaves the font alone, so SetFont below puts back the
            // values just read.
            FitFrameToText(obj);
            break;
        case TEXTSTYLE_VERTICAL:
            lf = WithWritingDirection(lf, value != 0);
            break;
        default:
            break;
        }
        obj->SetFont(&lf, style.c_str(), color);
    }
    edit.Commit();
    return overflowing;
}

void CPageCanvas::SetTextAlign(int align)
{
    static const char* const kNames[] = {"ﾃｷｽﾄの左寄せ", "ﾃｷｽﾄの中央", "ﾃｷｽﾄの右寄せ"};
    // The range test guards the index into kNames; an align outside 0 to 2 takes the first name.
    CDocumentEdit edit(*this, QString::fromUtf8(align >= 0 && align < 3 ? kNames[align] : kNames[0]));
    for (const CPageObject* obj : SelectedTexts(*this))
        m_book.Change(obj)->SetAlign(align);
    edit.Commit();
}

BOOL CPageCanvas::AllSelectedTextsHave(int kind) const
{
    // The first text lacking the attribute decides the answer. With no text selected the result is
    // TRUE, as it is for a kind not tested here, such as TEXTSTYLE_SIZE.
    for (const CPageObject* obj : SelectedTexts(*this)) {
        const LOGFONT& lf = obj->Record().m_logFont;
        const bool lacks = (kind == TEXTSTYLE_BOLD && lf.lfWeight == FW_NORMAL) ||
                           (kind == TEXTSTYLE_ITALIC && lf.lfItalic == 0) ||
                           (kind == TEXTSTYLE_UNDERLINE && lf.lfUnderline == 0) ||
                           (kind == TEXTSTYLE_VERTICAL && !IsVerticalFont(lf));
        if (lacks)
            return FALSE;
    }
    return TRUE;
}

int CPageCanvas::GetSelectedTextAlign() const
{
    // 4 means no text has been seen yet and is returned when none is selected; 3 means the texts
    // differ. Alignments 2, 2 give 2, while 0, 2 give 3.
    int align = 4;
    for (const CPageObject* obj : SelectedTexts(*this)) {
        if (align == 4)
            align = obj->GetAlign();
        else if (align != obj->GetAlign())
            return 3;
    }
    return align;
}

void CPageCanvas::ChangeUserFont(int n)
{
    if (n < 0 || n >= USER_FONT_COUNT || !m_pPrompts)
        return;
    // The dialog works on copies, so cancelling leaves the stored font untouched. Texts on the
    // page are not changed here, and no edit is opened.
    LOGFONT lf = m_fonts.Font(n);
    COLORREF color = m_fonts.Color(n);
    std::string style = m_fonts.Style(n);
    if (!ChooseFont(m_pPrompts, &lf, &color, &style))
        return;
    m_fonts.Set(n, lf, style.c_str(), color);
    m_fonts.Save(n);
}
