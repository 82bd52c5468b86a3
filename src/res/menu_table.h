#pragma once
// Menus and accelerator tables as plain trees and rows. Menu texts are kept
// exactly as stored: "&" marks the mnemonic and the accelerator text after a
// "\t" stays part of the text.

#include <QKeyCombination>
#include <QString>
#include <span>

enum class MenuItemKind { Command, Popup, Separator };

struct MenuItem {
    MenuItemKind kind;
    const char* text;                    // UTF-8; nullptr for separators
    int command;                         // Command items; 0 otherwise
    bool grayed;                         // shown disabled until the framework fills it in
    std::span<const MenuItem> children;  // Popup items

    QString Text() const { return text ? QString::fromUtf8(text) : QString(); }
    bool IsSeparator() const { return kind == MenuItemKind::Separator; }
    bool IsPopup() const { return kind == MenuItemKind::Popup; }
};

// The top-level items of menu resource 128, 108, 6, 150 or 110; empty for any
// other number. Menu 108 has one popup, whose children are the context menu.
std::span<const MenuItem> MenuResource(int resourceId);

struct Accelerator {
    QKeyCombination key;
    int command;
};

// Accelerator table 128 (main) or 6 (in place); empty for any other number.
std::span<const Accelerator> AcceleratorTable(int resourceId);
