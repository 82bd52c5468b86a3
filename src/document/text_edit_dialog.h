#pragma once
// The text editing dialog as the canvas drives it. The window itself belongs to
// the text dialogs (text/text_edit_dlg.h); the canvas owns it while text entry
// is open. Text crosses here in CP932: the dialog works in characters and
// converts once, when the text is taken.

#include <optional>
#include <string>

#include "platform/geometry.h"

class ITextEditDialog {
public:
    virtual ~ITextEditDialog() = default;
    // The text as typed, CP932 with CR LF line breaks; a text the user left as it
    // was set comes back with the bytes it was set with. No value when a
    // character has no CP932 code: the dialog has said which one and keeps the
    // text as typed.
    virtual std::optional<std::string> GetEditText() = 0;
    virtual void SetEditText(const std::string& text) = 0;
    // What the last split took out; empty at first.
    virtual std::string GetSplitText() const = 0;
    // The clipboard's text goes into the edit control.
    virtual void PasteClipboard() = 0;
    virtual void Show() = 0;
    // Puts the dialog's top-left corner over a point of the view's client area.
    virtual void MoveOverViewPoint(POINT client) = 0;
};
