#pragma once
// Answers the modal dialogs that the code under test opens: each step gets
// the next dialog to open, once it shows. A dialog that a step leaves open is
// cancelled and counted, so a test fails instead of hanging.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <deque>
#include <functional>

#include "media/bmp_list_dlg.h"
#include "media/bmp_list_layout.h"
#include "media/bmp_list_pane.h"
#include "dialogs/dialog_base.h"

class DialogDriver {
public:
    using Step = std::function<void(CDialogBase&)>;
    explicit DialogDriver(std::deque<Step> steps) : m_steps(std::move(steps))
    {
        m_previous = CDialogBase::SetShowHook([this](CDialogBase& dialog) {
            ++opened;
            if (m_steps.empty()) {
                ADD_FAILURE() << "a dialog opened that no step answers: " << dialog.objectName().toStdString();
            } else {
                // Input reaches a window the user can see: after it is shown
                // and painted.
                EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
                Step step = std::move(m_steps.front());
                m_steps.pop_front();
                step(dialog);
            }
            if (dialog.isVisible()) {
                ++leftOpen;
                dialog.reject();
            }
        });
    }
    ~DialogDriver()
    {
        CDialogBase::SetShowHook(std::move(m_previous));
        EXPECT_EQ(leftOpen, 0) << "dialogs left open by their steps";
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " dialogs expected but not opened";
    }

    int opened = 0;
    int leftOpen = 0;

private:
    std::deque<Step> m_steps;
    CDialogBase::ShowHook m_previous;
};

// Where entry i of the browser is drawn at the browser's scroll position.
inline QPoint CellPoint(const CBmpListDlg& browser, int i)
{
    using namespace bmplist;
    const int p = browser.ScrollPos();
    const int row = i / kColumns - p / kRowPitch;
    return {kFirstLeft + (i % kColumns) * kColumnPitch + kCellWidth / 2,
            kFirstTop + row * kRowPitch + kCellHeight / 2 - p % kRowPitch};
}

inline bool WaitLoaded(CBmpListDlg& browser)
{
    return QTest::qWaitFor([&] { return !browser.IsLoading(); }, 60000);
}

// Mouse input lands after a paint, as it does for the user, so the cells the
// list hit-tests are the ones on screen.
inline void ClickAt(CBmpListDlg& browser, QPoint at)
{
    browser.Client()->repaint();
    QTest::mouseClick(browser.Client(), Qt::LeftButton, {}, at);
}

// A double-click sent as the window system sends it, so that no click of an
// earlier test can make its first press the second half of a double-click.
inline void SendDoubleClick(QWidget* widget, QPoint at)
{
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &e);
    }
}

inline void DoubleClickAt(CBmpListDlg& browser, QPoint at)
{
    browser.Client()->repaint();
    SendDoubleClick(browser.Client(), at);
}

inline void Key(CBmpListDlg& browser, int key) { QTest::keyClick(browser.Client(), Qt::Key(key)); }
