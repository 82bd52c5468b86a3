#pragma once
// Compound files (structured storage) read into and written from a plain tree of
// storages and streams. Embedded objects travel through the program as such
// trees, untouched.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct CStorageNode {
    std::string name;  // UTF-8
    bool isStorage = false;
    std::vector<std::uint8_t> data;    // streams
    std::array<std::uint8_t, 16> clsid{};  // storages
    std::vector<CStorageNode> children;

    const CStorageNode* Find(const std::string& childName) const;
    bool operator==(const CStorageNode&) const = default;
};

bool IsCompoundFile(std::span<const std::uint8_t> bytes);

// Reads a whole compound file image. On failure returns nothing and says why.
std::optional<CStorageNode> ReadCompoundFile(std::span<const std::uint8_t> bytes, QString* error);

// Writes a compound file image of the storage tree (root: its children and clsid).
std::optional<std::vector<std::uint8_t>> WriteCompoundFile(const CStorageNode& root, QString* error);
