#pragma once
// Every command the program knows, with its name and its two texts: the prompt
// the status line shows while a menu item is highlighted or a button is under
// the mouse, and the tool tip. Both come from one string per command, split at
// the newline. Plain data; the window layer builds its actions from it.

#include <QString>
#include <span>
#include <string_view>

// Where a command's string comes from. Framework commands keep the framework's
// own string unless the program's string table overrides it.
enum class CommandString {
    None,       // no string at all: empty prompt, no tool tip
    Program,    // the program's string table
    Framework,  // the framework's default string
};

struct CommandInfo {
    int id;
    const char* name;    // "ID_FILE_NEW"
    const char* text;    // UTF-8, "prompt\ntool tip" (the tip may be missing); nullptr for None
    CommandString source;
};

// All commands, in ascending number.
std::span<const CommandInfo> AllCommands();
// nullptr when the number is no command.
const CommandInfo* FindCommand(int id);
const CommandInfo* FindCommandByName(std::string_view name);

QString CommandName(int id);
// The part before the newline; empty for unknown commands and commands without a string.
QString CommandPrompt(int id);
// The part after the newline; empty when there is none.
QString CommandToolTip(int id);

// A string resource by number: the program's other strings (application title,
// idle prompt, profile key, messages, status-bar indicators, the document
// template) and, for command numbers, the command's whole string. Empty when none.
QString ResourceString(int id);
