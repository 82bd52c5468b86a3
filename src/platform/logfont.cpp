/*
 * Converts LOGFONT to and from its 60-byte record and switches a font between horizontal and
 * vertical text. Writing and reading use the same offsets, so a change to one needs the same
 * change in the other. The direction lives in both the face name and the escapement, and
 * WithWritingDirection sets them together.
 */
#include "platform/logfont.h"

#include "platform/byte_order.h"
#include "platform/cp932.h"

void LOGFONT::SetFaceName(const std::string& cp932)
{
    // Equality and WriteLogFont take in all 32 bytes, so remnants of a longer old name would
    // count.
    std::memset(lfFaceName, 0, sizeof lfFaceName);
    std::size_t n = Cp932PrefixLength(cp932, LF_FACESIZE - 1);
    std::memcpy(lfFaceName, cp932.data(), n);
}

void WriteLogFont(const LOGFONT& lf, BYTE* out)
{
    le::put32(out + 0, DWORD(lf.lfHeight));
    le::put32(out + 4, DWORD(lf.lfWidth));
    le::put32(out + 8, DWORD(lf.lfEscapement));
    le::put32(out + 12, DWORD(lf.lfOrientation));
    le::put32(out + 16, DWORD(lf.lfWeight));
    out[20] = lf.lfItalic;
    out[21] = lf.lfUnderline;
    out[22] = lf.lfStrikeOut;
    out[23] = lf.lfCharSet;
    out[24] = lf.lfOutPrecision;
    out[25] = lf.lfClipPrecision;
    out[26] = lf.lfQuality;
    out[27] = lf.lfPitchAndFamily;
    std::memcpy(out + 28, lf.lfFaceName, LF_FACESIZE);
}

LOGFONT ReadLogFont(const BYTE* in)
{
    LOGFONT lf;
    lf.lfHeight = le::i32(in + 0);
    lf.lfWidth = le::i32(in + 4);
    lf.lfEscapement = le::i32(in + 8);
    lf.lfOrientation = le::i32(in + 12);
    lf.lfWeight = le::i32(in + 16);
    lf.lfItalic = in[20];
    lf.lfUnderline = in[21];
    lf.lfStrikeOut = in[22];
    lf.lfCharSet = in[23];
    lf.lfOutPrecision = in[24];
    lf.lfClipPrecision = in[25];
    lf.lfQuality = in[26];
    lf.lfPitchAndFamily = in[27];
    // The name may fill all 32 bytes without a NUL; FaceName() stops at the array's end.
    std::memcpy(lf.lfFaceName, in + 28, LF_FACESIZE);
    return lf;
}

bool IsVerticalFont(const LOGFONT& lf) { return lf.lfFaceName[0] == '@' && lf.lfEscapement == VERTICAL_ESCAPEMENT; }

LOGFONT WithWritingDirection(LOGFONT lf, bool vertical)
{
    const std::string face = lf.FaceName();
    const bool marked = !face.empty() && face[0] == '@';
    // A face already marked keeps its single "@", so repeating the call changes nothing.
    if (vertical && !marked)
        lf.SetFaceName("@" + face);
    else if (!vertical && marked)
        lf.SetFaceName(face.substr(1));
    lf.lfEscapement = lf.lfOrientation = vertical ? VERTICAL_ESCAPEMENT : 0;
    return lf;
}
