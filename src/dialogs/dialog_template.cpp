#include "dialogs/dialog_template.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dialogs/spin_button_ctrl.h"
#include "platform/cp932.h"
#include "platform/font_face.h"
#include "platform/logfont.h"
#include "platform/message_box.h"

namespace {

constexpr char kBaseUnitSample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

QString Utf8(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

// A group box as Windows draws it: the frame's top line runs through the middle
// of the title, so controls placed just below the title stay clear of the line.
// Its mnemonic moves the focus to the control after it; Qt's would look for a
// child, and it has none.
class GroupBoxItem : public QGroupBox {
public:
    using QGroupBox::QGroupBox;
    QWidget* m_pBuddy = nullptr;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Shortcut) {
            if (m_pBuddy)
                m_pBuddy->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
        return QGroupBox::event(e);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QFontMetrics fm = fontMetrics();
        // The style's own group frame keeps a title's height clear above it.
        const QRect frame = rect().adjusted(0, fm.height() / 2, -1, -1);
        p.setPen(palette().color(QPalette::Window).darker(140));
        p.drawRect(frame);
        const QString text = title();
        if (text.isEmpty())
            return;
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic | Qt::TextSingleLine;
        const int pad = 2;
        QRect textRect = fm.boundingRect(QRect(fm.averageCharWidth() + pad, 0, width(), fm.height()), flags, text);
        p.fillRect(textRect.adjusted(-pad, 0, pad, 0) & rect(), palette().window());
        style()->drawItemText(&p, textRect, flags, palette(), isEnabled(), text, QPalette::WindowText);
    }
};

bool TakesFocus(DlgItemKind kind)
{
    switch (kind) {
    case DlgItemKind::Static:
    case DlgItemKind::GroupBox:
    case DlgItemKind::UpDown:
    case DlgItemKind::Custom:
        return false;
    default:
        return true;
    }
}

bool HasMnemonic(const QString& text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            if (text[i + 1] != QLatin1Char('&'))
                return true;
            ++i;
        }
    }
    return false;
}

void ApplyFrame(QFrame* frame, unsigned style)
{
    if (style & SS_SUNKEN)
        frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    else if (style & (SS_BLACKFRAME | SS_GRAYFRAME))
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
}

QWidget* MakeStatic(const DialogItem& item, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    Qt::Alignment h = (item.style & SS_CENTER) ? Qt::AlignHCenter
                      : (item.style & SS_RIGHT) ? Qt::AlignRight
                                                : Qt::AlignLeft;
    label->setAlignment(h | Qt::AlignTop);
    label->setText(text);  // the mnemonic is stripped later when nothing follows
    ApplyFrame(label, item.style);
    return label;
}

// Pasting or dropping text that would make it longer than kMaxEditTextLength
// adds nothing, with a beep, as a full edit control does.
class BoundedPlainTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    void insertFromMimeData(const QMimeData* source) override
    {
        const qsizetype replaced = textCursor().selectedText().size();
        const qsizetype added = source->hasText() ? source->text().size() : 0;
        if (document()->characterCount() - 1 - replaced + added > kMaxEditTextLength) {
            QApplication::beep();
            return;
        }
        QPlainTextEdit::insertFromMimeData(source);
    }
};

