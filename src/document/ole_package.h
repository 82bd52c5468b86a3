#pragma once
// An embedded file as a standard package object: the storage of an embedded
// item with the package class id and the "\1Ole10Native" stream holding the
// file's name, where it came from and its bytes. Items of other kinds are kept
// as they came; only packages can be opened here.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/compound_file.h"

// Files larger than this are not embedded: the document holds them in memory.
inline constexpr std::uint64_t kMaxPackagedFileSize = std::uint64_t(1) << 30;

struct PackagedFile {
    QString label;       // the file's name as shown
    QString sourcePath;  // where it was embedded from
    std::vector<std::uint8_t> data;
};

// {0003000C-0000-0000-C000-000000000046} as a storage stores it.
extern const std::array<std::uint8_t, 16> kPackageClassId;

CStorageNode MakePackageStorage(const PackagedFile& file);
// The packaged file of an item's storage; nothing for other objects or a damaged stream.
std::optional<PackagedFile> ReadPackage(const CStorageNode& storage);

// A name safe to write the packaged file under in a folder of our own: the
// last part of the label, without separators or dots alone; "object" when
// nothing is left. Long names are cut to 200 bytes (file systems take 255),
// their extension kept, so that editors still find room for the names of
// their lock and backup files beside it.
QString SafeFileName(const QString& label);
