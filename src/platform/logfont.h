#pragma once
// The Win32 LOGFONT record as documents and the profile keep it: 60 bytes,
// five int32 fields, eight byte fields and a 32-byte CP932 face name.

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/win_types.h"

constexpr int LF_FACESIZE = 32;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

struct LOGFONT {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};

    // The face name up to its NUL (CP932 bytes).
    std::string FaceName() const { return std::string(lfFaceName, strnlen(lfFaceName, LF_FACESIZE)); }
    // Clears the buffer and copies at most 31 bytes, never cutting a double-byte character.
    void SetFaceName(const std::string& cp932);

    friend bool operator==(const LOGFONT& a, const LOGFONT& b)
    {
        return std::memcmp(&a, &b, sizeof(LOGFONT)) == 0;
    }
};

constexpr std::size_t LOGFONT_SIZE = 60;
static_assert(sizeof(LOGFONT) == LOGFONT_SIZE);
static_assert(offsetof(LOGFONT, lfWeight) == 16);
static_assert(offsetof(LOGFONT, lfItalic) == 20);
static_assert(offsetof(LOGFONT, lfPitchAndFamily) == 27);
static_assert(offsetof(LOGFONT, lfFaceName) == 28);

void WriteLogFont(const LOGFONT& lf, BYTE* out);  // exactly LOGFONT_SIZE bytes
LOGFONT ReadLogFont(const BYTE* in);

// Vertical text keeps its font as Windows names a vertical font: the face with
// "@" before it, its lines at an escapement (and orientation) of 270 degrees.
constexpr LONG VERTICAL_ESCAPEMENT = 2700;
bool IsVerticalFont(const LOGFONT& lf);
// The font for vertical or for horizontal text: "@" put before the face or taken
// from it, escapement and orientation 2700 or 0; nothing else changes. A face
// of 31 bytes loses its last character to the "@".
LOGFONT WithWritingDirection(LOGFONT lf, bool vertical);
