#pragma once
// The window that shows the current page at a zoom and scrolls over the page
// area. It keeps no model: it shows the document's canvas, which it learns of
// from the document's canvasChanged signal. One mapping (render/screen_mapping.h)
// takes page units to its pixels and back, for the mouse and for drawing.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QRegion>
#include <functional>
#include <optional>

#include "command/command_routing.h"
#include "document/canvas_prompts.h"
#include "document/canvas_view.h"
#include "media/bmp_chooser.h"
#include "media/audio_output.h"
#include "platform/status.h"
#include "platform/win_types.h"
#include "render/screen_mapping.h"

namespace profile {
// "Settings": the zoom in percent.
inline constexpr const char* kZoom = "Zoom";
}  // namespace profile

class CDC;
class CItemActivation;
struct CBookChange;
class CKivelonDoc;
class CMusicPlayer;
class CPageCanvas;
class CReadingView;
class QPrinter;

class CKivelonView : public QAbstractScrollArea, public ICanvasView, public ICanvasPrompts, public CCmdTarget {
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
    // chosen), or those pages as a booklet on landscape sheets. The current page
    // stays; the undo snapshot is discarded.
    Status PrintPages(QPrinter* printer, bool booklet = false);
    bool IsPrinting() const { return m_bPrinting; }

    // The scroll position in the view's pixels; at 100 % page coordinates minus
    // this are client coordinates.
    POINT GetScrollOffset() const;
    // Page units to the view's pixels and to the back buffer's, as shown now.
    CScreenMapping Mapping() const;
    // The zoom in percent (25 .. 400), kept in the profile. A view point given
    // stays over the same page point; else the middle of the window does.
    int GetZoom() const { return m_nZoom; }
    void SetZoom(int zoom, std::optional<QPointF> anchor = std::nullopt);
    // The zooms that show the whole page, and the page's width, in the window.
    int ZoomForPage() const;
    int ZoomForWidth() const;
    // Client coordinates; erase repaints the background first.
    void InvalidateClientRect(const RECT& rect, bool erase);
    void InvalidateAll(bool erase);
    // A device context on the back buffer, in client coordinates; what is drawn
    // on it shows when it goes.
    std::unique_ptr<CDC> BackBufferDC();
    // What the view has drawn, in device pixels (tests).
    const QImage& BackBuffer() const { return m_backBuffer; }

    // ICanvasView: the feedback of gestures (view_feedback.cpp), the cursor,
    // scrolling and posted commands.
    void ShowBand(const QRect* wipe, const QRect* draw) override;
    void ShowHeld() override;
    void ShowMoved(const std::vector<CMovedObject>& moved) override;
    void ShowPlaced(const CPageObject& obj) override;
    void WipeArea(const QRect& area) override;
    void SetCursor(int cursorId) override;
    void ScrollBy(QPoint step) override;
    void PostCommand(int id) override;

    // ICanvasPrompts
    QString ChooseBitmapFile(int bmpDspOption) override;
    bool EditLineSettings(LineSettings* line) override;
    std::unique_ptr<ITextEditDialog> CreateTextEditDialog() override;
    bool ChooseFont(LOGFONT* lf, COLORREF* color, std::string* styleName) override;
    bool ChooseColor(COLORREF* color, const QString& title) override;
    void ShowStatusMessage(const QString& text) override;
    // The bitmap browser the bitmap tool keeps while the canvas lasts.
    CBmpChooser& BmpChooser() { return m_bmpChooser; }
    // The cursor last set over the page (a cursor number).
    int CurrentCursor() const { return m_nCursor; }
    // The slide show while it is open (view_reading_commands.cpp).
    CReadingView* ReadingView() const;

    // Text import options read at start.
    int m_nImportLines = 40;
    int m_nImportMode = 0;
    BOOL m_bImportCheck = FALSE;

    // Tests and the tools: the bitmap chooser (full path or empty) and the line
    // dialog (false on Cancel).
    std::function<QString(int bmpDspOption)> m_pfnChooseBitmap;
    std::function<bool(LineSettings*)> m_pfnEditLine;
    // Tests: the colour chooser (false on Cancel).
    std::function<bool(COLORREF*)> m_pfnChooseColor;
    // Tests: where a refused embedded program is saved instead (empty: not saved).
    std::function<QString(const QString& name)> m_pfnAskSavePath;
    // Opening embedded items with the desktop's applications.
    CItemActivation* ItemActivation() const { return m_pActivation; }
    // Tests and the music commands: where the music sounds, the music chooser
    // (opening folder -> full path or empty) and the start of the mixer.
    AudioOutputFactory m_pfnMakeAudioOutput;
    std::function<QString(const QString& folder)> m_pfnChooseMusic;
    std::function<bool(const QString& program, const QStringList& arguments)> m_pfnStartProgram;
    // Tests: the text file to import (full path or empty) in place of the file dialog.
    std::function<QString()> m_pfnChooseTextFile;

