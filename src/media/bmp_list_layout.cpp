/*
 * Computes the scroll range and the position that follows each scroll request, keeping no state.
 */
#include "media/bmp_list_layout.h"

using namespace bmplist;

// Nine entries fill three rows, so the maximum is (8 / 4) * 125 = 250.
int BmpListScrollMaximum(int count)
{
    // Past the last row the view would show no picture at all.
    return count > 0 ? ((count - 1) / kColumns) * kRowPitch : 0;
}

int BmpListScrollTarget(int code, int pos, int thumb, int maximum)
{
    // From 130 the snapped position is 125: line up gives 0, line down 250 when the maximum is
    // 250.
    const int snapped = pos - pos % kRowPitch;
    const int page = kVisibleRows * kRowPitch;
    switch (code) {
    case SB_LINEUP: return snapped > kRowPitch ? snapped - kRowPitch : 0;
    case SB_LINEDOWN: return snapped < maximum - kRowPitch ? snapped + kRowPitch : maximum;
    case SB_PAGEUP: return snapped > page ? snapped - page : 0;
    case SB_PAGEDOWN: return snapped < maximum - page ? snapped + page : maximum;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumb;
    case SB_TOP: return 0;
    case SB_BOTTOM: return maximum;
    default: return pos;
    }
}
