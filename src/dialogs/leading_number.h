#pragma once
// The number a text starts with, read as the C library's atoi reads it:
// leading blanks skipped, an optional sign, then decimal digits; 0 when no
// digit follows. Digits that would overflow hold the value at the limit.

#include <QString>

long long LeadingNumber(const QString& text);
