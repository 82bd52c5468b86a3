#pragma once
// The window that shows the current page at 100 % and scrolls over the page
// area. It keeps no model: every command and paint fetches the document's canvas.

#include <QAbstractScrollArea>
#include <QImage>
#include <QRegion>
#include <functional>

#include "app/command_routing.h"
#include "document/canvas_view.h"
#include "platform/win_types.h"

class CKivelonDoc;
class CPageCanvas;
class QPrinter;

// The scroll range is the page area.
constexpr int PAGE_AREA_WIDTH = 760;
constexpr int PAGE_AREA_HEIGHT = 1060;

class CKivelonView : public QAbstractScrollArea, public ICanvasView, public CCmdTarget {
    Q_OBJECT
public:
    explicit CKivelonView(CKivelonDoc* doc, QWidget* parent = nullptr);
    ~CKivelonView() override;

    CKivelonDoc* GetDocument() const { return m_pDocument; }
    CPageCanvas* GetCanvas();

    // Runs for every new or opened document.
    void OnInitialUpdate();

    // Prints every page, each made the current page in turn; the current page is
    // restored afterwards.
    void PrintAllPages(QPrinter* printer);
    bool IsPrinting() const { return m_bPrinting; }

    // ICanvasView
    POINT GetScrollOffset() const override;
    void InvalidateClientRect(const RECT& rect, bool erase) override;
    void InvalidateAll(bool erase) override;

    // The document's title as the caption shows it: its full path, or "文書".
    QString DocumentTitle() const;

    // Text import options read at start.
    int m_nImportLines = 40;
    int m_nImportMode = 0;
    BOOL m_bImportCheck = FALSE;

    // Drawing sets the document's title, as the caption shows it.
    std::function<void(const QString& title)> m_pfnSetTitle;

    // Tests and the page command: the page dialog, returning the chosen page or 0.
    std::function<UINT(UINT current, UINT count)> m_pfnAskPage;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void BuildCommandMap();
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
    UINT m_nSavedPage = 0;
    BOOL m_bCtrlDown = FALSE;
    bool m_bPrinting = false;

    QImage m_backBuffer;
    QRegion m_dirtyErase;  // to be erased, then drawn
    QRegion m_dirtyDraw;   // to be drawn over what is there
};