QWidget* MakeEdit(const DialogItem& item, const QString& text, QWidget* parent)
{
    if (!(item.style & ES_MULTILINE)) {
        auto* edit = new QLineEdit(text, parent);
        return edit;
    }
    auto* edit = new BoundedPlainTextEdit(text, parent);
    edit->setLineWrapMode((item.style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    edit->setVerticalScrollBarPolicy((item.style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy((item.style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    return edit;
}

QWidget* MakeWidget(const DialogItem& item, QDialog* dialog)
{
    const QString text = Utf8(item.text);
    switch (item.kind) {
    case DlgItemKind::DefPushButton:
    case DlgItemKind::PushButton: {
        auto* b = new QPushButton(text, dialog);
        // A focused push button takes Enter, the default one otherwise.
        b->setAutoDefault(true);
        b->setDefault(item.kind == DlgItemKind::DefPushButton);
        if (item.id == IDOK)
            QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::accept);
        else if (item.id == IDCANCEL)
            QObject::connect(b, &QPushButton::clicked, dialog, &QDialog::reject);
        return b;
    }
    case DlgItemKind::GroupBox:
        return new GroupBoxItem(text, dialog);
    case DlgItemKind::AutoRadioButton:
        return new QRadioButton(text, dialog);
    case DlgItemKind::CheckBox:
        return new QCheckBox(text, dialog);
    case DlgItemKind::Static:
        return MakeStatic(item, text, dialog);
    case DlgItemKind::Edit:
        return MakeEdit(item, text, dialog);
    case DlgItemKind::ListBox: {
        auto* list = new QListWidget(dialog);
        list->setSortingEnabled(item.style & LBS_SORT);
        return list;
    }
    case DlgItemKind::ComboBox: {
        auto* combo = new QComboBox(dialog);
        combo->setEditable(item.style & CBS_DROPDOWN);
        return combo;
    }
    case DlgItemKind::UpDown: {
        auto* spin = new CSpinButtonCtrl(dialog);
        spin->SetBuddyInt(item.style & UDS_SETBUDDYINT);
        return spin;
    }
    case DlgItemKind::Custom: {
        auto* frame = new QFrame(dialog);
        ApplyFrame(frame, item.style);
        return frame;
    }
    }
    return new QWidget(dialog);
}

}  // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t p = std::int64_t(a) * b;
    const std::int64_t d = std::llabs(c);
    const std::int64_t q = (std::llabs(p) * 2 + d) / (d * 2);
    return int((p < 0) != (c < 0) ? -q : q);
}

DialogBaseUnits DialogBaseUnits::ForFont(const QString& face, int pixelSize)
{
    // As Windows: the horizontal unit is the average width of the 52 letters
    // "A..Za..z", rounded to the nearest pixel ((extent / 26 + 1) / 2), the
    // vertical one the font's cell height. The extent is the sum of the letters'
    // integer advances, as GDI measures it and the platform font gives them.
    LOGFONT lf;
    lf.lfHeight = -pixelSize;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.SetFaceName(UnicodeToCp932Lossy(face));
    std::shared_ptr<FontFace> font = FontFace::Get(lf);
    if (!font)
        return {std::max(1, pixelSize / 2), std::max(1, pixelSize)};
    int extent = 0;
    for (const char* p = kBaseUnitSample; *p; ++p)
        extent += font->Glyph(static_cast<unsigned char>(*p)).advance;
    return {std::max(1, (extent / 26 + 1) / 2), std::max<int>(1, font->Metrics().tmHeight)};
}

QRect DialogBaseUnits::ToPixels(int x, int y, int width, int height) const
{
    return QRect(MulDiv(x, cx, 4), MulDiv(y, cy, 8), MulDiv(width, cx, 4), MulDiv(height, cy, 8));
}

int DialogFontPixelSize(int pointSize, double dpi) { return MulDiv(pointSize, int(dpi + 0.5), 72); }

QFont DialogFont(const DialogTemplate& t, double dpi)
{
    QFont font(ResolveFontFamily(Utf8(t.fontFace), DEFAULT_PITCH));
    font.setPixelSize(DialogFontPixelSize(t.pointSize, dpi));
    return font;
}

QString StripMnemonic(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        else if (text[i] == QLatin1Char('&'))
            continue;
        out += text[i];
    }
    return out;
}

void BuildDialog(const DialogTemplate& t, QDialog* dialog)
{
    const double dpi = dialog->logicalDpiY();
    const QFont font = DialogFont(t, dpi);
    const DialogBaseUnits units = DialogBaseUnits::ForFont(Utf8(t.fontFace), font.pixelSize());
    dialog->setObjectName(QString::number(t.id));
    dialog->setWindowTitle(Utf8(t.caption));
    dialog->setFont(font);
    // A caption with a close box, and nothing to resize, minimize or maximize.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    dialog->setFixedSize(units.ToPixels(0, 0, t.cx, t.cy).size());

    std::vector<QWidget*> widgets;
    widgets.reserve(t.items.size());
    QButtonGroup* group = nullptr;
    for (const DialogItem& item : t.items) {
        QWidget* w = MakeWidget(item, dialog);
        if (item.id != IDC_STATIC)
            w->setObjectName(QString::number(item.id));
        QRect r = units.ToPixels(item);
        // The height of a combo box is that of its dropped-down list; the field
        // keeps the height the style gives it.
        if (item.kind == DlgItemKind::ComboBox)
            r.setHeight(w->sizeHint().height());
        w->setGeometry(r);
        w->setEnabled(!(item.style & WS_DISABLED));
        if (item.style & WS_GROUP)
            group = nullptr;
        if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            if (!group) {
                group = new QButtonGroup(dialog);
                group->setExclusive(true);
            }
            group->addButton(radio);
        }
        if (item.kind == DlgItemKind::UpDown && (item.style & UDS_AUTOBUDDY) && !widgets.empty())
            static_cast<CSpinButtonCtrl*>(w)->SetBuddy(qobject_cast<QLineEdit*>(widgets.back()));
        widgets.push_back(w);
    }

    // A mnemonic of a label or group box moves the focus to the next control
    // that takes it; with no such control there is nothing to underline.
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const DialogItem& item = t.items[i];
        if (item.kind != DlgItemKind::Static && item.kind != DlgItemKind::GroupBox)
            continue;
        QWidget* next = nullptr;
        for (std::size_t j = i + 1; j < widgets.size() && !next; ++j)
            if (TakesFocus(t.items[j].kind))
                next = widgets[j];
        if (item.kind == DlgItemKind::GroupBox) {
            static_cast<GroupBoxItem*>(widgets[i])->m_pBuddy = next;
            continue;
        }
        auto* label = static_cast<QLabel*>(widgets[i]);
        if (next && HasMnemonic(label->text()))
            label->setBuddy(next);
        else
            label->setText(StripMnemonic(label->text()));
        // Windows wraps a static's text; where only one line fits, wrapping
        // would hide what does not fit instead of cutting it.
        label->setWordWrap(label->height() >= 2 * label->fontMetrics().height());
    }
    // Group boxes are drawn behind the controls they frame, whatever the order.
    for (std::size_t i = 0; i < widgets.size(); ++i)
        if (t.items[i].kind == DlgItemKind::GroupBox)
            widgets[i]->lower();
    for (std::size_t i = 0; i < widgets.size(); ++i)
        if (t.items[i].style & WS_HIDDEN)
            widgets[i]->hide();
}

QWidget* GetDlgItem(const QWidget* dialog, int id)
{
    if (!dialog || id == IDC_STATIC)
        return nullptr;
    return dialog->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}
