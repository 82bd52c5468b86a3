/*
 * Lets the user choose a text's face, style, size, effects and colour. SetFont stores the starting
 * values, OnInitDialog puts them into the controls, and OnOK checks the edits and stores the
 * result for the getters. Face, style and size each pair an edit with a list: a pick in the list
 * fills the edit, and typing in the edit moves the highlight, with m_bFollowing keeping that move
 * from overwriting the typing. A change of the highlighted face rebuilds the style list. The
 * opening texts are kept so that OnOK can tell an untouched field from an edited one.
 */
#include "text/font_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cstdlib>

#include "dialogs/dialog_template.h"
#include "platform/cp932.h"
#include "platform/font_face.h"
#include "platform/gdi.h"

namespace {

using K = DlgItemKind;
constexpr DialogItem kItems[] = {
    {K::Static, IDC_STATIC, "フォント名(&F):", 7, 7, 98, 9},
    {K::Edit, IDC_FONT_FACE, nullptr, 7, 17, 98, 12, WS_GROUP},
    {K::ListBox, IDC_FONT_FACE_LIST, nullptr, 7, 30, 98, 76},
    {K::Static, IDC_STATIC, "スタイル(&Y):", 111, 7, 74, 9},
    {K::Edit, IDC_FONT_STYLE, nullptr, 111, 17, 74, 12, WS_GROUP},
    {K::ListBox, IDC_FONT_STYLE_LIST, nullptr, 111, 30, 74, 76},
    {K::Static, IDC_STATIC, "サイズ(&S):", 191, 7, 40, 9},
    {K::Edit, IDC_FONT_SIZE, nullptr, 191, 17, 40, 12, WS_GROUP},
    {K::ListBox, IDC_FONT_SIZE_LIST, nullptr, 191, 30, 40, 76},
    {K::DefPushButton, IDOK, "OK", 238, 17, 50, 14, WS_GROUP},
    {K::PushButton, IDCANCEL, "ｷｬﾝｾﾙ", 238, 34, 50, 14},
    {K::GroupBox, IDC_STATIC, "文字飾り", 7, 110, 98, 72},
    {K::CheckBox, IDC_FONT_STRIKEOUT, "取り消し線(&K)", 13, 122, 80, 10},
    {K::CheckBox, IDC_FONT_UNDERLINE, "下線(&U)", 13, 136, 80, 10},
    {K::Static, IDC_STATIC, "色(&C):", 13, 151, 30, 9},
    {K::ComboBox, IDC_FONT_COLOR, nullptr, 13, 162, 86, 100, WS_GROUP},
    {K::GroupBox, IDC_STATIC, "サンプル", 111, 110, 177, 72},
    {K::Custom, IDC_FONT_SAMPLE, nullptr, 117, 122, 165, 54, SS_SUNKEN},
};
constexpr DialogTemplate kTemplate{0, "フォント", "ＭＳ Ｐゴシック", 9, 295, 189, kItems};

// Only what the list offers; the edit also takes sizes in between, up to kMaxPoints.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
// The largest size OnOK accepts from an edited field: 1638 points make a height of 1638 * 96 / 72
// = 2184 units.
constexpr int kMaxPoints = 1638;

struct NamedColor {
    const char* name;
    COLORREF color;
};
constexpr NamedColor kColors[] = {
    {"黒", RGB(0, 0, 0)},         {"栗色", RGB(128, 0, 0)},     {"緑", RGB(0, 128, 0)},
    {"オリーブ", RGB(128, 128, 0)}, {"紺", RGB(0, 0, 128)},       {"紫", RGB(128, 0, 128)},
    {"青緑", RGB(0, 128, 128)},   {"灰色", RGB(128, 128, 128)}, {"銀色", RGB(192, 192, 192)},
    {"赤", RGB(255, 0, 0)},       {"黄緑", RGB(0, 255, 0)},     {"黄", RGB(255, 255, 0)},
    {"青", RGB(0, 0, 255)},       {"赤紫", RGB(255, 0, 255)},   {"水色", RGB(0, 255, 255)},
    {"白", RGB(255, 255, 255)},
};

// The four styles every face has: bold and slant are drawn for faces without them.
struct BasicStyle {
    const char* name;
    LONG weight;
    bool italic;
};
constexpr BasicStyle kBasicStyles[] = {
    {"Regular", FW_NORMAL, false},
    {"Bold", FW_BOLD, false},
    {"Italic", FW_NORMAL, true},
    {"Bold Italic", FW_BOLD, true},
};

// A COLORREF keeps red in its lowest byte and a QRgb keeps blue there, so the channels are passed
// one by one.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Names a LOGFONT can carry: CP932 within its buffer.
bool FitsBuffer(const QString& name, std::size_t bytes)
{
    const std::optional<std::string> cp932 = UnicodeToCp932(name);
    // Strictly less, to leave a byte for the terminating zero: with LF_FACESIZE at 32 a name may
    // take 31 bytes, so 15 double-byte characters pass and 16 do not.
    return cp932 && !cp932->empty() && cp932->size() < bytes;
}

// The family that draws a face, and the styles it has of its own.
QString FamilyOf(const QString& face) { return ResolveFontFamily(face, DEFAULT_PITCH); }

}  // namespace

