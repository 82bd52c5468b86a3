#pragma once
// Japanese ANSI text (CP932) as the documents store it. Conversion to Unicode
// happens only where text meets the desktop: drawing, dialogs, clipboard, profile.

#include <QString>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Length of the longest prefix of at most maxBytes bytes that ends on a character boundary.
std::size_t Cp932PrefixLength(std::string_view s, std::size_t maxBytes);

// Bytes that are not CP932 become U+FFFD; never fails.
QString Cp932ToUnicode(std::string_view s);

// Fails (no value) when the text holds a character that CP932 cannot hold.
std::optional<std::string> UnicodeToCp932(const QString& s);

// For names where a lost character is better than no name (profile face names).
std::string UnicodeToCp932Lossy(const QString& s);
