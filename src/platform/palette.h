/*
 * Holds a colour list that is replaced whole and is never emptied by a refused call.
 */
#pragma once
// A logical palette: the colours of a DIB's colour table.

#include <vector>

#include "platform/win_types.h"

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
    bool operator==(const PALETTEENTRY&) const = default;
};

class CPalette {
public:
    bool CreatePalette(std::vector<PALETTEENTRY> entries)
    {
        // An empty list is refused before the move, so the entries set earlier stay in place.
        if (entries.empty())
            return false;
        m_entries = std::move(entries);
        return true;
    }
    const std::vector<PALETTEENTRY>& Entries() const { return m_entries; }
    int GetEntryCount() const { return int(m_entries.size()); }

private:
    std::vector<PALETTEENTRY> m_entries;
};
