#pragma once
// The lock keys' states as the desktop reports them, for the status panes.

#include <optional>

// ID_INDICATOR_KANA, _CAPS, _NUM or _SCRL: whether the key's light is on, or
// nothing when the desktop does not say (no X11 display, no such light).
std::optional<bool> KeyIndicatorState(int indicatorId);
