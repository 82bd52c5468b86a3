/*
 * Finds the file behind a font family with fontconfig and cuts it down with HarfBuzz. The path and
 * face index from the first step feed the second. Both report failure by an empty result, and
 * owning pointers release the libraries' objects on each early return.
 */
#include "render/font_subset.h"

#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <hb.h>

#include <QFile>
#include <memory>

namespace {

// The release function is part of the type, so the pointer carries no extra state; unique_ptr
// skips it for null.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

}  // namespace

FontFileRef FindFontFile(const QString& family)
{
    FontFileRef ref;
    if (!FcInit())
        return ref;
    Owned<FcPattern, FcPatternDestroy> pattern(FcPatternCreate());
    const QByteArray name = family.toUtf8();
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, FC_SLANT_ROMAN);
    // Both substitutions must run before FcFontMatch. They may add other families to the pattern,
    // which is why the result's name is compared below.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    Owned<FcPattern, FcPatternDestroy> match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match)
        return ref;
    // A near match of another family is not the font that draws this one.
    FcChar8* matched = nullptr;
    // A font can list its family in several languages; one equal name is enough, whatever its
    // case.
    bool same = false;
    for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &matched) == FcResultMatch; ++i)
        same = same ||
               QString::fromUtf8(reinterpret_cast<const char*>(matched)).compare(family, Qt::CaseInsensitive) == 0;
    FcChar8* file = nullptr;
    if (!same || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch)
        return ref;
    ref.path = QString::fromUtf8(reinterpret_cast<const char*>(file));
    // Files such as .ttc collections hold several faces; without an index in the match, 0 stays.
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &ref.index);
    return ref;
}

QByteArray SubsetFont(const FontFileRef& font, const std::set<char32_t>& characters)
{
    QFile file(font.path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The blob below refers to these bytes without copying them, so they must outlive it and the
    // face.
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {};
    Owned<hb_blob_t, hb_blob_destroy> blob(
        hb_blob_create(bytes.constData(), unsigned(bytes.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr));
    Owned<hb_face_t, hb_face_destroy> face(hb_face_create(blob.get(), unsigned(font.index)));
    Owned<hb_subset_input_t, hb_subset_input_destroy> input(hb_subset_input_create_or_fail());
    if (!face || !input)
        return {};
    // Owned by the input, so it isn't released here.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    for (char32_t c : characters)
        hb_set_add(unicodes, hb_codepoint_t(c));
    Owned<hb_face_t, hb_face_destroy> subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset)
        return {};
    Owned<hb_blob_t, hb_blob_destroy> out(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(out.get(), &length);
    // Copies the data, since the blob goes away on return.
    return data && length > 0 ? QByteArray(data, qsizetype(length)) : QByteArray();
}
