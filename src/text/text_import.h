#pragma once
// Text files read into the document: the bytes as the import takes them, the
// lines it counts, and the spreading of the lines over pages.

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp932.h"
#include "platform/win_types.h"

class CPageCanvas;
class QIODevice;

// The longest line the import counts, in bytes: longer lines count as several.
constexpr std::size_t IMPORT_LINE_BYTES = 639;
// The import options in the profile's "Settings" section: lines per page, mode,
// whether to ask at every import.
namespace profile {
inline constexpr const char* kOptTextLine = "Opt Text Line";
inline constexpr const char* kOptTextMode = "Opt Text Mode";
inline constexpr const char* kOptTextCheck = "Opt Text Check";
}  // namespace profile

// Import modes
constexpr int IMPORT_ONE_PAGE = 0;
constexpr int IMPORT_BY_LINES = 1;

// Text files larger than this are not read: 8 MB of Shift-JIS is some four
// million characters, more than a long novel.
inline constexpr std::uint64_t kMaxImportFileSize = std::uint64_t(8) << 20;

// What a file was read as.
enum class ImportEncoding { cp932, utf8, utf16 };

struct ImportSource {
    std::string bytes;  // CP932
    // The read stopped at an error; bytes hold what was read before it.
    bool readFailed = false;
    // More than kMaxImportFileSize came (the file grew while it was read);
    // bytes are empty.
    bool tooLarge = false;
    // NUL bytes in what is no text in any of the encodings read: a binary
    // file, of which nothing is imported (bytes are empty).
    bool notText = false;
    // UTF-8 or UTF-16 files are converted: bytes are their text in CP932.
    ImportEncoding encoding = ImportEncoding::cp932;
    // Characters of a UTF-8 or UTF-16 file that CP932 cannot hold, with the
    // line (from 1) each first appears on. When there are any, bytes are
    // empty: nothing of such a file is imported.
    std::vector<UnencodableChar> unencodable;
    std::vector<int> unencodableLines;
};

// Reads an open file to its end, at most kMaxImportFileSize bytes. CP932 files
// come as stored. A file that is valid UTF-8 and not valid CP932, or valid
// UTF-8 after a byte order mark, is converted to CP932, and so is one that is
// UTF-16 after a byte order mark of either order.
ImportSource ReadImportSource(QIODevice& file);

// The lines of a text as the import counts them: up to and including each LF,
// at most IMPORT_LINE_BYTES bytes, a long line being cut where no double-byte
// character and no CR LF is cut in two. A NUL byte ends what is taken of its line.
std::vector<std::string_view> SplitImportLines(std::string_view bytes);

struct ImportPages {
    UINT first = 0;
    UINT last = 0;
    // Mode 0: the text runs past its frame even at the smallest height.
    bool runsPast = false;
};

// Puts the lines into the document from the current page on: mode 0 all into
// one text, whose font is then fitted to its frame as it wraps; mode 1 a text of `lines`
// lines a page, turning to the next page (appending one each time) after each
// full text. Ends on the last page filled; the document is marked modified.
ImportPages ImportTextLines(CPageCanvas& canvas, std::string_view bytes, int lines, int mode);
