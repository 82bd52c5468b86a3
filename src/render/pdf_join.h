#pragma once
// PDF files made in parts (pages drawn side by side, each part by its own
// writer) joined into one, without decoding or recompressing their streams.

#include <QByteArray>
#include <QIODevice>
#include <vector>

#include "platform/status.h"

// Writes `pages` pages to out: page i (from 0) is page i / n of part i % n,
// where n is the number of parts. The document information is that of part 0.
// A failed write to out stops at once; the device's own error says why.
Status JoinPdfParts(const std::vector<QByteArray>& parts, std::size_t pages, QIODevice* out);
