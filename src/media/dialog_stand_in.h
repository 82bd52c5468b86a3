/*
 * Builds a dialog's child widgets from a constant table and runs the dialog modally. BuildDialog
 * names each widget after its decimal id, and GetDlgItem finds it again by that name, which the
 * id-based helpers of CDialogBase rely on. The constructor builds the controls, DoModal calls
 * OnInitDialog and then enters the event loop, and EndDialog leaves it with a result. Qt's accept
 * and reject are routed to OnOK and OnCancel, so derived classes override those.
 */
#pragma once
// Stand-in for the program's dialog template builder until it is shared: the
// few kinds of controls the choosers use, made from tables in dialog units of
// the template's font, and a modal base class addressing controls by id.
// Same names and shapes as the shared builder, so switching is an include.

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <span>

#include "platform/font_face.h"
#include "platform/message_box.h"
#include "platform/win_types.h"

enum class DlgItemKind { DefPushButton, PushButton, GroupBox, AutoRadioButton, Static, Edit, ListBox, Custom };

// Controls with this id get no object name and cannot be looked up, so a table may use it many
// times.
constexpr int IDC_STATIC = -1;
// Starts a new group at the item that carries it; here that matters only for which radio buttons
// exclude each other.
constexpr unsigned WS_GROUP = 1u << 0;

struct DialogItem {
    DlgItemKind kind;
    int id;
    const char* text;  // UTF-8; "&" marks the mnemonic
    int x, y, cx, cy;  // dialog units
    unsigned style = 0;
};

// The span does not own its items: the table must still exist when BuildDialog reads it.
struct DialogTemplate {
    int id;
    const char* caption;
    const char* fontFace;
    int pointSize;
    int cx, cy;
    std::span<const DialogItem> items;
};

