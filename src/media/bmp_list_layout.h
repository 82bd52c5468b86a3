#pragma once
// The browser's fixed geometry (pixels) and its scrolling rule. Rows move by
// whole rows: line and page steps snap the position to a row first.

namespace bmplist {
inline constexpr int kWindowWidth = 510;
inline constexpr int kWindowHeight = 420;
inline constexpr int kCellWidth = 116;
inline constexpr int kCellHeight = 120;
inline constexpr int kColumnPitch = 120;
inline constexpr int kRowPitch = 125;
inline constexpr int kFirstLeft = 2;
inline constexpr int kFirstTop = 2;
// A row wraps once the next cell's left edge would pass this.
inline constexpr int kWrapLeft = 480;
inline constexpr int kColumns = 4;
inline constexpr int kVisibleRows = 3;
inline constexpr int kVisibleCells = kColumns * kVisibleRows;
inline constexpr int kPictureInset = 5;
inline constexpr int kPictureWidth = kCellWidth - 2 * kPictureInset;
inline constexpr int kPictureHeight = kCellHeight - 2 * kPictureInset;
inline constexpr int kContentWidth = 480;
}  // namespace bmplist

// Scroll-bar request codes, numbered as the window system numbers them.
inline constexpr int SB_LINEUP = 0;
inline constexpr int SB_LINEDOWN = 1;
inline constexpr int SB_PAGEUP = 2;
inline constexpr int SB_PAGEDOWN = 3;
inline constexpr int SB_THUMBPOSITION = 4;
inline constexpr int SB_THUMBTRACK = 5;
inline constexpr int SB_TOP = 6;
inline constexpr int SB_BOTTOM = 7;
inline constexpr int SB_ENDSCROLL = 8;

// The upper end of the scroll range for a list of count entries: the
// position that brings the last row to the top.
int BmpListScrollMaximum(int count);

// The position after a scroll request at position pos; thumb is the thumb's
// position for the thumb codes, maximum the upper end of the range.
int BmpListScrollTarget(int code, int pos, int thumb, int maximum);
