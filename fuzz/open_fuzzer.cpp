// Opening a document from the bytes of a file: compound file, "Contents" stream
// and embedded storages. A document that opens must save, and its saved image
// must open again to the same objects.

#include <cstdio>

#include "canvas_contents.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static MemoryFile file;
    CKivelonDoc doc;
    Status s = doc.OnOpenDocument(file.Hold(data, size));
    if (!s.Ok()) {
        FUZZ_CHECK(!s.Message().isEmpty());
        FUZZ_CHECK(doc.GetCanvas()->GetObjectCount() == 0);
        FUZZ_CHECK(doc.Items().empty());
        return 0;
    }
    std::vector<std::uint8_t> image;
    FUZZ_CHECK(doc.BuildFileImage(&image).Ok());
    CKivelonDoc again;
    FUZZ_CHECK(again.OnOpenDocument(file.Hold(image.data(), image.size())).Ok());
    FUZZ_CHECK(CanvasContents(*again.GetCanvas()) == CanvasContents(*doc.GetCanvas()));
    // Every item is saved with a storage, an empty one if its own was missing.
    FUZZ_CHECK(again.MissingItems().empty());
    return 0;
}
