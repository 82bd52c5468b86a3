#pragma once
// The line-breaking rules of Japanese text (禁則処理). A line may not begin with
// the characters of JIS X 4051's line-start rule in its strict form: closing
// brackets, hyphens, dividing punctuation (？！), middle dots (・：；), full
// stops, commas, iteration marks (々ゝヽ), the long vowel mark (ー) and small
// kana, with their half-width and ASCII forms and the sound marks ゛゜. Of those,
// 、。，． hang past the line's end instead. A line may not end with an opening
// bracket.

#include <cstdint>

enum class LineBreakClass : std::uint8_t {
    free,
    noStart,
    hanging,  // may not begin a line, and hangs past the end of the one before
    noEnd,
};

// One CP932 character: a single byte, or lead << 8 | trail.
LineBreakClass ClassifyForLineBreak(unsigned code);
