#pragma once
// Fonts and texts for drawing tests: the user fonts' profile defaults with a
// chosen face and height, and CP932 from UTF-8 literals.

#include <QString>
#include <string>

#include "platform/cp932.h"
#include "platform/logfont.h"

inline std::string Sjis(const char* utf8) { return *UnicodeToCp932(QString::fromUtf8(utf8)); }

inline LOGFONT TestLogFont(const char* faceUtf8 = "ＭＳ 明朝", LONG height = -16, BYTE pitchAndFamily = 17)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = pitchAndFamily;
    lf.SetFaceName(Sjis(faceUtf8));
    return lf;
}
