// The document and clipboard stream reader on arbitrary bytes. What it accepts
// must write out again, and what it wrote must read back to the same objects.

#include <cstdio>

#include "canvas_contents.h"
#include "document/kivelon_doc.h"
#include "document/page_canvas.h"
#include "fuzz_input.h"
#include "platform/archive.h"

namespace {

std::vector<std::uint8_t> Store(CPageCanvas& canvas, int mode, bool flat)
{
    CArchive out;
    out.m_bForceFlat = flat;
    FUZZ_CHECK(canvas.Serialize(out, mode).Ok());
    return out.TakeBuffer();
}

void Check(std::span<const std::uint8_t> bytes, int mode)
{
    const bool flat = mode == SERIALIZE_CLIPBOARD;
    CKivelonDoc doc;
    CArchive in(bytes);
    in.m_bForceFlat = flat;
    Status s = doc.GetCanvas()->Serialize(in, mode);
    if (!s.Ok()) {
        // A refused stream leaves the canvas as it was.
        FUZZ_CHECK(doc.GetCanvas()->GetObjectCount() == 0);
        FUZZ_CHECK(doc.Items().empty());
        return;
    }
    if (mode == SERIALIZE_CLIPBOARD) {
        // A paste takes only what our writer makes: objects of the four kinds,
        // and nothing after them.
        FUZZ_CHECK(in.Remaining() == 0);
        for (const auto& obj : doc.GetCanvas()->Objects()) {
            const int type = obj->GetType();
            FUZZ_CHECK(type == OBJTYPE_TEXT || type == OBJTYPE_BITMAP || type == OBJTYPE_OLE || type == OBJTYPE_LINE);
        }
    }
    std::vector<std::uint8_t> first = Store(*doc.GetCanvas(), mode, flat);
    CKivelonDoc again;
    CArchive reread(first);
    reread.m_bForceFlat = flat;
    FUZZ_CHECK(again.GetCanvas()->Serialize(reread, mode).Ok());
    FUZZ_CHECK(reread.Remaining() == 0);
    FUZZ_CHECK(CanvasContents(*again.GetCanvas()) == CanvasContents(*doc.GetCanvas()));
    FUZZ_CHECK(Store(*again.GetCanvas(), mode, flat).size() == first.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> bytes(data, size);
    Check(bytes, SERIALIZE_DOCUMENT);
    Check(bytes, SERIALIZE_CLIPBOARD);
    return 0;
}
