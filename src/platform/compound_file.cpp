/*
 * Turns a compound file image into a CStorageNode tree and writes such trees back, using libgsf
 * for the format itself. Reading checks the signature, opens the image in memory without copying
 * it and lets one Reader walk the storages, with limits shared by the whole walk. The writing
 * overloads all end in the one that takes a PositionedWrite, which puts a GsfOutput subclass under
 * libgsf's writer. Either way a GLibLogCapture is alive during the library calls, and results
 * reach the caller only after success.
 */
#include "platform/compound_file.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>

#include <QLoggingCategory>
#include <QString>
#include <cstring>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcCompound, "kivelon.compound", QtWarningMsg)

// An output of the library that hands every write, with its offset, to a
// function: the compound file goes straight into its file, never whole into
// memory. Positions are kept by the library's own output; seeking only moves them.
struct KvPositionedOutput {
    // Must stay the first member: GObject treats a pointer to this struct as a pointer to its
    // parent.
    GsfOutput output;
    // Borrowed, so the function has to outlive the output, including the writes made while
    // closing.
    const PositionedWrite* write;
    gboolean failed;
};
struct KvPositionedOutputClass {
    GsfOutputClass output_class;
};
// Generates kv_positioned_output_get_type and expects the init and class_init functions below
// under exactly these names.
G_DEFINE_TYPE(KvPositionedOutput, kv_positioned_output, GSF_OUTPUT_TYPE)

// After a failed write the rest is dropped but reported as written: the
// library loops on some failures, and the flag tells ours.
static gboolean kv_positioned_output_write(GsfOutput* output, size_t size, const guint8* data)
{
    auto* self = reinterpret_cast<KvPositionedOutput*>(output);
    // The library moves cur_offset on only after this returns, so here it is still the offset of
    // the first byte of data. Once failed is set, the function is not called again.
    if (!self->failed && !(*self->write)(std::uint64_t(output->cur_offset), std::span(data, size)))
        self->failed = TRUE;
    return TRUE;
}

static gboolean kv_positioned_output_seek(GsfOutput*, gsf_off_t, GSeekType) { return TRUE; }

// There is nothing to close here: the destination belongs to whoever supplied the write function.
static gboolean kv_positioned_output_close(GsfOutput*) { return TRUE; }

static void kv_positioned_output_init(KvPositionedOutput* self)
{
    // Runs inside g_object_new, before NewPositionedOutput fills in the real function.
    self->write = nullptr;
    self->failed = FALSE;
}

static void kv_positioned_output_class_init(KvPositionedOutputClass* klass)
{
    GsfOutputClass* output = GSF_OUTPUT_CLASS(klass);
    output->Write = kv_positioned_output_write;
    output->Seek = kv_positioned_output_seek;
    output->Close = kv_positioned_output_close;
}

namespace {

constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
// The root is read at depth 0, so storages may nest 32 deep below it and the next level is
// refused. This bounds the recursion of ReadInto.
constexpr int kMaxDepth = 32;
// Counts storages and streams together over the whole tree, not for each storage.
constexpr std::size_t kMaxEntries = 100000;

struct GObjectUnref {
    void operator()(void* p) const
    {
        if (p)
            g_object_unref(p);
    }
};
// Owns one GObject reference. Locals are released in reverse order of declaration, so objects that
// others depend on are declared first.
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

// The caller owns the returned reference; *write is only pointed to.
GsfOutput* NewPositionedOutput(const PositionedWrite* write)
{
    auto* out = static_cast<KvPositionedOutput*>(g_object_new(kv_positioned_output_get_type(), nullptr));
    out->write = write;
    return GSF_OUTPUT(out);
}

bool PositionedOutputFailed(GsfOutput* out) { return reinterpret_cast<KvPositionedOutput*>(out)->failed; }

// libgsf reports trouble through GLib's log; collect it as the error detail
// instead of letting it reach the terminal.
class GLibLogCapture {
public:
    // The default handler belongs to the whole process, so captures must end in the reverse order
    // of their start, or a destroyed one would be put back as handler.
    GLibLogCapture() { m_previous = g_log_set_default_handler(Handler, this); }
    ~GLibLogCapture() { g_log_set_default_handler(m_previous, nullptr); }
    // GLib holds this object's address, so it can be neither copied nor moved.
    GLibLogCapture(const GLibLogCapture&) = delete;
    GLibLogCapture& operator=(const GLibLogCapture&) = delete;
    // libgsf opens many damaged files with only a warning; any warning means damage.
    bool SawTrouble() const { return !m_messages.isEmpty(); }
    const QString& Messages() const { return m_messages; }

private:
    static void Handler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self)
    {
        auto* me = static_cast<GLibLogCapture*>(self);
        qCDebug(lcCompound) << domain << message;
        // The level is a set of flags, hence the mask. The first line of the first serious message
        // is kept, and later ones do not replace it; lesser messages only go to the debug log.
        if ((level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) && me->m_messages.isEmpty())
            me->m_messages = QString::fromUtf8(message).split('\n').first().trimmed();
    }
    GLogFunc m_previous = nullptr;
    QString m_messages;
};

