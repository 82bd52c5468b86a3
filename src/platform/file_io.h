#pragma once
// Whole-file reads and crash-safe replacement of files.

#include <QString>
#include <cstdint>
#include <span>
#include <vector>

bool ReadWholeFile(const QString& path, std::vector<std::uint8_t>* bytes, QString* error);

// Writes into a temporary file beside the target, flushes it to disk and renames
// it over the target, so the old file stays as it was if anything fails.
bool WriteFileAtomically(const QString& path, std::span<const std::uint8_t> bytes, QString* error);
