#pragma once
// What a user does in the settings dialogs, for the scripts of DialogAnswer,
// and answering the standard dialogs they open.

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <memory>
#include <optional>

#include "dialogs/dialog_base.h"
#include "dialogs/spin_button_ctrl.h"

inline void Click(CDialogBase& d, int id)
{
    QTest::mouseClick(d.GetDlgItem(id), Qt::LeftButton);
}

// Replaces an edit's text by typing.
inline void Type(CDialogBase& d, int id, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(d.GetDlgItem(id));
    ASSERT_TRUE(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Key events carry Latin-1 letters only; the rest comes as an input method would give it.
    bool latin1 = true;
    for (QChar c : text)
        latin1 = latin1 && c.unicode() < 0x80;
    if (latin1)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

inline QString Text(CDialogBase& d, int id)
{
    return d.GetDlgItemText(id);
}

inline void ClickRow(CDialogBase& d, int listId, int row)
{
    auto* list = qobject_cast<QListWidget*>(d.GetDlgItem(listId));
    ASSERT_TRUE(list && list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

// Clicks an arrow of an up-down control count times.
inline void Arrow(CDialogBase& d, int spinId, bool up, int count = 1)
{
    auto* spin = qobject_cast<CSpinButtonCtrl*>(d.GetDlgItem(spinId));
    ASSERT_TRUE(spin);
    for (int i = 0; i < count; ++i)
        QTest::mouseClick(up ? spin->UpButton() : spin->DownButton(), Qt::LeftButton);
}

// Runs act on the next modal dialog of type Dlg that opens while a click of
// this thread waits for it. Gives up after a while, so a dialog that never
// opens fails the test instead of hanging it.
template <class Dlg>
void WhenOpens(std::function<void(Dlg&)> act)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        auto* dlg = qobject_cast<Dlg*>(QApplication::activeModalWidget());
        if (dlg && dlg->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(*dlg);
            if (dlg->isVisible()) {
                ADD_FAILURE() << "the standard dialog was left open";
                dlg->reject();
            }
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no standard dialog opened";
        }
    });
    timer->start();
}

// Picks a colour in the colour dialog that button id opens, or cancels it.
inline void ChooseColor(CDialogBase& d, int id, std::optional<QColor> pick)
{
    WhenOpens<QColorDialog>([pick](QColorDialog& cd) {
        if (pick) {
            cd.setCurrentColor(*pick);
            cd.accept();
        } else {
            cd.reject();
        }
    });
    Click(d, id);
}

// The colour in the middle of a control.
inline QRgb CenterPixel(QWidget* w)
{
    const QImage image = w->grab().toImage();
    return image.pixel(image.width() / 2, image.height() / 2) & 0xFFFFFF;
}
