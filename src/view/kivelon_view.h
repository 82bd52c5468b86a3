#pragma once
// The window that shows the current page at 100 % and scrolls over the page
// area. It keeps no model: it shows the document's canvas, which it learns of
// from the document's canvasChanged signal.

#include <QAbstractScrollArea>
#include <QImage>
#include <QRegion>
#include <functional>

#include "command/command_routing.h"
#include "document/canvas_view.h"
#include "platform/status.h"
#include "platform/win_types.h"

class CKivelonDoc;
class CPageCanvas;
class QPrinter;

class CKivelonView : public QAbstractScrollArea, public ICanvasView, public CCmdTarget {
    Q_OBJECT
public:
    explicit CKivelonView(CKivelonDoc* doc, QWidget* parent = nullptr);
    ~CKivelonView() override;

    CKivelonDoc* GetDocument() const { return m_pDocument; }
    CPageCanvas* GetCanvas() const { return m_pCanvas; }

    // Runs for every new or opened document: tool, pens, display options and
    // music file from the profile, scrolled to the top.
    void OnInitialUpdate();

    // Prints the range the printer is set to (all pages unless a range was
    // chosen). The current page stays; the undo snapshot is discarded.
    Status PrintPages(QPrinter* printer);
    bool IsPrinting() const { return m_bPrinting; }

    // ICanvasView
    POINT GetScrollOffset() const override;
    void InvalidateClientRect(const RECT& rect, bool erase) override;
    void InvalidateAll(bool erase) override;

    // Text import options read at start.
    int m_nImportLines = 40;
    int m_nImportMode = 0;
    BOOL m_bImportCheck = FALSE;

    // Tests and the page command: the page dialog, returning the chosen page or 0.
    std::function<UINT(UINT current, UINT count)> m_pfnAskPage;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void OnCanvasChanged(CPageCanvas* canvas);
    void BuildCommandMap();
    void BuildLineCommands();
    void UpdateScrollBars();
    void Repaint() { InvalidateAll(true); }
    // Draws the invalid parts of the back buffer: background, then the page.
    void RenderDirty();
    void SetScrollPos(Qt::Orientation bar, int pos);

    void OnPageNext();
    void OnPagePrev();
    void OnPageGoto();
    void OnPageAdd();
    void OnPageDelete();
    void ToggleDisplayOption(int id);

    CKivelonDoc* m_pDocument;
    CPageCanvas* m_pCanvas = nullptr;
    // Enter went down with Ctrl held: its release adds a page, whichever key
    // comes up first.
    bool m_bCtrlEnter = false;
    bool m_bPrinting = false;

    QImage m_backBuffer;
    QRegion m_dirtyErase;  // to be erased, then drawn
    QRegion m_dirtyDraw;   // to be drawn over what is there
};
