/*
 * Shows one start-up picture at a time, tracked by c_pSplashWnd. ShowSplash creates the window,
 * makes it an event filter on the whole application, starts its timer and paints it; a key or
 * button press and the timer both end in HideSplash. EnableSplash must have been called first, and
 * the QApplication must exist.
 */
#include "app/splash_wnd.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimerEvent>

#include "app/frame_pictures.h"
#include "app/start_sound.h"

bool CSplashWnd::c_bShowSplashWnd = false;
CSplashWnd* CSplashWnd::c_pSplashWnd = nullptr;

namespace {
int g_displayTimeMs = 3000;
}

void CSplashWnd::EnableSplash(bool enable) { c_bShowSplashWnd = enable; }

bool CSplashWnd::IsEnabled() { return c_bShowSplashWnd; }

void CSplashWnd::SetDisplayTimeForTests(int ms) { g_displayTimeMs = ms; }

CSplashWnd::CSplashWnd(QWidget* parent, const QImage& picture)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_bitmap(picture)
{
    // paintEvent covers the whole window, which has exactly the picture's size, so Qt need not
    // fill the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::ArrowCursor);
    setFixedSize(m_bitmap.size());
}

CSplashWnd::~CSplashWnd()
{
    // Covers deletion without HideSplash, as when the parent is destroyed. After HideSplash the
    // pointer may already name a newer splash, which must stay.
    if (c_pSplashWnd == this)
        c_pSplashWnd = nullptr;
}

void CSplashWnd::ShowSplash(QWidget* parent)
{
    if (!c_bShowSplashWnd || c_pSplashWnd)
        return;
    const QImage picture = FrameSplashPicture();
    if (picture.isNull())
        return;
    c_pSplashWnd = new CSplashWnd(parent, picture);
    CSplashWnd* wnd = c_pSplashWnd;

    // Over the frame when it is already on the screen, else in the screen's middle.
    QRect area;
    if (parent && parent->isVisible())
        area = parent->frameGeometry();
    else if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    // A 400x300 picture over an area of 1000x800 at the origin lands at (300, 250).
    QRect r(QPoint(0, 0), picture.size());
    r.moveCenter(area.center());
    wnd->move(r.topLeft());

    qApp->installEventFilter(wnd);
    wnd->m_timer.start(g_displayTimeMs, wnd);
    wnd->show();
    PlayStartSound();
    // Paints at once; an ordinary update would wait for the event loop, which start-up may not
    // have reached.
    wnd->repaint();
}

bool CSplashWnd::FilterSplashMessage(QEvent* event)
{
    if (!c_pSplashWnd)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    // A key bound to a shortcut never arrives as KeyPress; this comes first.
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        HideSplash();
        return true;
    default:
        return false;
    }
}

bool CSplashWnd::eventFilter(QObject* watched, QEvent* event)
{
    // The result is dropped on purpose: the press that closes the splash still reaches its target.
    FilterSplashMessage(event);
    return QWidget::eventFilter(watched, event);
}

void CSplashWnd::HideSplash()
{
    CSplashWnd* wnd = c_pSplashWnd;
    if (!wnd)
        return;
    // Cleared before anything else, so a repeated call returns early and a new splash can be shown
    // before this one is deleted.
    c_pSplashWnd = nullptr;
    qApp->removeEventFilter(wnd);
    wnd->m_timer.stop();
    QWidget* owner = wnd->parentWidget();
    wnd->hide();
    // Deleted later: this may run inside the event filter of the window itself.
    wnd->deleteLater();
    if (owner)
        owner->update();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, m_bitmap);
}

void CSplashWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer.timerId())
        HideSplash();
    else
        QWidget::timerEvent(event);
}
