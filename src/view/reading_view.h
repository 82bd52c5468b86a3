#pragma once
// The book read from the screen: one page alone on the whole screen, black
// around it, scaled to fit and drawn from its outlines as printing draws it.
// It keeps its own page number, so the book and its current page stay as they
// were; Esc, or a click past the last page, closes it.

#include <QImage>
#include <QWidget>
#include <functional>

#include "platform/win_types.h"

class CPageCanvas;

class CReadingView : public QWidget {
    Q_OBJECT
public:
    // A window of its own, deleted when closed; show it with showFullScreen().
    CReadingView(const CPageCanvas& canvas, UINT page, QWidget* parent = nullptr);

    UINT Page() const { return m_nPage; }
    // Where the page is drawn in the window.
    QRect PageRect() const;

    // The context menu's commands (play and stop the music): whether one may be
    // chosen, and carrying it out.
    std::function<bool(int id)> m_pfnCommandEnabled;
    std::function<void(int id)> m_pfnCommand;

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Show(UINT page);
    void Next();

    const CPageCanvas& m_canvas;
    UINT m_nPage;
    // The page last drawn, at the size it was drawn.
    QImage m_picture;
    UINT m_nPicturePage = 0;
};
