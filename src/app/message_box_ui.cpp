/*
 * Installs a handler that turns message-box requests made with Windows-style type flags into modal
 * Qt dialogs. Each request's flags select an icon and a button row, and the clicked button is
 * mapped back to its ID code for the caller.
 */
#include "app/message_box_ui.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

#include "platform/message_box.h"

namespace {

QMessageBox::Icon IconFor(unsigned type)
{
    // The icon sits in bits 4 to 7, apart from the button set in the low four bits.
    switch (type & 0xF0) {
    case MB_ICONSTOP: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

int Show(QWidget* owner, const QString& text, unsigned type)
{
    QMessageBox box(IconFor(type), QStringLiteral("きべろん"), text, QMessageBox::NoButton, owner);
    struct Button {
        const char* text;
        int result;
    };
    std::vector<Button> buttons;
    switch (type & 0x0F) {
    case MB_OKCANCEL: buttons = {{"OK", IDOK}, {"キャンセル", IDCANCEL}}; break;
    case MB_YESNOCANCEL: buttons = {{"はい(&Y)", IDYES}, {"いいえ(&N)", IDNO}, {"キャンセル", IDCANCEL}}; break;
    case MB_YESNO: buttons = {{"はい(&Y)", IDYES}, {"いいえ(&N)", IDNO}}; break;
    default: buttons = {{"OK", IDOK}}; break;
    }
    // Keeps the row's order: the first button becomes the default and the last answers Escape, so
    // a yes/no box yields IDNO.
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (const Button& b : buttons) {
        QMessageBox::ButtonRole role = b.result == IDCANCEL ? QMessageBox::RejectRole
                                       : b.result == IDNO   ? QMessageBox::NoRole
                                                            : QMessageBox::AcceptRole;
        made.emplace_back(box.addButton(QString::fromUtf8(b.text), role), b.result);
    }
    box.setDefaultButton(static_cast<QPushButton*>(made.front().first));
    box.setEscapeButton(made.back().first);
    box.exec();
    // With custom buttons exec() returns no usable ID, so the clicked pointer is matched instead.
    for (auto& [button, result] : made)
        if (box.clickedButton() == button)
            return result;
    // Closed from its caption: what Escape would give.
    return made.back().second == IDCANCEL || buttons.size() == 1 ? made.back().second : IDNO;
}

}  // namespace

void InstallMessageBoxDialogs(QMainWindow* const* owner)
{
    // The owner is read through the outer pointer at each call, so that variable must outlive the
    // handler.
    SetMessageBoxHandler([owner](const QString& text, unsigned type) { return Show(owner ? *owner : nullptr, text, type); });
}
