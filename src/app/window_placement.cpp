/*
 * Converts a window placement to and from a text of ten numbers separated by commas.
 * ParseWindowPos leads one pointer through the bytes, and ScanNumber moves it past each number;
 * the first failure gives nullopt, never a partly filled placement. FormatWindowPos writes the
 * same order, so its text can be read back.
 */
#include "app/window_placement.h"

#include <QByteArray>
#include <cstdint>
#include <limits>

namespace {

// One scanf conversion: white space, optional sign, at least one digit.
// %u takes a minus sign too and wraps the value, as scanf does.
bool ScanNumber(const char*& p, bool isUnsigned, std::int64_t* out)
{
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (*p < '0' || *p > '9')
        return false;
    std::int64_t value = 0;
    // The signed limit is 2147483648, one above the maximum, so that -2147483648 can be read;
    // without a minus sign that value is refused below. Testing after each digit also keeps value
    // far from overflowing 64 bits.
    const std::int64_t limit = isUnsigned ? std::int64_t(std::numeric_limits<std::uint32_t>::max())
                                          : std::int64_t(std::numeric_limits<std::int32_t>::max()) + 1;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > limit)
            return false;
        ++p;
    }
    if (!isUnsigned && !negative && value > std::numeric_limits<std::int32_t>::max())
        return false;
    // "-1" read as unsigned becomes 4294967295.
    if (isUnsigned && negative)
        value = std::int64_t(std::uint32_t(-value));
    else if (negative)
        value = -value;
    *out = value;
    return true;
}

}  // namespace

std::optional<WINDOWPLACEMENT> ParseWindowPos(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    // The array ends in a zero byte, which is no digit, comma or space, so scanning stops there.
    const char* p = bytes.constData();
    std::int64_t v[10];
    for (int i = 0; i < 10; ++i) {
        if (i > 0) {
            if (*p != ',')
                return std::nullopt;
            ++p;
        }
        // Only the first two numbers, flags and showCmd, are unsigned.
        if (!ScanNumber(p, i < 2, &v[i]))
            return std::nullopt;
    }
    WINDOWPLACEMENT wp;
    wp.flags = UINT(v[0]);
    wp.showCmd = UINT(v[1]);
    wp.ptMinPosition = POINT{LONG(v[2]), LONG(v[3])};
    wp.ptMaxPosition = POINT{LONG(v[4]), LONG(v[5])};
    wp.rcNormalPosition = RECT{LONG(v[6]), LONG(v[7]), LONG(v[8]), LONG(v[9])};
    return wp;
}

QString FormatWindowPos(const WINDOWPLACEMENT& wp)
{
    return QString::asprintf("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", wp.flags, wp.showCmd, wp.ptMinPosition.x,
                             wp.ptMinPosition.y, wp.ptMaxPosition.x, wp.ptMaxPosition.y, wp.rcNormalPosition.left,
                             wp.rcNormalPosition.top, wp.rcNormalPosition.right, wp.rcNormalPosition.bottom);
}
