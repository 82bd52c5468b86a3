/*
 * Lets canvas text commands run without windows. TextPage joins a document's canvas to a fake
 * view, and the canvas asks that view for its dialogs. A test then writes its input into the open
 * dialog's fields, and the canvas reads them back through the interface when the entry is
 * committed, split or pasted. Clipboard text has to be set before the dialog is made.
 */
#pragma once
// A view without windows for the canvas's text operations: a text dialog that
// holds what a test types, and a font dialog that answers as the test says.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/canvas_prompts.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "support/test_env.h"

class FakeTextDialog : public ITextEditDialog {
public:
    // No value: the text holds a character CP932 cannot hold.
    std::optional<std::string> typed = std::string();
    std::string split;
    std::string pasted;
    bool shown = false;
    std::vector<POINT> moves;

    std::optional<std::string> GetEditText() override { return typed; }
    void SetEditText(const std::string& text) override { typed = text; }
    std::string GetSplitText() const override { return split; }
    void PasteClipboard() override { typed = pasted; }
    void Show() override { shown = true; }
    void MoveOverViewPoint(POINT p) override { moves.push_back(p); }
};

class FakeTextView : public ICanvasPrompts {
public:
    std::unique_ptr<ITextEditDialog> CreateTextEditDialog() override
    {
        ++dialogsMade;
        auto dialog = std::make_unique<FakeTextDialog>();
        // Copied once here, so a later change of clipboard does not reach a dialog already open.
        dialog->pasted = clipboard;
        return dialog;
    }
    bool ChooseFont(LOGFONT* lf, COLORREF* color, std::string* style) override
    {
        ++fontDialogs;
        // Calling an empty std::function would throw; without an answer set, the dialog counts as
        // cancelled.
        return chooseFont && chooseFont(lf, color, style);
    }

    std::string clipboard;
    int dialogsMade = 0;
    int fontDialogs = 0;
    std::function<bool(LOGFONT*, COLORREF*, std::string*)> chooseFont;
};

// A new document on an empty profile, shown by the fake view.
struct TextPage {
    TextPage()
    {
        ResetProfile();
        doc.OnNewDocument();
        c().SetPrompts(&view);
    }
    CPageCanvas& c() { return *doc.GetCanvas(); }
    // The cast holds because the constructor installed the fake view; with no dialog open the
    // result is null.
    FakeTextDialog* dialog() { return static_cast<FakeTextDialog*>(c().GetInPlaceEdit()); }
    CPageObject* Text(const RECT& r, std::string text, UINT page = 1, bool selected = false)
    {
        auto obj = std::make_unique<CPageObject>();
        obj->SetTypeAndRect(OBJTYPE_TEXT, r);
        obj->SetText(std::move(text));
        LOGFONT lf = c().GetUserFont(0);
        obj->SetFont(&lf, "Regular", 0);
        obj->SetPage(page);
        // One past the texts already there: the third text on a page gets 2 and lies in front.
        obj->SetZOrder(int(c().BuildPageList(page).size()));
        CPageObject* p = c().AddObject(std::move(obj));
        c().RebuildPageList();
        if (selected)
            Select(p);
        return p;
    }
    void Select(const CPageObject* obj) { c().SelectObject(obj, true); }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> v;
        for (int index : c().PageList())
            v.push_back(c().GetObject(index)->Text());
        return v;
    }
    CKivelonDoc doc;
    FakeTextView view;
};
