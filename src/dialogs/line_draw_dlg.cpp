#include "dialogs/line_draw_dlg.h"

#include "document/page_object.h"
#include "res/resource.h"

namespace {

using K = DlgItemKind;
constexpr DialogItem kItems[] = {
    {K::DefPushButton, IDOK, "OK", 170, 9, 50, 14},
    {K::PushButton, IDCANCEL, "ｷｬﾝｾﾙ", 171, 29, 50, 14},
    {K::GroupBox, IDC_STATIC, "線画", 9, 8, 87, 109},
    {K::AutoRadioButton, IDC_LINE_STRAIGHT, "直線(&L)", 17, 23, 38, 10, WS_GROUP},
    {K::AutoRadioButton, IDC_LINE_RECT, "四角(&R)", 17, 41, 39, 10},
    {K::AutoRadioButton, IDC_LINE_ELLIPSE, "丸(&C)", 17, 59, 32, 10},
    {K::AutoRadioButton, IDC_LINE_RECT_FILLED, "四角（塗りつぶし）(&E)", 17, 77, 75, 10},
    {K::AutoRadioButton, IDC_LINE_ELLIPSE_FILLED, "丸（塗りつぶし）(&I)", 17, 95, 66, 10},
    {K::GroupBox, IDC_STATIC, "線種", 104, 8, 56, 45},
    {K::AutoRadioButton, IDC_LINE_SOLID, "実線(&S)", 112, 21, 38, 10, WS_GROUP},
    {K::AutoRadioButton, IDC_LINE_DASHED, "破線(&D)", 112, 37, 39, 10},
    {K::GroupBox, IDC_STATIC, "線の太さ", 104, 56, 56, 61},
    {K::AutoRadioButton, IDC_LINE_WIDTH1, "太さ１", 112, 67, 33, 10, WS_GROUP},
    {K::AutoRadioButton, IDC_LINE_WIDTH2, "太さ２", 112, 79, 33, 10},
    {K::AutoRadioButton, IDC_LINE_WIDTH3, "太さ３", 112, 91, 33, 10},
    {K::AutoRadioButton, IDC_LINE_WIDTH4, "太さ４", 112, 103, 33, 10},
};
constexpr DialogTemplate kTemplate{IDD_LINE_DRAW, "線画設定", "ＭＳ Ｐゴシック", 9, 227, 127, kItems};

// The radios stand for consecutive command numbers in the same order.
struct RadioGroup {
    int first, last;  // radio ids
    int firstValue;   // command number of the first radio
};
constexpr RadioGroup kShapes{IDC_LINE_STRAIGHT, IDC_LINE_ELLIPSE_FILLED, ID_LINE_STRAIGHT};
constexpr RadioGroup kWidths{IDC_LINE_WIDTH1, IDC_LINE_WIDTH4, ID_LINE_WIDTH1};

// The radio of a value, or 0 when the value has none.
int RadioOf(const RadioGroup& g, int value)
{
    int id = g.first + (value - g.firstValue);
    return id >= g.first && id <= g.last ? id : 0;
}

}  // namespace

const DialogTemplate& CLineDrawDlg::Template() { return kTemplate; }

CLineDrawDlg::CLineDrawDlg(QWidget* parent)
    : CDialogBase(kTemplate, parent), m_nShape(ID_LINE_STRAIGHT), m_nStyle(ID_LINE_SOLID), m_nWidth(ID_LINE_WIDTH1)
{
    OnBnClickedRange(kShapes.first, kShapes.last,
                     [this](int id) { m_nShape = kShapes.firstValue + (id - kShapes.first); });
    OnBnClicked(IDC_LINE_SOLID, [this] { m_nStyle = ID_LINE_SOLID; });
    OnBnClicked(IDC_LINE_DASHED, [this] { m_nStyle = ID_LINE_DASHED; });
    OnBnClickedRange(kWidths.first, kWidths.last,
                     [this](int id) { m_nWidth = kWidths.firstValue + (id - kWidths.first); });
}

void CLineDrawDlg::Set(int shape, int style, int width)
{
    m_nShape = shape;
    m_nStyle = style;
    m_nWidth = width;
}

void CLineDrawDlg::Get(int* shape, int* style, int* width) const
{
    if (shape)
        *shape = m_nShape;
    if (style)
        *style = m_nStyle;
    if (width)
        *width = m_nWidth;
}

BOOL CLineDrawDlg::OnInitDialog()
{
    CheckRadioButton(kShapes.first, kShapes.last, RadioOf(kShapes, m_nShape));
    CheckRadioButton(IDC_LINE_SOLID, IDC_LINE_DASHED,
                     m_nStyle == ID_LINE_SOLID    ? IDC_LINE_SOLID
                     : m_nStyle == ID_LINE_DASHED ? IDC_LINE_DASHED
                                                  : 0);
    CheckRadioButton(kWidths.first, kWidths.last, RadioOf(kWidths, m_nWidth));
    return FALSE;
}

bool EditLineDrawing(QWidget* parent, CPageObject* obj)
{
    if (!obj || obj->GetType() != OBJTYPE_LINE)
        return false;
    int shape = 0, width = 0, style = 0;
    obj->GetLine(&shape, &width, &style);
    if (shape == ID_LINE_FREEHAND)
        return false;
    CLineDrawDlg dlg(parent);
    dlg.Set(shape, style, width);
    if (dlg.DoModal() != IDOK)
        return false;
    dlg.Get(&shape, &style, &width);
    obj->SetLine(shape, width, style);
    return true;
}