// State of one read, carried through the whole recursion. Whichever method returns false has set
// error, and its callers just pass the false up.
struct Reader {
    std::size_t entries = 0;
    // Streams may share sectors only in a damaged file: together they cannot
    // hold more than the file does.
    std::uint64_t budget = 0;
    QString error;
    // The image, and the root stream whose bytes may stay in it.
    std::span<const std::uint8_t> image;
    std::string inPlace;
    // Null when no stream is to be left in the image.
    std::span<const std::uint8_t>* range = nullptr;

    bool ReadInto(GsfInfile* dir, CStorageNode& node, int depth)
    {
        if (depth > kMaxDepth) {
            error = QStringLiteral("ストレージの入れ子が深すぎます");
            return false;
        }
        int n = gsf_infile_num_children(dir);
        for (int i = 0; i < n; ++i) {
            // Counted before the child is opened, so an overlong directory stops without further
            // work on it.
            if (++entries > kMaxEntries) {
                error = QStringLiteral("項目が多すぎます");
                return false;
            }
            const char* name = gsf_infile_name_by_index(dir, i);
            GPtr<GsfInput> child(gsf_infile_child_by_index(dir, i));
            if (!child || !name) {
                error = QStringLiteral("項目 %1 を読み込めません").arg(i);
                return false;
            }
            CStorageNode c;
            c.name = name;
            // The library gives streams the infile type too, with a child count of -1, so the type
            // alone does not tell them from storages. An empty storage has 0 children and stays a
            // storage.
            if (GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0) {
                c.isStorage = true;
                if (GSF_IS_INFILE_MSOLE(child.get()))
                    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), c.clsid.data());
                if (!ReadInto(GSF_INFILE(child.get()), c, depth + 1))
                    return false;
            } else if (depth == 0 && range && SameStorageName(c.name, inPlace)) {
                // Only a stream directly under the root comes here; one of the same name deeper
                // down is copied.
                if (!ReadStreamInPlace(child.get(), c))
                    return false;
            } else if (!ReadStream(child.get(), c)) {
                return false;
            }
            // Added only when complete, so a failure below never leaves a half-read child in its
            // parent.
            node.children.push_back(std::move(c));
        }
        return true;
    }

    bool TakeSize(GsfInput* in, const CStorageNode& c, std::size_t* size)
    {
        gsf_off_t n = gsf_input_size(in);
        // Checked before any memory is set aside for the stream. In a file of 10000 bytes, a
        // stream of 6000 leaves 4000, so a following one that claims 5000 is refused.
        if (n < 0 || std::uint64_t(n) > budget) {
            error = QStringLiteral("ストリーム「%1」の大きさが不正です").arg(QString::fromStdString(c.name));
            return false;
        }
        budget -= std::uint64_t(n);
        *size = std::size_t(n);
        return true;
    }

    bool InImage(const guint8* p, std::size_t n) const
    {
        // Compared as integers, because a piece may lie in another buffer and pointers into
        // different buffers have no defined order.
        const auto at = reinterpret_cast<std::uintptr_t>(p), start = reinterpret_cast<std::uintptr_t>(image.data());
        // Subtracts instead of adding, so that nothing can wrap around. In an image of 100 bytes,
        // a piece of 20 at offset 90 fails, since only 10 remain.
        return at >= start && at - start <= image.size() && n <= image.size() - (at - start);
    }

    // Read without a buffer, the library hands out its input's own bytes where a
    // piece lies in consecutive sectors: then the whole stream is a range of the
    // image when every piece follows the last. A piece elsewhere (scattered
    // sectors, small streams) turns it into a copy.
    bool ReadStreamInPlace(GsfInput* in, CStorageNode& c)
    {
        std::size_t size = 0;
        if (!TakeSize(in, c, &size))
            return false;
        const guint8* start = nullptr;
        bool inImage = true;
        std::size_t done = 0;
        while (done < size) {
            // Asks for at most 1 MiB at a time, so a stream of 2.5 MiB comes as pieces of 1, 1 and
            // 0.5 MiB.
            std::size_t chunk = std::min<std::size_t>(size - done, 1 << 20);
            const guint8* piece = gsf_input_read(in, chunk, nullptr);
            if (!piece) {
                error = QStringLiteral("ストリーム「%1」を読み込めません").arg(QString::fromStdString(c.name));
                return false;
            }
            // The first piece may lie anywhere in the image; each later one must begin exactly
            // where the run so far ends.
            if (inImage && InImage(piece, chunk) && (done == 0 || piece == start + done)) {
                if (done == 0)
                    start = piece;
            } else {
                if (inImage) {
                    inImage = false;
                    c.data.reserve(size);
                    // The pieces passed so far were only noted, so they are copied now from their
                    // run in the image. If the very first piece is elsewhere, done is 0 and
                    // nothing is copied here.
                    c.data.assign(start, start + done);
                }
                // Copied at once, since the library may reuse its buffer at the next read. After
                // the first stray piece the rest come here too, even those that lie in the image.
                c.data.insert(c.data.end(), piece, piece + chunk);
            }
            done += chunk;
        }
        // Set only for an unbroken run, and then c.data stays empty. A stream of size 0 has no
        // start and leaves both empty.
        if (inImage && start)
            *range = std::span(start, size);
        return true;
    }

    bool ReadStream(GsfInput* in, CStorageNode& c)
    {
        std::size_t size = 0;
        if (!TakeSize(in, c, &size))
            return false;
        c.data.resize(size);
        std::size_t done = 0;
        while (done < c.data.size()) {
            std::size_t chunk = std::min<std::size_t>(c.data.size() - done, 1 << 20);
            // Given a target, the library copies into it and returns null on failure.
            if (!gsf_input_read(in, chunk, c.data.data() + done)) {
                error = QStringLiteral("ストリーム「%1」を読み込めません").arg(QString::fromStdString(c.name));
                return false;
            }
            done += chunk;
        }
        return true;
    }
};

