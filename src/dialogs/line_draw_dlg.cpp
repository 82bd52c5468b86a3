/*
 * Lets the user choose the shape, line style, width and colours of one line drawing. The dialog
 * works on copies: EditLineDrawing loads them from the object, runs the dialog and writes them
 * back on IDOK, so a cancelled dialog leaves the object as it was. In between, the button handlers
 * update the members, and an event filter paints the two swatches from them. Set and SetColors
 * have to come before DoModal, because OnInitDialog checks the radios from the members.
 */
#include "dialogs/line_draw_dlg.h"

#include <QEvent>
#include <QFrame>

#include "dialogs/color_chooser.h"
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
    {K::GroupBox, IDC_STATIC, "色", 9, 120, 211, 26},
    {K::PushButton, IDC_LINE_COLOR, "線の色(&O)...", 17, 130, 58, 12},
    {K::Custom, IDC_LINE_COLOR_SWATCH, nullptr, 79, 132, 20, 8, SS_SUNKEN | SS_BLACKFRAME},
    {K::PushButton, IDC_FILL_COLOR, "塗りの色(&G)...", 112, 130, 58, 12},
    {K::Custom, IDC_FILL_COLOR_SWATCH, nullptr, 174, 132, 20, 8, SS_SUNKEN | SS_BLACKFRAME},
};
constexpr DialogTemplate kTemplate{IDD_LINE_DRAW, "線画設定", "ＭＳ Ｐゴシック", 9, 227, 152, kItems};

// The radios stand for consecutive command numbers in the same order.
struct RadioGroup {
    int first, last;  // radio ids
    int firstValue;   // command number of the first radio
};
// Both ranges rely on radio ids and command numbers rising together without gaps; a new radio in
// the middle needs a new command number at the same place.
constexpr RadioGroup kShapes{IDC_LINE_STRAIGHT, IDC_LINE_ELLIPSE_FILLED, ID_LINE_STRAIGHT};
constexpr RadioGroup kWidths{IDC_LINE_WIDTH1, IDC_LINE_WIDTH4, ID_LINE_WIDTH1};

// The radio of a value, or 0 when the value has none.
int RadioOf(const RadioGroup& g, int value)
{
    // A value three above firstValue gives 1048 + 3 = 1051 in kShapes, the filled rectangle; five
    // above gives 1053, past the last id 1052, hence 0.
    int id = g.first + (value - g.firstValue);
    return id >= g.first && id <= g.last ? id : 0;
}

}  // namespace

const DialogTemplate& CLineDrawDlg::Template() { return kTemplate; }

// The base is built from the template first, so GetDlgItem can already find the swatch frames when
// the members are initialised.
CLineDrawDlg::CLineDrawDlg(QWidget* parent)
    : CDialogBase(kTemplate, parent),
      m_nShape(ID_LINE_STRAIGHT),
      m_nStyle(ID_LINE_SOLID),
      m_nWidth(ID_LINE_WIDTH1),
      m_pLineSwatch(qobject_cast<QFrame*>(GetDlgItem(IDC_LINE_COLOR_SWATCH))),
      m_pFillSwatch(qobject_cast<QFrame*>(GetDlgItem(IDC_FILL_COLOR_SWATCH)))
{
    // The reverse of RadioOf: id 1050 is two past the first radio and stores firstValue + 2. The
    // fill controls follow at once, since the new shape may have gained or lost its fill.
    OnBnClickedRange(kShapes.first, kShapes.last, [this](int id) {
        m_nShape = kShapes.firstValue + (id - kShapes.first);
        EnableFill();
    });
    OnBnClicked(IDC_LINE_COLOR, [this] { ChooseColor(&m_crLine, QStringLiteral("線の色"), m_pLineSwatch); });
    OnBnClicked(IDC_FILL_COLOR, [this] { ChooseColor(&m_crFill, QStringLiteral("塗りの色"), m_pFillSwatch); });
    // The swatches are plain frames; the filter is what gets their paint events to eventFilter,
    // where the colours are known.
    m_pLineSwatch->installEventFilter(this);
    m_pFillSwatch->installEventFilter(this);
    OnBnClicked(IDC_LINE_SOLID, [this] { m_nStyle = ID_LINE_SOLID; });
    OnBnClicked(IDC_LINE_DASHED, [this] { m_nStyle = ID_LINE_DASHED; });
    OnBnClickedRange(kWidths.first, kWidths.last,
                     [this](int id) { m_nWidth = kWidths.firstValue + (id - kWidths.first); });
}

// Takes the values as they are. One without a radio is kept, and Get returns it again unless the
// user clicks a radio of that group.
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

void CLineDrawDlg::SetColors(COLORREF line, COLORREF fill)
{
    m_crLine = line;
    m_crFill = fill;
}

void CLineDrawDlg::GetColors(COLORREF* line, COLORREF* fill) const
{
    if (line)
        *line = m_crLine;
    if (fill)
        *fill = m_crFill;
}

// The chooser writes through the pointer into the dialog's own member; a repaint is needed just
// when it reports a choice.
void CLineDrawDlg::ChooseColor(COLORREF* color, const QString& title, QFrame* swatch)
{
    if (ChooseColorDialog(this, color, title))
        swatch->update();
}

// Depends on m_nShape alone, so it has to run after every change of the shape while the dialog is
// open. The explicit update makes the swatch show or drop its colour.
void CLineDrawDlg::EnableFill()
{
    const bool filled = IsFilledLineShape(m_nShape);
    GetDlgItem(IDC_FILL_COLOR)->setEnabled(filled);
    m_pFillSwatch->setEnabled(filled);
    m_pFillSwatch->update();
}

bool CLineDrawDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Paint || (watched != m_pLineSwatch && watched != m_pFillSwatch))
        return CDialogBase::eventFilter(watched, event);
    // An outline shape shows no fill.
    if (watched == m_pFillSwatch && !IsFilledLineShape(m_nShape)) {
        // Called through QObject, where event() is public, since QFrame makes it protected. The
        // direct call also goes round the event filters, so the frame draws itself without coming
        // back here.
        static_cast<QObject*>(m_pFillSwatch)->event(event);
        return true;
    }
    // The test at the top leaves just the two swatches, so the cast holds. Returning true keeps
    // the frame's own painting from running over the colour.
    PaintSwatch(static_cast<QFrame*>(watched), event, watched == m_pLineSwatch ? m_crLine : m_crFill);
    return true;
}

BOOL CLineDrawDlg::OnInitDialog()
{
    // The shape given to Set may differ from the constructor's, so the fill controls are brought
    // into line before the dialog shows.
    EnableFill();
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
    // GetLine and SetLine take the width before the style, while the dialog's Set and Get take the
    // style first. All are ints, so a swapped pair would compile unnoticed.
    obj->GetLine(&shape, &width, &style);
    if (shape == ID_LINE_FREEHAND)
        return false;
    CLineDrawDlg dlg(parent);
    dlg.Set(shape, style, width);
    dlg.SetColors(obj->GetLineColor(), obj->GetFillColor());
    if (dlg.DoModal() != IDOK)
        return false;
    COLORREF line = 0, fill = 0;
    dlg.Get(&shape, &style, &width);
    dlg.GetColors(&line, &fill);
    obj->SetLine(shape, width, style);
    // An outline shape is stored with fill 0, even if a fill was picked before the user went back
    // from a filled shape.
    obj->SetLineColors(line, IsFilledLineShape(shape) ? fill : 0);
    return true;
}