const DialogTemplate& CFontDlg::Template() { return kTemplate; }

QStringList CFontDlg::FaceNames()
{
    QStringList faces;
    for (const QString& family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family) && FitsBuffer(family, LF_FACESIZE))
            faces << family;
    for (const WindowsFace& w : WindowsJapaneseFaces())
        faces << w.face;
    // A Windows face that is also installed has come in from both loops; names spelled exactly
    // alike are cut to one.
    faces.removeDuplicates();
    std::sort(faces.begin(), faces.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return faces;
}

int CFontDlg::PointsForHeight(LONG lfHeight)
{
    // A height of 0 counts as 16 units, which is 12 points. The sign is dropped, so -16 and 16
    // both show as 12. The cap keeps the value within int before MulDiv, and the lower bound of 1
    // keeps a tiny height from showing as 0 points.
    const LONG h = lfHeight == 0 ? 16 : std::labs(lfHeight);
    return std::max(1, MulDiv(int(std::min<LONG>(h, 1 << 20)), 72, 96));
}

// Negative, because a LOGFONT takes a negative height as the character height and a positive one
// as the cell height. MulDiv rounds to the nearest unit: 12 points give -16, 10 points give -13.
LONG CFontDlg::HeightForPoints(int points) { return -MulDiv(points, 96, 72); }

// The lists and the combo are filled before any signal is connected. The first addItem on an empty
// combo already changes its current index, which would otherwise run UpdateSample while the dialog
// is half built.
CFontDlg::CFontDlg(QWidget* parent) : CDialogBase(kTemplate, parent)
{
    auto* combo = static_cast<QComboBox*>(GetDlgItem(IDC_FONT_COLOR));
    for (const NamedColor& c : kColors) {
        QPixmap swatch(24, 12);
        swatch.fill(ToQColor(c.color));
        // With the default one-pixel pen drawRect covers one pixel more than the width and height
        // given, so 23 by 11 outlines the whole 24 by 12 swatch.
        QPainter(&swatch).drawRect(0, 0, 23, 11);
        // The colour travels as a uint in the item's data. OnInitDialog searches with the same
        // type, and OnOK and UpdateSample read it back with toUInt.
        combo->addItem(QIcon(swatch), QString::fromUtf8(c.name), QVariant::fromValue(uint(c.color)));
    }
    QWidget* frame = GetDlgItem(IDC_FONT_SAMPLE);
    m_pSample = new QLabel(frame);
    m_pSample->setAlignment(Qt::AlignCenter);
    m_pSample->setGeometry(frame->rect().adjusted(2, 2, -2, -2));
    m_pSample->setText(QStringLiteral("Aaあぁアァ亜宇"));

    auto* faces = ListOf(IDC_FONT_FACE_LIST);
    faces->addItems(FaceNames());
    auto* sizes = ListOf(IDC_FONT_SIZE_LIST);
    for (int pt : kSizes)
        sizes->addItem(QString::number(pt));

    // A list's choice shows in its edit; typing in an edit finds the entry.
    constexpr std::pair<int, int> kEditsAndLists[] = {
        {IDC_FONT_FACE, IDC_FONT_FACE_LIST}, {IDC_FONT_STYLE, IDC_FONT_STYLE_LIST}, {IDC_FONT_SIZE, IDC_FONT_SIZE_LIST}};
    for (auto [editId, listId] : kEditsAndLists) {
        QLineEdit* edit = EditOf(editId);
        QListWidget* list = ListOf(listId);
        // Runs for a pick by the user and for a highlight moved by code. In the second case
        // m_bFollowing is set, and the edit must keep what was typed. The empty text sent when no
        // row is current never reaches the edit.
        connect(list, &QListWidget::currentTextChanged, this, [this, edit, listId](const QString& text) {
            if (!m_bFollowing && !text.isEmpty())
                edit->setText(text);
            // Needed while typing too, since a moved highlight can mean another face. The flag has
            // to be tested before this call, because FillStyles leaves it false.
            if (listId == IDC_FONT_FACE_LIST)
                FillStyles();
            UpdateSample();
        });
        // textEdited fires for the user's typing only, not for setText, so filling an edit from
        // its list does not come back here.
        connect(edit, &QLineEdit::textEdited, this, [this, listId](const QString& typed) {
            FollowTyping(listId, typed);
            UpdateSample();
        });
    }
    for (int id : {IDC_FONT_STRIKEOUT, IDC_FONT_UNDERLINE})
        OnBnClicked(id, [this] { UpdateSample(); });
    connect(combo, &QComboBox::currentIndexChanged, this, [this] { UpdateSample(); });
}