inline QWidget* GetDlgItem(const QWidget* dialog, int id)
{
    if (!dialog || id == IDC_STATIC)
        return nullptr;
    // Only direct children are searched, so widgets nested inside a control cannot be taken for
    // one with the same id.
    return dialog->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

inline void BuildDialog(const DialogTemplate& t, QDialog* dialog)
{
    QFont font(ResolveFontFamily(QString::fromUtf8(t.fontFace), 0));
    // Points to pixels, where adding 36 rounds to nearest: 8 points at 96 dpi is (768 + 36) / 72 =
    // 11, while plain division would give 10.
    font.setPixelSize((t.pointSize * int(dialog->logicalDpiY() + 0.5) + 36) / 72);
    const QFontMetrics metrics(font);
    // Four horizontal and eight vertical dialog units, as the window system
    // measures a dialog font.
    const int baseX = std::max(1, (metrics.horizontalAdvance(QStringLiteral(
                                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 + 1) / 2);
    const int baseY = std::max(1, metrics.height());
    auto px = [&](int x, int y, int w, int h) {
        // Adding half the divisor rounds to nearest. With baseX 6 and baseY 12, x = 5 becomes 32 /
        // 4 = 8 and y = 13 becomes 160 / 8 = 20.
        return QRect((x * baseX + 2) / 4, (y * baseY + 4) / 8, (w * baseX + 2) / 4, (h * baseY + 4) / 8);
    };
    dialog->setObjectName(QString::number(t.id));
    dialog->setWindowTitle(QString::fromUtf8(t.caption));
    dialog->setFont(font);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint);
    dialog->setFixedSize(px(0, 0, t.cx, t.cy).size());
    QButtonGroup* group = nullptr;
    for (const DialogItem& item : t.items) {
        const QString text = QString::fromUtf8(item.text ? item.text : "");
        QWidget* w = nullptr;
        switch (item.kind) {
        case DlgItemKind::DefPushButton:
        case DlgItemKind::PushButton: {
            auto* b = new QPushButton(text, dialog);
            b->setDefault(item.kind == DlgItemKind::DefPushButton);
            b->setAutoDefault(true);
            const int id = item.id;
            // Only IDOK and IDCANCEL end the dialog by themselves. A button with another id does
            // nothing until the dialog connects a handler through OnBnClicked.
            QObject::connect(b, &QPushButton::clicked, dialog, [dialog, id] {
                if (id == IDOK)
                    dialog->accept();
                else if (id == IDCANCEL)
                    dialog->reject();
            });
            w = b;
            break;
        }
        case DlgItemKind::GroupBox: w = new QGroupBox(QString(text).remove(QLatin1Char('&')), dialog); break;
        case DlgItemKind::AutoRadioButton: {
            auto* r = new QRadioButton(text, dialog);
            // Radio buttons join the group before them unless they carry WS_GROUP; the first one
            // opens a group in either case.
            if (!group || (item.style & WS_GROUP)) {
                group = new QButtonGroup(dialog);
                group->setExclusive(true);
            }
            group->addButton(r);
            w = r;
            break;
        }
        case DlgItemKind::Static: w = new QLabel(text, dialog); break;
        case DlgItemKind::Edit: w = new QLineEdit(text, dialog); break;
        case DlgItemKind::ListBox: w = new QListWidget(dialog); break;
        case DlgItemKind::Custom: w = new QFrame(dialog); break;
        }
        // Another kind of control with WS_GROUP closes the running radio group, so the next radio
        // button opens a new one even without the flag.
        if (item.kind != DlgItemKind::AutoRadioButton && (item.style & WS_GROUP))
            group = nullptr;
        if (item.id != IDC_STATIC)
            w->setObjectName(QString::number(item.id));
        w->setGeometry(px(item.x, item.y, item.cx, item.cy));
    }
}

class CDialogBase : public QDialog {
public:
    // The controls exist once this returns, so a derived class can look them up in its own member
    // initialisers.
    explicit CDialogBase(const DialogTemplate& t, QWidget* parent = nullptr) : QDialog(parent)
    {
        BuildDialog(t, this);
    }

    int DoModal()
    {
        m_bEnded = false;
        setResult(IDCANCEL);
        OnInitDialog();
        // OnInitDialog may already have called EndDialog. Without this test exec would show the
        // dialog again and wait for a second answer.
        if (m_bEnded)
            return result();
        // The zero timer fires only once exec runs its event loop, when the dialog is on screen.
        // The hook is tested again then because it may have been removed meanwhile.
        if (Hook())
            QTimer::singleShot(0, this, [this] {
                if (Hook() && isVisible())
                    Hook()(*this);
            });
        return exec();
    }
    void EndDialog(int result)
    {
        m_bEnded = true;
        done(result);
    }

    QWidget* GetDlgItem(int id) const { return ::GetDlgItem(this, id); }
    // Unchecks the other buttons from first to last, then checks the given one. Ids in the range
    // that are missing or are no buttons are skipped.
    void CheckRadioButton(int first, int last, int check)
    {
        for (int id = first; id <= last; ++id) {
            auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id));
            if (!b || id == check)
                continue;
            QButtonGroup* g = b->group();
            const bool exclusive = g && g->exclusive();
            // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
            // for the change and put back afterwards.
            if (exclusive)
                g->setExclusive(false);
            b->setChecked(false);
            if (exclusive)
                g->setExclusive(true);
        }
        if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(check)))
            b->setChecked(true);
    }
    UINT IsDlgButtonChecked(int id) const
    {
        auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id));
        return b && b->isChecked() ? 1 : 0;
    }
    // Works on line edits only; for another control or an unknown id the call has no effect.
    void SetDlgItemText(int id, const QString& text)
    {
        if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id)))
            edit->setText(text);
    }
    QString GetDlgItemText(int id) const
    {
        auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id));
        return edit ? edit->text() : QString();
    }

    using ShowHook = std::function<void(CDialogBase& dialog)>;
    // The hook is shared by all dialogs of this class. The previous one is returned so that the
    // caller can put it back.
    static ShowHook SetShowHook(ShowHook hook)
    {
        ShowHook previous = std::move(Hook());
        Hook() = std::move(hook);
        return previous;
    }

    // Escape and the close button reach OnCancel through reject. An override of OnOK or OnCancel
    // that does not call EndDialog keeps the dialog open; calling accept or reject from it would
    // recurse.
    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }

    // The handler is added to the click connection BuildDialog made and does not replace it, so on
    // an IDOK or IDCANCEL button both run.
    void OnBnClicked(int id, std::function<void()> handler)
    {
        if (auto* b = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
            connect(b, &QAbstractButton::clicked, this, [handler = std::move(handler)] { handler(); });
    }

private:
    static ShowHook& Hook()
    {
        static ShowHook hook;
        return hook;
    }
    bool m_bEnded = false;
};
