#pragma once
// The six tool bars as data: which buttons, in which order, at what size.
// The window layer makes the bars; the button pictures come from pictures.h.

#include <QSize>
#include <QString>
#include <span>

struct ToolBarResource {
    int resourceId;
    int controlId;               // the bar window's ID; for the program's bars the show/hide command
    const char* caption;         // UTF-8, shown when the bar floats
    QSize buttonSize;            // size of a button picture
    std::span<const int> buttons;  // command numbers; ID_SEPARATOR marks a gap

    QString Caption() const { return QString::fromUtf8(caption); }
};

// In the order 128, 130, 132, 134, 152, 161.
std::span<const ToolBarResource> ToolBarResources();
// nullptr for any other number.
const ToolBarResource* FindToolBar(int resourceId);