    // Text import (view_text_import.cpp): the file into the document, in one
    // text or a page at a time, as the options say.
    void ImportTextFile(const QString& path);
    // Commits an open text entry, as before a document is closed; false when the
    // text cannot be committed (the user has been told why).
    bool FinishTextEntry();

signals:
    // A message for the status bar.
    void statusMessage(const QString& text);
    // A dropped file that is neither a picture nor a text: open it as a document.
    void openDocumentRequested(const QString& path);
    // A dropped text file to import.
    void importTextRequested(const QString& path);
    // What the command update handlers read of the view's own may have changed:
    // the clipboard, the music. (The document tells of the rest.)
    void commandStatesChanged();
    // The zoom changed (percent).
    void zoomChanged(int zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    void OnCanvasChanged(CPageCanvas* canvas);
    // Draws the changed area again, in the view's own pixels.
    void OnBookChanged(const CBookChange& change);
    void BuildCommandMap();
    void BuildLineCommands();
    void BuildSettingsCommands();  // view_settings_commands.cpp
    void UpdateScrollBars();
    // Tells the canvas what part of the page shows.
    void TellVisibleArea();
    // The page point under a client point.
    POINT PagePoint(const QPointF& client) const;

    void Repaint() { InvalidateAll(true); }
    // Draws the invalid parts of the back buffer: background, then the page.
    void RenderDirty();
    void SetScrollPos(Qt::Orientation bar, int pos);
    // Scrolls by page units, at the zoom; the bars hold the position in range.
    void ScrollByUnits(int dx, int dy);
    // The zoom commands (view_zoom.cpp).
    void BuildZoomCommands();
    // The next zoom step up or down from the present zoom; the same at the ends.
    int NextZoomStep(int direction) const;

    void OnPageNext();
    void OnPagePrev();
    void OnPageGoto();
    void OnPageAdd();
    void OnPageDelete();
    void ToggleDisplayOption(int id);
    // Object commands, the clipboard and dropped files (view_objects.cpp).
    void BuildObjectCommands();
    void OnEditCopy(bool cut);
    void OnEditPaste();
    bool CanPaste() const;
    void OnObjectTransparent();
    void PlaceDroppedFiles(const QStringList& paths);
    void PastePicture(const QImage& image, POINT topLeft);
    // Says in the status bar why nothing was pasted.
    void RefusePaste(const QString& why);
    // Text entry, formatting and fonts (view_text_commands.cpp), text import
    // (view_text_import.cpp).
    void BuildTextCommands();
    void BuildTextImportCommands();
    // Bold, italic or underline, each with its question and flag.
    struct Toggle;
    static const Toggle kToggles[4];
    void OnTextToggle(int id);
    void OnTextAlign(int align);
    void OnFileImportText();
    void OnOptionTextImport();
    void PasteText();
    // Ensures the back buffer matches the viewport.
    void EnsureBackBuffer();
    // Embedded items (view_item_commands.cpp).
    void BuildItemCommands();
    void OnInsertObject();
    void ActivateSelectedItem();
    // The slide show (view_reading_commands.cpp).
    void BuildReadingCommands();
    void OnViewSlideShow();
    // Background music (view_music_commands.cpp).
    void BuildMusicCommands();
    void LoadMusicFile();
    void OnMusicPlay();
    void OnMusicStop();
    void OnMusicSelect();
    void OnMusicVolume();
    // The end of a piece, or another word from the player about a device.
    void OnMusicNotify(int code, UINT device);

    CKivelonDoc* m_pDocument;
    CPageCanvas* m_pCanvas = nullptr;
    // Enter went down with Ctrl held: its release adds a page, whichever key
    // comes up first.
    bool m_bCtrlEnter = false;
    bool m_bPrinting = false;
    BOOL m_bTransparentState = FALSE;
    bool m_bCanPaste = false;
    int m_nCursor = 0;
    CItemActivation* m_pActivation;
    // Made at the bitmap tool's first use; a new canvas starts without one.
    CBmpChooser m_bmpChooser;

    // The music state: it lasts as long as the view, whatever the document.
    BOOL m_bPlaying = FALSE;
    BOOL m_bMusicAvailable = FALSE;
    BOOL m_bRepeat = FALSE;
    QString m_strMusicPath;
    UINT m_wDeviceID = 0;
    // Made at the first play; a child of the view, so it goes with it.
    CMusicPlayer* m_pPlayer = nullptr;
    // The states of the bold, italic, underline and vertical writing commands:
    // the selected texts all have it.
    BOOL m_bBold = FALSE;
    BOOL m_bItalic = FALSE;
    BOOL m_bUnderline = FALSE;
    BOOL m_bVertical = FALSE;

    QPointer<CReadingView> m_pReading;
    int m_nZoom = 100;
    // In device pixels: two to a view pixel on a screen of device pixel ratio 2.
    QImage m_backBuffer;
    double m_dBufferRatio = 1.0;
    QRegion m_dirtyErase;  // view pixels to be erased, then drawn
    QRegion m_dirtyDraw;   // to be drawn over what is there
};
