#pragma once
// Japanese ANSI text (CP932) as the documents store it. Conversion to Unicode
// happens only where text meets the desktop: drawing, dialogs, clipboard, profile.

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

inline bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Length of the longest prefix of at most maxBytes bytes that ends on a character boundary.
std::size_t Cp932PrefixLength(std::string_view s, std::size_t maxBytes);

// Bytes that are not CP932 become U+FFFD; never fails.
QString Cp932ToUnicode(std::string_view s);

// Fails (no value) when the text holds a character that CP932 cannot hold.
std::optional<std::string> UnicodeToCp932(const QString& s);

// For names where a lost character is better than no name (profile face names).
std::string UnicodeToCp932Lossy(const QString& s);

// A character that CP932 cannot hold, and where it first appears (an index of s).
struct UnencodableChar {
    char32_t ch;
    qsizetype index;
};
// Each character of s that CP932 cannot hold, once, in order of first
// appearance; at most `max` of them.
std::vector<UnencodableChar> FindUnencodableCp932(const QString& s, std::size_t max = 8);
// 「€」(U+20AC)、「😀」(U+1F600): the characters as a message names them.
QString DescribeCharacters(const std::vector<UnencodableChar>& chars);