// Declared ahead because WriteNode and WriteChildren call each other, one level of storage at a
// time.
bool WriteNode(GsfOutfile* dir, const std::string& name, const CStorageNode& c, QString* error);

bool WriteChildren(GsfOutfile* dir, const CStorageNode& node, QString* error)
{
    for (const CStorageNode& c : node.children)
        if (!WriteNode(dir, c.name, c, error))
            return false;
    return true;
}

bool WriteNode(GsfOutfile* dir, const std::string& name, const CStorageNode& c, QString* error)
{
    // The name comes from the parameter because an entry under the root may be stored under
    // another name than its node's.
    GPtr<GsfOutput> out(gsf_outfile_new_child(dir, name.c_str(), c.isStorage));
    if (!out) {
        *error = QStringLiteral("「%1」を作れません").arg(QString::fromStdString(name));
        return false;
    }
    // The close below runs even after a failure, but its message is set only while ok is still
    // true, so the first error is the one reported.
    bool ok = true;
    if (c.isStorage) {
        // Children of a compound outfile are of the same class, so the cast holds for nested
        // storages as well.
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()), c.clsid.data());
        ok = WriteChildren(GSF_OUTFILE(out.get()), c, error);
    } else if (!c.data.empty()) {
        // An empty stream skips the write but has already been created, so it still appears in the
        // file.
        ok = gsf_output_write(out.get(), c.data.size(), c.data.data());
        if (!ok)
            *error = QStringLiteral("「%1」を書き込めません").arg(QString::fromStdString(name));
    }
    // Children must be closed before their parent.
    if (!gsf_output_close(out.get()) && ok) {
        *error = QStringLiteral("「%1」を閉じられません").arg(QString::fromStdString(name));
        ok = false;
    }
    return ok;
}

