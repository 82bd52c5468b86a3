#pragma once
// What the canvas needs from the window that shows it: scrolling, repainting, a
// device context on the screen for drawing during a drag, the mouse cursor, and
// the questions the mouse tools ask. The real view implements it; tests put in
// a recording fake, for which everything beyond the first three does nothing.

#include <QString>
#include <memory>
#include <string>

#include "document/text_edit_dialog.h"
#include "platform/dc.h"
#include "platform/geometry.h"
#include "platform/logfont.h"

// Cursors beside the program's own 144 and 145 (the hands).
constexpr int IDC_ARROW = 32512;
constexpr int IDC_CROSS = 32515;
constexpr int IDC_SIZENWSE = 32642;
constexpr int IDC_SIZENESW = 32643;
constexpr int IDC_SIZEWE = 32644;
constexpr int IDC_SIZENS = 32645;

// What a line drawing is drawn with, as command numbers.
struct LineSettings {
    int shape = 0;
    int style = 0;
    int width = 0;
};

class ICanvasView {
public:
    virtual ~ICanvasView() = default;
    // The view's scroll position: page coordinates minus this are client coordinates.
    virtual POINT GetScrollOffset() const = 0;
    // Client coordinates; erase repaints the background first.
    virtual void InvalidateClientRect(const RECT& rect, bool erase) = 0;
    virtual void InvalidateAll(bool erase) = 0;

    // The size of the visible part of the page.
    virtual SIZE GetClientSize() const { return SIZE{}; }
    // Sets the scroll position, held within the scroll range.
    virtual void SetScrollOffset(POINT) {}
    // A device context on what the view shows, in client coordinates; what is
    // drawn on it shows when it goes.
    virtual std::unique_ptr<CDC> GetDC() { return nullptr; }
    virtual void SetCursor(int) {}
    // Runs a command once the current message is handled.
    virtual void PostCommand(int) {}
    // The bitmap file the user chooses (full path), or empty.
    virtual QString ChooseBitmapFile(int /*bmpDspOption*/) { return {}; }
    // The line drawing dialog; false when cancelled.
    virtual bool EditLineSettings(LineSettings*) { return false; }
    // A new text editing dialog over the view, not shown yet; null when there
    // is no window to show one.
    virtual std::unique_ptr<ITextEditDialog> CreateTextEditDialog() { return nullptr; }
    // The font dialog on a font, its colour and style name; false when cancelled.
    virtual bool ChooseFont(LOGFONT*, COLORREF*, std::string* /*styleName*/) { return false; }
    // A short message in the status bar, on its one line whatever lines it has.
    virtual void ShowStatusMessage(const QString&) {}
};
