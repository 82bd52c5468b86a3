#pragma once
// The questions an operation asks in its middle: which bitmap file, what line
// settings, which font, the text window to type in; and a short word for the
// status bar. The view asks the user; tests answer for the user, so the
// editing core runs without windows. Each answers "cancelled" unless told.

#include <QString>
#include <memory>
#include <string>

#include "document/text_edit_dialog.h"
#include "platform/logfont.h"

// What a line drawing is drawn with: shape, style and width as command
// numbers, and its colours.
struct LineSettings {
    int shape = 0;
    int style = 0;
    int width = 0;
    COLORREF lineColor = 0;
    COLORREF fillColor = 0;
};

class ICanvasPrompts {
public:
    virtual ~ICanvasPrompts() = default;
    // The bitmap file the user chooses (full path), or empty.
    virtual QString ChooseBitmapFile(int /*bmpDspOption*/) { return {}; }
    // The line drawing dialog; false when cancelled.
    virtual bool EditLineSettings(LineSettings*) { return false; }
    // A new text editing dialog, not shown yet; null when there is no window to
    // show one.
    virtual std::unique_ptr<ITextEditDialog> CreateTextEditDialog() { return nullptr; }
    // The font dialog on a font, its colour and style name; false when cancelled.
    virtual bool ChooseFont(LOGFONT*, COLORREF*, std::string* /*styleName*/) { return false; }
    // The colour chooser, opened on *color with a title; false when cancelled.
    virtual bool ChooseColor(COLORREF* /*color*/, const QString& /*title*/) { return false; }
    // A short message in the status bar, on its one line whatever lines it has.
    virtual void ShowStatusMessage(const QString&) {}
};