// A stream whose bytes a function makes as they are written; it stops as soon
// as the sink has failed.
bool WriteStream(GsfOutfile* dir, GsfOutput* sink, const StorageEntry& e, QString* error, Status* produced)
{
    GPtr<GsfOutput> out(gsf_outfile_new_child(dir, e.name.c_str(), FALSE));
    if (!out) {
        *error = QStringLiteral("「%1」を作れません").arg(QString::fromStdString(e.name));
        return false;
    }
    *produced = e.stream([&](std::span<const std::uint8_t> bytes) {
        // The sink reports success even after it has failed, so its flag is asked before every
        // piece. Returning false tells the producer to give up.
        return !PositionedOutputFailed(sink) && (bytes.empty() || gsf_output_write(out.get(), bytes.size(), bytes.data()));
    });
    const bool closed = gsf_output_close(out.get());
    // Leaves *error empty: the caller returns the producer's own status instead.
    if (!produced->Ok())
        return false;
    if (!closed) {
        *error = QStringLiteral("「%1」を閉じられません").arg(QString::fromStdString(e.name));
        return false;
    }
    return true;
}

}  // namespace

bool SameStorageName(const std::string& a, const std::string& b)
{
    // Identical bytes settle most lookups without building two QStrings; otherwise case is ignored
    // for letters beyond ASCII too.
    return a == b || QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

const CStorageNode* CStorageNode::Find(const std::string& childName) const
{
    // Looks at direct children only, streams and storages alike, and the first match wins.
    for (const CStorageNode& c : children)
        if (SameStorageName(c.name, childName))
            return &c;
    return nullptr;
}

CStorageNode* CStorageNode::Find(const std::string& childName)
{
    // The cast is sound because *this is not const here; as_const selects the other overload,
    // without which this one would call itself.
    return const_cast<CStorageNode*>(std::as_const(*this).Find(childName));
}

bool IsCompoundFile(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

Status ReadCompoundFile(std::span<const std::uint8_t> bytes, CStorageNode* result)
{
    // The null range switches reading in place off, and the name is then not looked at.
    return ReadCompoundFile(bytes, result, std::string(), nullptr);
}

Status ReadCompoundFile(std::span<const std::uint8_t> bytes, CStorageNode* result, const std::string& inPlace,
                        std::span<const std::uint8_t>* range)
{
    // Emptied first, so that every failure below returns with an empty range.
    if (range)
        *range = {};
    if (!IsCompoundFile(bytes))
        return Status(Status::damaged, QStringLiteral("複合ファイルではありません"));
    // Declared before the library objects and so destroyed after them, which catches what they log
    // on release as well.
    GLibLogCapture capture;
    // FALSE leaves the bytes with the caller. A range found later points into them and is valid
    // only as long as they are.
    GPtr<GsfInput> input(gsf_input_memory_new(bytes.data(), gsf_off_t(bytes.size()), FALSE));
    GError* gerr = nullptr;
    GPtr<GsfInfile> root(gsf_infile_msole_new(input.get(), &gerr));
    if (!root) {
        QString err = QStringLiteral("複合ファイルの構造が壊れています");
        if (gerr)
            err += QStringLiteral("（%1）").arg(QString::fromUtf8(gerr->message));
        else if (capture.SawTrouble())
            err += QStringLiteral("（%1）").arg(capture.Messages());
        if (gerr)
            g_error_free(gerr);
        return Status(Status::damaged, err);
    }
    // Built apart from *result, which is left untouched when the read is refused.
    CStorageNode tree;
    tree.isStorage = true;
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(root.get()), tree.clsid.data());
    Reader reader;
    reader.budget = bytes.size();
    reader.image = bytes;
    reader.inPlace = inPlace;
    std::span<const std::uint8_t> found;
    reader.range = range ? &found : nullptr;
    bool ok = reader.ReadInto(root.get(), tree, 0);
    // A tree read to its end is still refused if the library warned on the way.
    if (!ok || capture.SawTrouble()) {
        QString err = ok ? QStringLiteral("複合ファイルの構造が壊れています") : reader.error;
        if (capture.SawTrouble())
            err += QStringLiteral("（%1）").arg(capture.Messages());
        return Status(Status::damaged, err);
    }
    *result = std::move(tree);
    if (range)
        *range = found;
    return {};
}

Status WriteCompoundFile(const CStorageNode& root, std::vector<std::uint8_t>* image)
{
    std::vector<StorageEntry> entries;
    entries.reserve(root.children.size());
    // Entries point at the nodes of root, so no stream is copied. The name of root itself is not
    // written.
    for (const CStorageNode& c : root.children)
        entries.push_back(StorageEntry{c.name, &c, {}});
    return WriteCompoundFile(entries, root.clsid, image);
}

Status WriteCompoundFile(std::span<const StorageEntry> children, const std::array<std::uint8_t, 16>& rootClsid,
                         std::vector<std::uint8_t>* image)
{
    std::vector<std::uint8_t> bytes;
    Status s = WriteCompoundFile(children, rootClsid, [&](std::uint64_t at, std::span<const std::uint8_t> piece) {
        // Pieces may come at any offset. 512 bytes at 1024 grow an empty image to 1536 with zeros
        // in the gap; a later 512 at 0 overwrite without growing it.
        if (at + piece.size() > bytes.size())
            bytes.resize(std::size_t(at + piece.size()));
        std::memcpy(bytes.data() + at, piece.data(), piece.size());
        return true;
    });
    if (s.Ok())
        *image = std::move(bytes);
    return s;
}

Status WriteCompoundFile(std::span<const StorageEntry> children, const std::array<std::uint8_t, 16>& rootClsid,
                         const PositionedWrite& write)
{
    GLibLogCapture capture;
    GPtr<GsfOutput> sink(NewPositionedOutput(&write));
    GPtr<GsfOutfile> out(gsf_outfile_msole_new(sink.get()));
    if (!out)
        return Status(Status::cannotWrite, QStringLiteral("複合ファイルを作れません"));
    if (rootClsid != std::array<std::uint8_t, 16>{})
        gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()), rootClsid.data());
    QString err;
    Status produced;
    bool ok = true;
    for (const StorageEntry& e : children) {
        ok = e.node ? WriteNode(out.get(), e.name, *e.node, &err) : WriteStream(out.get(), sink.get(), e, &err, &produced);
        if (!ok)
            break;
    }
    // Closed even after a failed child; closing is when the library completes the file, so its
    // failure counts as a failed write.
    if (!gsf_output_close(GSF_OUTPUT(out.get())) && ok) {
        err = QStringLiteral("複合ファイルを閉じられません");
        ok = false;
    }
    // Released before the flag is read, so that a write failing during release is seen too.
    out.reset();
    // Asked first, because a failed sink makes a producer stop and report a failure that is only a
    // consequence. Then comes the producer's own status, and last the library's errors.
    if (PositionedOutputFailed(sink.get()))
        return Status(Status::cannotWrite, QStringLiteral("書き込めません"));
    if (!produced.Ok())
        return produced;
    if (!ok)
        return Status(Status::cannotWrite, err);
    return {};
}
