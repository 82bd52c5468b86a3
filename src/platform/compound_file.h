#pragma once
// Compound files (structured storage) read into and written from a plain tree of
// storages and streams. Embedded objects travel through the program as such
// trees, untouched.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/status.h"

struct CStorageNode {
    std::string name;  // UTF-8
    bool isStorage = false;
    std::vector<std::uint8_t> data;    // streams
    std::array<std::uint8_t, 16> clsid{};  // storages
    std::vector<CStorageNode> children;

    // Names compare as the format compares them: without regard to case.
    const CStorageNode* Find(const std::string& childName) const;
    CStorageNode* Find(const std::string& childName);
    bool operator==(const CStorageNode&) const = default;
};

bool IsCompoundFile(std::span<const std::uint8_t> bytes);

bool SameStorageName(const std::string& a, const std::string& b);

// Reads a whole compound file image into *root. A damaged file, or one whose
// streams claim more bytes than the file holds, is refused.
Status ReadCompoundFile(std::span<const std::uint8_t> bytes, CStorageNode* root);
// The same, but the bytes of the root's stream `inPlace` are not copied when
// they lie in the image in one run (as in files written here): its node stays
// empty and *range tells where they are. Otherwise they are read into the
// node like any other stream's, and *range is left empty.
Status ReadCompoundFile(std::span<const std::uint8_t> bytes, CStorageNode* root, const std::string& inPlace,
                        std::span<const std::uint8_t>* range);

// Writes a stream's bytes in pieces as they are made; false: they could not be
// written, and the stream gives up.
using StreamWrite = std::function<bool(std::span<const std::uint8_t>)>;

// A child of the root to write: its name, and the storage or stream it holds
// (the node's own name is not used), so that nothing is copied to be written;
// or, without a node, a stream made as it is written.
struct StorageEntry {
    std::string name;
    const CStorageNode* node = nullptr;
    std::function<Status(const StreamWrite&)> stream;
};

// Where a compound file image goes: bytes at offsets (the header comes last).
using PositionedWrite = std::function<bool(std::uint64_t offset, std::span<const std::uint8_t> bytes)>;

// Writes a compound file image of the storage tree (root: its children and clsid).
Status WriteCompoundFile(const CStorageNode& root, std::vector<std::uint8_t>* image);
// The same, with the root's children given by reference.
Status WriteCompoundFile(std::span<const StorageEntry> children, const std::array<std::uint8_t, 16>& rootClsid,
                         std::vector<std::uint8_t>* image);
// The same, straight into `out` without an image in memory. A failed write to
// out is a cannotWrite; a stream's own failure is returned as it is.
Status WriteCompoundFile(std::span<const StorageEntry> children, const std::array<std::uint8_t, 16>& rootClsid,
                         const PositionedWrite& out);
