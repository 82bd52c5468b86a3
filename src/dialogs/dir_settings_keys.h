#pragma once
// The folders the directory settings keep for the picture and music choosers.
// Empty or missing: each chooser's own default folder.

namespace profile {
inline constexpr const char* kInstSet = "INST_SET";
inline constexpr const char* kGrpDir = "GRP_DIR";
inline constexpr const char* kMusicDir = "MUSIC_DIR";
}  // namespace profile
