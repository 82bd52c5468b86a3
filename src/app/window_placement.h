#pragma once
// The frame's placement as kept in "Settings"/"WindowPos": ten numbers in the
// order of a Win32 WINDOWPLACEMENT, so profiles written by earlier versions load.

#include <QString>
#include <optional>

#include "platform/geometry.h"
#include "platform/profile.h"

constexpr UINT WPF_RESTORETOMAXIMIZED = 2;
constexpr UINT SW_SHOWNORMAL = 1;
constexpr UINT SW_SHOWMINIMIZED = 2;
constexpr UINT SW_SHOWMAXIMIZED = 3;

struct WINDOWPLACEMENT {
    UINT flags = 0;
    UINT showCmd = SW_SHOWNORMAL;
    POINT ptMinPosition{-1, -1};
    POINT ptMaxPosition{-1, -1};
    RECT rcNormalPosition{};
    friend bool operator==(const WINDOWPLACEMENT&, const WINDOWPLACEMENT&) = default;
};

namespace window_pos {
inline constexpr const char* kSection = profile::kSettings;
inline constexpr const char* kKey = "WindowPos";
}  // namespace window_pos

// Reads "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d" as the C library's scanf would: each
// number may have leading white space and a sign, the commas must follow the
// numbers directly, and whatever follows the tenth number is ignored. Anything
// else (fewer numbers, a non-number, a value out of range) gives nothing.
std::optional<WINDOWPLACEMENT> ParseWindowPos(const QString& text);
QString FormatWindowPos(const WINDOWPLACEMENT& wp);
