#pragma once
// How Japanese text is set: the options of the profile ("Settings"/"Kinsoku",
// "Settings"/"Ruby"), both off unless the user turns them on, when a text is
// laid out exactly as it always was.

struct TextRules {
    bool kinsoku = false;  // no line starts with a closing mark or ends with an opening one
    bool ruby = false;     // readings in the notation are shown over their bases
    bool operator==(const TextRules&) const = default;
};
