#include "media/name_order.h"

#include <algorithm>

namespace {

// The end of the run of digits starting at i.
qsizetype DigitsEnd(const QString& s, qsizetype i)
{
    while (i < s.size() && s[i].isDigit())
        ++i;
    return i;
}

// Compares two runs of digits by value; leading zeros do not count.
int CompareNumbers(const QString& a, qsizetype ai, qsizetype ae, const QString& b, qsizetype bi, qsizetype be)
{
    while (ai < ae - 1 && a[ai].digitValue() == 0)
        ++ai;
    while (bi < be - 1 && b[bi].digitValue() == 0)
        ++bi;
    if (ae - ai != be - bi)
        return ae - ai < be - bi ? -1 : 1;
    for (; ai < ae; ++ai, ++bi) {
        const int da = a[ai].digitValue(), db = b[bi].digitValue();
        if (da != db)
            return da < db ? -1 : 1;
    }
    return 0;
}

}  // namespace

int CompareNamesForDisplay(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype ie = DigitsEnd(a, i), je = DigitsEnd(b, j);
            if (const int c = CompareNumbers(a, i, ie, b, j, je))
                return c;
            i = ie;
            j = je;
            continue;
        }
        const char16_t ca = a[i].toCaseFolded().unicode(), cb = b[j].toCaseFolded().unicode();
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    return 0;
}

void SortNamesForDisplay(QStringList* names)
{
    // Names equal in this order ("a.bmp", "A.bmp", "a01", "a1") still get one
    // fixed order.
    std::sort(names->begin(), names->end(), [](const QString& a, const QString& b) {
        const int c = CompareNamesForDisplay(a, b);
        return c != 0 ? c < 0 : a < b;
    });
}
