#include "dialogs/color_settings_dlg.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <algorithm>
#include <climits>

#include "dialogs/color_chooser.h"
#include "dialogs/leading_number.h"
#include "dialogs/spin_button_ctrl.h"
#include "platform/profile.h"
#include "res/resource.h"

namespace {

using K = DlgItemKind;
constexpr DialogItem kItems[] = {
    {K::Static, IDC_STATIC, "枠の種類(&F)：", 7, 7, 40, 8},
    {K::ListBox, IDC_PEN_KIND, nullptr, 13, 16, 49, 62},
    {K::GroupBox, IDC_STATIC, "枠の設定", 71, 7, 112, 71},
    {K::Static, IDC_STATIC, "スタイル(&S)：", 79, 21, 37, 8},
    {K::ComboBox, IDC_PEN_STYLE, nullptr, 121, 19, 47, 68},
    {K::Static, IDC_STATIC, "色：", 79, 38, 37, 8},
    {K::Custom, IDC_PEN_SWATCH, nullptr, 121, 38, 17, 8, SS_SUNKEN | SS_BLACKFRAME},
    {K::PushButton, IDC_PEN_COLOR_CHANGE, "変更(&C)", 148, 36, 30, 12},
    {K::Static, IDC_STATIC, "太さ：", 79, 55, 37, 8},
    {K::Edit, IDC_PEN_WIDTH, nullptr, 121, 52, 30, 14},
    {K::UpDown, IDC_PEN_WIDTH_SPIN, nullptr, 152, 52, 8, 14, UDS_SETBUDDYINT | UDS_AUTOBUDDY},
    {K::Static, IDC_STATIC, "(１～１０）", 133, 67, 27, 8},
    {K::PushButton, IDC_PEN_DEFAULT, "ﾃﾞﾌｫﾙﾄ(&D)", 17, 80, 40, 14},
    {K::DefPushButton, IDOK, "OK", 51, 100, 40, 14},
    {K::PushButton, IDCANCEL, "ｷｬﾝｾﾙ", 98, 100, 40, 14},
};
constexpr DialogTemplate kTemplate{IDD_COLOR_SETTINGS, "色変更ダイアログ", "ＭＳ Ｐゴシック", 9, 190, 121, kItems};

constexpr const char* kKindTexts[FRAME_PEN_COUNT] = {"選択枠", "通常枠", "透かし枠", "範囲指定枠", "グリッド", "背景"};
// In pen style order: the entry's index is the style stored.
constexpr const char* kStyleTexts[] = {"実線", "破線", "点線", "一点鎖線", "二点鎖線"};

// The background's style and width are not edited here.
constexpr int kFixedKind = PEN_BACKGROUND;

// What the dialog shows for a key that is missing: the canvas's defaults,
// except that the background reads as dotted.
FramePenSetting MissingValue(int kind)
{
    FramePenSetting v = kFramePenDefaults[kind];
    if (kind == PEN_BACKGROUND)
        v.style = PS_DOT;
    return v;
}

}  // namespace

const DialogTemplate& CColorSettingsDlg::Template() { return kTemplate; }

CColorSettingsDlg::CColorSettingsDlg(QWidget* parent)
    : CDialogBase(kTemplate, parent),
      m_pKinds(qobject_cast<QListWidget*>(GetDlgItem(IDC_PEN_KIND))),
      m_pStyles(qobject_cast<QComboBox*>(GetDlgItem(IDC_PEN_STYLE))),
      m_pWidth(qobject_cast<QLineEdit*>(GetDlgItem(IDC_PEN_WIDTH))),
      m_pSpin(qobject_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_PEN_WIDTH_SPIN))),
      m_pSwatch(qobject_cast<QFrame*>(GetDlgItem(IDC_PEN_SWATCH)))
{
    connect(m_pKinds, &QListWidget::currentRowChanged, this, [this](int row) { OnKindChanged(row); });
    OnBnClicked(IDC_PEN_COLOR_CHANGE, [this] { OnChangeColor(); });
    OnBnClicked(IDC_PEN_DEFAULT, [this] { OnDefault(); });
    m_pSwatch->installEventFilter(this);
}

