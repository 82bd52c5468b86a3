#pragma once
// PDF files made in parts (pages drawn side by side, each part by its own
// writer) joined into one, without decoding or recompressing their streams;
// the stand-ins the parts show in place of pictures become the pictures.

#include <vector>

#include "platform/status.h"
#include "render/pdf_pictures.h"

class CAtomicFile;
class CScratchFile;

// Writes `pages` pages to out, after the header and pictures that
// pictures.WriteInOrder() put there: page i (from 0) is page i / n of part
// i % n, where n is the number of parts, each a PDF file as Qt writes them.
// The document information is that of part 0; a stand-in becomes a reference
// to the picture it names. A failed write to out stops at once (cannotWrite;
// the file's own error says why).
Status JoinPdfParts(const std::vector<const CScratchFile*>& parts, std::size_t pages, const CPdfPictures& pictures,
                    CAtomicFile* out);