// The cast is unchecked: the id must belong to an Edit item in kItems, and for ListOf to a ListBox
// item.
QLineEdit* CFontDlg::EditOf(int id) const { return static_cast<QLineEdit*>(GetDlgItem(id)); }
QListWidget* CFontDlg::ListOf(int id) const { return static_cast<QListWidget*>(GetDlgItem(id)); }

void CFontDlg::SetFont(const LOGFONT& lf, COLORREF color, const std::string& styleName)
{
    // Only stores the values. The controls read them in OnInitDialog, so the call has to come
    // before the dialog opens.
    m_lf = lf;
    m_color = color;
    m_style = styleName;
}

BOOL CFontDlg::OnInitDialog()
{
    // OnOK compares the edits with these three texts, and a field that still matches is not
    // written back.
    m_strInitialFace = Cp932ToUnicode(m_lf.FaceName());
    m_strInitialStyle = Cp932ToUnicode(m_style);
    m_strInitialSize = QString::number(PointsForHeight(m_lf.lfHeight));

    EditOf(IDC_FONT_FACE)->setText(m_strInitialFace);
    // The face goes first because FillStyles builds its list from the chosen face; the style can
    // be highlighted only once that list exists.
    FollowTyping(IDC_FONT_FACE_LIST, m_strInitialFace);
    FillStyles();
    EditOf(IDC_FONT_STYLE)->setText(m_strInitialStyle);
    FollowTyping(IDC_FONT_STYLE_LIST, m_strInitialStyle);
    EditOf(IDC_FONT_SIZE)->setText(m_strInitialSize);
    FollowTyping(IDC_FONT_SIZE_LIST, m_strInitialSize);
    CheckDlgButton(IDC_FONT_STRIKEOUT, m_lf.lfStrikeOut ? 1 : 0);
    CheckDlgButton(IDC_FONT_UNDERLINE, m_lf.lfUnderline ? 1 : 0);

    auto* combo = static_cast<QComboBox*>(GetDlgItem(IDC_FONT_COLOR));
    int index = combo->findData(QVariant::fromValue(uint(m_color)));
    if (index < 0) {
        // A colour of its own keeps an entry of its own.
        QPixmap swatch(24, 12);
        swatch.fill(ToQColor(m_color));
        combo->addItem(QIcon(swatch), QStringLiteral("カスタム"), QVariant::fromValue(uint(m_color)));
        // addItem appends, so the new entry is the last one.
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
    UpdateSample();
    EditOf(IDC_FONT_FACE)->setFocus();
    EditOf(IDC_FONT_FACE)->selectAll();
    return FALSE;
}

void CFontDlg::FollowTyping(int listId, const QString& typed)
{
    QListWidget* list = ListOf(listId);
    // Holds off the list's handler while the row changes, so that typing "B" highlights "Bold"
    // without the edit being completed to it.
    m_bFollowing = true;
    int row = -1;
    // An entry that matches in full, ignoring case, wins over a longer one that merely starts with
    // the text. Typing "8" finds 8, while "7" has no full match and highlights 72.
    for (int i = 0; i < list->count() && row < 0; ++i)
        if (list->item(i)->text().compare(typed, Qt::CaseInsensitive) == 0)
            row = i;
    // Every string starts with the empty one, so an empty edit is kept out of this pass; otherwise
    // it would highlight the first entry.
    for (int i = 0; i < list->count() && row < 0 && !typed.isEmpty(); ++i)
        if (list->item(i)->text().startsWith(typed, Qt::CaseInsensitive))
            row = i;
    // Row -1, for no match, clears the highlight.
    list->setCurrentRow(row);
    if (row >= 0)
        list->scrollToItem(list->item(row));
    m_bFollowing = false;
}

QString CFontDlg::Chosen(int editId, int listId, const QString& initial) const
{
    const QString typed = EditOf(editId)->text().trimmed();
    const QListWidget* list = ListOf(listId);
    const QListWidgetItem* highlighted = list->currentItem();
    // The highlight counts only when it completes the typing: "Bold I" with "Bold Italic"
    // highlighted gives "Bold Italic". MatchFixedString ignores case, so "bold" comes back as
    // typed, and OnOK turns it into the list's spelling.
    if (typed == initial || !list->findItems(typed, Qt::MatchFixedString).isEmpty() || typed.isEmpty() ||
        !highlighted || !highlighted->text().startsWith(typed, Qt::CaseInsensitive))
        return typed;
    return highlighted->text();
}

void CFontDlg::FillStyles()
{
    QListWidget* list = ListOf(IDC_FONT_STYLE_LIST);
    // The style text outlives the rebuild. If the new face has no such style, nothing is
    // highlighted but the edit keeps the text.
    const QString keep = EditOf(IDC_FONT_STYLE)->text();
    m_bFollowing = true;
    list->clear();
    QStringList names;
    for (const BasicStyle& s : kBasicStyles)
        names << QString::fromLatin1(s.name);
    const QString family = FamilyOf(ChosenFace());
    // The face's own styles follow the basic four, without repeating one already there and without
    // names of more than 63 bytes in CP932.
    for (const QString& style : QFontDatabase::styles(family))
        if (!names.contains(style) && FitsBuffer(style, 64))
            names << style;
    list->addItems(names);
    m_bFollowing = false;
    FollowTyping(IDC_FONT_STYLE_LIST, keep);
}

void CFontDlg::UpdateSample()
{
    if (!m_pSample)
        return;
    QFont font(FamilyOf(ChosenFace()));
    bool ok = false;
    // Text that is not a whole number leaves ok false, and the sample falls back to 16 pixels.
    const int points = EditOf(IDC_FONT_SIZE)->text().trimmed().toInt(&ok);
    // Large sizes show at what the box holds.
    font.setPixelSize(std::clamp(ok ? int(-HeightForPoints(points)) : 16, 1, m_pSample->height() - 4));
    // The sample takes bold and slant from the words in the style name. A style still as it came
    // may hold neither word, so for that one the LOGFONT's weight and slant count as well.
    const QString style = ChosenStyle();
    font.setBold(style.contains(QLatin1String("Bold"), Qt::CaseInsensitive) ||
                 (style == m_strInitialStyle && m_lf.lfWeight >= 600));
    font.setItalic(style.contains(QLatin1String("Italic"), Qt::CaseInsensitive) ||
                   (style == m_strInitialStyle && m_lf.lfItalic));
    font.setUnderline(IsDlgButtonChecked(IDC_FONT_UNDERLINE));
    font.setStrikeOut(IsDlgButtonChecked(IDC_FONT_STRIKEOUT));
    m_pSample->setFont(font);
    const auto* combo = static_cast<const QComboBox*>(GetDlgItem(IDC_FONT_COLOR));
    QPalette palette = m_pSample->palette();
    palette.setColor(QPalette::WindowText, ToQColor(COLORREF(combo->currentData().toUInt())));
    m_pSample->setPalette(palette);
}

void CFontDlg::OnOK()
{
    // All three fields are checked before any member changes, so a refused entry leaves the dialog
    // open with its stored values intact.
    const QString face = ChosenFace();
    const QStringList faces = FaceNames();
    // The face the dialog opened with passes even when it is not in the list, so a text in a font
    // not installed here can still be given another size or colour.
    if (face != m_strInitialFace && !faces.contains(face, Qt::CaseInsensitive)) {
        AfxMessageBox(QStringLiteral("「%1」というフォントはありません。\n一覧から選んで下さい。").arg(face),
                      MB_OK | MB_ICONEXCLAMATION);
        EditOf(IDC_FONT_FACE)->setFocus();
        return;
    }
    const QString style = ChosenStyle();
    const QListWidget* styles = ListOf(IDC_FONT_STYLE_LIST);
    const QList<QListWidgetItem*> found = styles->findItems(style, Qt::MatchFixedString);
    if (style != m_strInitialStyle && found.isEmpty()) {
        AfxMessageBox(QStringLiteral("このスタイルはありません。\n一覧から選んで下さい。"), MB_OK | MB_ICONEXCLAMATION);
        EditOf(IDC_FONT_STYLE)->setFocus();
        return;
    }
    const QString sizeText = EditOf(IDC_FONT_SIZE)->text().trimmed();
    bool ok = false;
    const int points = sizeText.toInt(&ok);
    // An untouched size is not checked against the range, since its height is not written back
    // either.
    if (sizeText != m_strInitialSize && (!ok || points < 1 || points > kMaxPoints)) {
        AfxMessageBox(QStringLiteral("サイズは 1 から %1 までの数値で指定して下さい。").arg(kMaxPoints),
                      MB_OK | MB_ICONEXCLAMATION);
        EditOf(IDC_FONT_SIZE)->setFocus();
        return;
    }

    // What the user left alone stays as it came, down to the byte.
    if (face != m_strInitialFace) {
        // Takes over the list's spelling, so that a face typed in another case is stored under the
        // listed name.
        QString canonical = face;
        for (const QString& f : faces)
            if (f.compare(face, Qt::CaseInsensitive) == 0)
                canonical = f;
        m_lf.SetFaceName(*UnicodeToCp932(canonical));
        BYTE pitch = QFontDatabase::isFixedPitch(FamilyOf(canonical)) ? FIXED_PITCH : VARIABLE_PITCH;
        BYTE pitchAndFamily = BYTE(FF_DONTCARE | pitch);
        // For a listed Windows face the table's own pitch and family replace the value worked out
        // from the font that draws it.
        for (const WindowsFace& w : WindowsJapaneseFaces())
            if (w.face == canonical)
                pitchAndFamily = w.pitchAndFamily;
        m_lf.lfPitchAndFamily = pitchAndFamily;
    }
    if (style != m_strInitialStyle) {
        // found has an entry here: an edited style without a match has already returned above.
        const QString name = found.front()->text();
        m_style = *UnicodeToCp932(name);
        bool basic = false;
        for (const BasicStyle& s : kBasicStyles) {
            if (name == QLatin1String(s.name)) {
                m_lf.lfWeight = s.weight;
                m_lf.lfItalic = s.italic ? 1 : 0;
                basic = true;
            }
        }
        // A style outside the basic four gets its weight and slant from the font database, asked
        // about the family that draws the face.
        if (!basic) {
            const QString family = FamilyOf(face);
            m_lf.lfWeight = QFontDatabase::weight(family, name);
            m_lf.lfItalic = QFontDatabase::italic(family, name) ? 1 : 0;
        }
    }
    // Converting there and back can shift a height: -14 shows as 11 points, and 11 points give
    // -15. Writing only an edited size keeps the -14.
    if (sizeText != m_strInitialSize)
        m_lf.lfHeight = HeightForPoints(points);
    m_lf.lfUnderline = IsDlgButtonChecked(IDC_FONT_UNDERLINE) ? 1 : 0;
    m_lf.lfStrikeOut = IsDlgButtonChecked(IDC_FONT_STRIKEOUT) ? 1 : 0;
    m_color = COLORREF(static_cast<QComboBox*>(GetDlgItem(IDC_FONT_COLOR))->currentData().toUInt());
    // Comes last, when the members already hold what the getters return.
    EndDialog(IDOK);
}