BOOL CColorSettingsDlg::OnInitDialog()
{
    using profile_keys::FramePenKey;
    for (int n = 0; n < FRAME_PEN_COUNT; ++n) {
        const FramePenSetting missing = MissingValue(n);
        m_pens[n].style = GetProfileInt(profile::kSettings, FramePenKey(n, "Style"), missing.style);
        m_pens[n].width = GetProfileInt(profile::kSettings, FramePenKey(n, "Width"), missing.width);
        m_pens[n].color = COLORREF(GetProfileInt(profile::kSettings, FramePenKey(n, "Color"), int(missing.color)));
    }
    {
        const QSignalBlocker blocker(m_pKinds);
        m_pKinds->clear();
        for (const char* text : kKindTexts)
            m_pKinds->addItem(QString::fromUtf8(text));
        m_nCurrent = 0;
        m_pKinds->setCurrentRow(0);
    }
    m_pStyles->clear();
    for (const char* text : kStyleTexts)
        m_pStyles->addItem(QString::fromUtf8(text));
    m_pSpin->SetRange(1, 10);
    ShowKind();
    // The list has the keys, so the arrows walk through the kinds.
    m_pKinds->setFocus(Qt::OtherFocusReason);
    return FALSE;
}

void CColorSettingsDlg::TakeControls()
{
    // A stored style that the list does not name selects nothing, and stays.
    if (m_pStyles->currentIndex() >= 0)
        m_pens[m_nCurrent].style = m_pStyles->currentIndex();
    m_pens[m_nCurrent].width = int(std::clamp<long long>(LeadingNumber(m_pWidth->text()), INT_MIN, INT_MAX));
}

void CColorSettingsDlg::ShowKind()
{
    const FramePenSetting& pen = m_pens[m_nCurrent];
    m_pStyles->setCurrentIndex(pen.style >= 0 && pen.style < m_pStyles->count() ? pen.style : -1);
    // The arrows keep to 1..10; a width typed outside stays as it was stored,
    // so OK without a change writes the table back unchanged.
    m_pSpin->SetPos(pen.width);
    m_pWidth->setText(QString::number(pen.width));
    m_pSwatch->update();
}

void CColorSettingsDlg::OnKindChanged(int row)
{
    if (row < 0 || row >= FRAME_PEN_COUNT)
        return;
    TakeControls();
    m_nCurrent = row;
    ShowKind();
    const bool editable = row != kFixedKind;
    m_pStyles->setEnabled(editable);
    m_pWidth->setEnabled(editable);
    // The arrows would still write into the disabled width.
    m_pSpin->setEnabled(editable);
}

void CColorSettingsDlg::OnChangeColor()
{
    if (!ChooseColorDialog(this, &m_pens[m_nCurrent].color))
        return;
    // Style and width typed meanwhile stay as they are.
    m_pSwatch->update();
}

void CColorSettingsDlg::OnDefault()
{
    std::copy(std::begin(kFramePenDefaults), std::end(kFramePenDefaults), std::begin(m_pens));
    m_nCurrent = 0;
    {
        const QSignalBlocker blocker(m_pKinds);
        m_pKinds->setCurrentRow(0);
    }
    ShowKind();
    // Kind 0 is editable, whichever kind was current before.
    m_pStyles->setEnabled(true);
    m_pWidth->setEnabled(true);
    m_pSpin->setEnabled(true);
}

void CColorSettingsDlg::OnOK()
{
    TakeControls();
    using profile_keys::FramePenKey;
    for (int n = 0; n < FRAME_PEN_COUNT; ++n) {
        WriteProfileInt(profile::kSettings, FramePenKey(n, "Style"), m_pens[n].style);
        WriteProfileInt(profile::kSettings, FramePenKey(n, "Width"), m_pens[n].width);
        WriteProfileInt(profile::kSettings, FramePenKey(n, "Color"), int(m_pens[n].color));
    }
    EndDialog(IDOK);
}

bool CColorSettingsDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pSwatch || event->type() != QEvent::Paint)
        return CDialogBase::eventFilter(watched, event);
    PaintSwatch(m_pSwatch, event, m_pens[m_nCurrent].color);
    return true;
}
