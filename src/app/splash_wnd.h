#pragma once
// The start-up picture: a borderless window centred in front of the frame,
// gone after three seconds or at the first key or mouse-button press anywhere
// in the program. The start sound plays with it.

#include <QBasicTimer>
#include <QImage>
#include <QWidget>

class CSplashWnd : public QWidget {
    Q_OBJECT

public:
    // Whether ShowSplash may show anything; off until the application says so
    // (it stays off when the program is started for embedding).
    static void EnableSplash(bool enable = true);
    static bool IsEnabled();
    // Called by the frame while it is created; does nothing when not enabled,
    // when a splash is already up, or when there is no picture.
    static void ShowSplash(QWidget* parent);
    // Hides the splash on a key or mouse-button press. The event is never
    // consumed. The splash installs itself as an application event filter, so
    // the application need not call this.
    static bool FilterSplashMessage(QEvent* event);
    static void HideSplash();
    static CSplashWnd* Current() { return c_pSplashWnd; }
    // Tests: how long the splash stays (3000 ms otherwise).
    static void SetDisplayTimeForTests(int ms);

    ~CSplashWnd() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CSplashWnd(QWidget* parent, const QImage& picture);

    QImage m_bitmap;
    QBasicTimer m_timer;

    static bool c_bShowSplashWnd;
    static CSplashWnd* c_pSplashWnd;
};
