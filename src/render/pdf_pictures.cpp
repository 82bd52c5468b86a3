#include "render/pdf_pictures.h"

#include <QRandomGenerator>
#include <libdeflate.h>
#include <algorithm>
#include <cstring>
#include <new>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/dib_decoder.h"
#include "platform/file_io.h"
#include "platform/png_writer.h"

namespace {

constexpr char kTagText[8] = {'K', 'i', 'v', 'e', 'l', 'o', 'n', 'P'};
constexpr std::size_t kStandInBytes = 24;

// The rows of a picture's source: an uncompressed DIB row by row, anything
// else through an image of the whole.
class SourceRows {
public:
    explicit SourceRows(const CPictureSource& p)
    {
        if (!p.dib.empty()) {
            if (m_dib.Open(p.dib)) {
                m_line.resize(std::size_t(m_dib.Width()));
                return;
            }
            m_image = DecodeDib(p.dib);
        } else {
            m_image = p.image;
        }
        if (!m_image.isNull()) {
            m_bits = m_image.constBits();
            m_stride = std::size_t(m_image.bytesPerLine());
        }
    }
    bool Ok() const { return m_bits || !m_line.empty(); }
    // The stored bytes of a row of a 24-bit DIB, where they are all there.
    const std::uint8_t* Stored24(int y) const { return m_line.empty() ? nullptr : m_dib.Stored24(y); }
    const QRgb* Row(int y)
    {
        if (m_bits)
            return reinterpret_cast<const QRgb*>(m_bits + std::size_t(y) * m_stride);
        m_dib.Read(y, m_line.data());
        return m_line.data();
    }

private:
    CDibRows m_dib;
    std::vector<QRgb> m_line;
    QImage m_image;
    const uchar* m_bits = nullptr;
    std::size_t m_stride = 0;
};

// Blue, green, red to red, green, blue, each byte XORed with flip.
void TurnPixels(const std::uint8_t* __restrict from, std::uint8_t* __restrict out, int w, std::uint8_t flip)
{
    for (int ox = 0; ox < w; ++ox) {
        out[3 * ox] = from[3 * ox + 2] ^ flip;
        out[3 * ox + 1] = from[3 * ox + 1] ^ flip;
        out[3 * ox + 2] = from[3 * ox] ^ flip;
    }
}

#if defined(__x86_64__)
// Five pixels a step: the sixteenth byte written belongs to the next pixel,
// which the next step writes again.
__attribute__((target("ssse3"))) void TurnPixelsSsse3(const std::uint8_t* from, std::uint8_t* out, int w,
                                                        std::uint8_t flip)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    const __m128i x = _mm_set1_epi8(char(flip));
    int ox = 0;
    for (; ox + 6 <= w; ox += 5) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * ox));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * ox), _mm_xor_si128(_mm_shuffle_epi8(v, order), x));
    }
    TurnPixels(from + 3 * ox, out + 3 * ox, w - ox, flip);
}
#endif

void TurnRow(const std::uint8_t* from, std::uint8_t* out, int w, std::uint8_t flip)
{
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        TurnPixelsSsse3(from, out, w, flip);
        return;
    }
#endif
    TurnPixels(from, out, w, flip);
}

// The part shown, turned and inverted as the painter would have drawn it,
// filtered and deflated.
std::span<std::uint8_t> Encode(const CPictureSource& p, CRowEncoder& encoder)
{
    SourceRows rows(p);
    const QRect r = p.source;
    if (!rows.Ok() || !encoder.Start(std::size_t(r.width()), std::size_t(r.height())))
        return {};
    const int w = r.width(), h = r.height();
    const std::uint8_t flip = p.negate ? 0xFF : 0;
    for (int oy = 0; oy < h; ++oy) {
        const int y = r.top() + (p.mirrorY ? h - 1 - oy : oy);
        // Most bitmaps: blue, green, red as stored, straight into the row.
        if (const std::uint8_t* bgr = rows.Stored24(y)) {
            const std::uint8_t* __restrict from = bgr + 3 * std::size_t(r.left());
            // Rows mostly lie bottom-up, against what the processor foresees:
            // the next one is fetched while this one is turned.
            if (oy + 1 < h) {
                const int next = r.top() + (p.mirrorY ? h - 2 - oy : oy + 1);
                if (const std::uint8_t* ahead = rows.Stored24(next))
                    for (std::size_t i = 0; i < 3 * std::size_t(w); i += 64)
                        __builtin_prefetch(ahead + 3 * std::size_t(r.left()) + i);
            }
            std::uint8_t* __restrict out = encoder.Row();
            if (p.mirrorX) {
                for (int ox = 0; ox < w; ++ox) {
                    const std::uint8_t* px = from + 3 * std::size_t(w - 1 - ox);
                    out[3 * ox] = px[2] ^ flip;
                    out[3 * ox + 1] = px[1] ^ flip;
                    out[3 * ox + 2] = px[0] ^ flip;
                }
            } else {
                TurnRow(from, out, w, flip);
            }
            encoder.PutRow();
            continue;
        }
        const QRgb* line = rows.Row(y) + r.left();
        if (!p.mirrorX && !p.negate) {
            encoder.PutRow(line);
            continue;
        }
        std::uint8_t* out = encoder.Row();
        for (int ox = 0; ox < w; ++ox) {
            const QRgb px = line[p.mirrorX ? w - 1 - ox : ox];
            out[3 * ox] = std::uint8_t(px >> 16) ^ flip;
            out[3 * ox + 1] = std::uint8_t(px >> 8) ^ flip;
            out[3 * ox + 2] = std::uint8_t(px) ^ flip;
        }
        encoder.PutRow();
    }
    return encoder.Finish();
}

// What tells blocks apart at a glance: a few pieces of their bytes, the
// header among them. Equal blocks are then compared whole, and different
// ones mostly differ at once; the drawing thread does not read every bitmap.
// The pieces of a mapped book are copied from its file, not brought in.
std::uint32_t SampleCrc(std::span<const std::uint8_t> bytes, const CFileBytes* file)
{
    constexpr std::size_t kPiece = 4096;
    std::uint8_t copy[3 * kPiece];
    auto crc = [&](std::uint32_t from, std::size_t at, std::size_t size) {
        const std::span<const std::uint8_t> piece = bytes.subspan(at, size);
        const bool copied = file && file->Copy(piece, copy);
        return libdeflate_crc32(from, copied ? copy : piece.data(), size);
    };
    if (bytes.size() <= 3 * kPiece)
        return crc(0, 0, bytes.size());
    const std::uint32_t head = crc(0, 0, kPiece);
    return crc(crc(head, (bytes.size() - kPiece) / 2, kPiece), bytes.size() - kPiece, kPiece);
}

// Bitmaps up to this size are copied from a mapped book's file to be made
// into pictures; larger ones are read where they are mapped.
constexpr std::size_t kCopiedMost = 4 << 20;

}  // namespace

CPdfPictures::Sink::Sink(CPdfPictures& owner, std::size_t part)
    : m_owner(owner), m_part(part), m_encoder(kPdfPictureLevel, kPdfPictureDeflater)
{
}

void CPdfPictures::Sink::BeginPage(std::uint64_t page)
{
    m_page = page;
    m_place = 0;
    m_owner.DrawingPage(m_part, page);
}

QImage CPdfPictures::Sink::StandIn(const CPictureSource& p)
{
    if (p.source.isEmpty() || (p.dib.empty() && p.image.format() != QImage::Format_RGB32))
        return {};
    bool make = false;
    const std::size_t id = m_owner.Register(p, m_page << 32 | m_place++, &make);
    // A bitmap's bytes stay while the book is open; an image made for this
    // drawing is made into a picture before it goes.
    if (make && !p.dib.empty())
        m_owner.Enqueue(id, p);
    else if (make)
        m_owner.Make(id, p, m_encoder);
    // One stand-in image per picture in a part, so that its writer stores it once.
    auto [at, added] = m_standIns.try_emplace(id);
    if (added)
        at->second = m_owner.StandInFor(id);
    return at->second;
}

void CPdfPictures::Make(std::size_t id, const CPictureSource& p, CRowEncoder& encoder)
{
    // A copy costs less than bringing the pages into the mapping and letting
    // them go again, which stops every processor.
    thread_local std::vector<std::uint8_t> copy;
    std::span<const std::uint8_t> z;
    if (m_bitmaps && !p.dib.empty() && p.dib.size() <= kCopiedMost) {
        if (copy.size() < p.dib.size())
            copy.resize(p.dib.size());
        if (m_bitmaps->Copy(p.dib, copy.data())) {
            CPictureSource copied = p;
            copied.dib = std::span<const std::uint8_t>(copy.data(), p.dib.size());
            z = Encode(copied, encoder);
        }
    }
    if (z.empty()) {
        z = Encode(p, encoder);
        Release(p.dib);
    }
    if (z.empty()) {
        Fail(Status(Status::cannotDraw, QStringLiteral("画像を作れません。")));
        return;
    }
    Stored stored;
    stored.size = z.size();
    stored.width = p.source.width();
    stored.height = p.source.height();
    if (!Hold(z, &stored.held)) {
        stored.offset = m_store.Reserve(stored.size);
        if (!m_store.WriteAt(stored.offset, z)) {
            Fail(Status(Status::cannotWrite, SystemErrorText(m_store.Error())));
            return;
        }
    }
    Put(id, std::move(stored));
}

bool CPdfPictures::Hold(std::span<const std::uint8_t> stream, std::vector<std::uint8_t>* held)
{
    {
        std::lock_guard lock(m_mutex);
        // Memory already taken, the smallest that is large enough; else new
        // memory, letting spare memory go to make room.
        auto best = m_spare.end();
        for (auto it = m_spare.begin(); it != m_spare.end(); ++it)
            if (it->capacity() >= stream.size() && (best == m_spare.end() || it->capacity() < best->capacity()))
                best = it;
        if (best != m_spare.end()) {
            *held = std::move(*best);
            *best = std::move(m_spare.back());
            m_spare.pop_back();
        } else {
            while (m_heldBytes + stream.size() > kHeldMost && !m_spare.empty()) {
                m_heldBytes -= m_spare.back().capacity();
                m_spare.pop_back();
            }
            if (m_heldBytes + stream.size() > kHeldMost)
                return false;
            held->reserve(stream.size());
            m_heldBytes += held->capacity();
        }
    }
    held->assign(stream.begin(), stream.end());
    return true;
}

void CPdfPictures::GiveBack(std::vector<std::uint8_t> held)
{
    held.clear();
    std::lock_guard lock(m_mutex);
    m_spare.push_back(std::move(held));
}

void CPdfPictures::Enqueue(std::size_t id, const CPictureSource& picture)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(Queued{id, picture});
    }
    m_changed.notify_one();
}

void CPdfPictures::ExpectParts(std::size_t parts)
{
    std::lock_guard lock(m_mutex);
    m_partsLeft = parts;
    m_partAt.assign(parts, 0);
}

void CPdfPictures::DrawingPage(std::size_t part, std::uint64_t page)
{
    {
        std::lock_guard lock(m_mutex);
        if (part < m_partAt.size())
            m_partAt[part] = page;
    }
    m_progress.notify_one();
}

void CPdfPictures::PartDone(std::size_t part)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_partsLeft > 0)
            --m_partsLeft;
        if (part < m_partAt.size())
            m_partAt[part] = UINT64_MAX;
        // Every place is settled now: what is left is made in the order it is
        // written, so that the writer need not wait and little waits for it.
        if (m_partsLeft == 0)
            std::stable_sort(m_queue.begin() + std::ptrdiff_t(m_taken), m_queue.end(),
                             [&](const Queued& a, const Queued& b) { return m_firstUse[a.id] < m_firstUse[b.id]; });
    }
    m_changed.notify_all();
    m_progress.notify_one();
}

void CPdfPictures::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
    m_progress.notify_one();
}

void CPdfPictures::MakeQueued(CRowEncoder& encoder, bool wait)
{
    for (;;) {
        Queued item;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !wait || m_stopped || m_taken < m_queue.size() || m_partsLeft == 0; });
            if (m_stopped || m_taken == m_queue.size())
                return;
            item = m_queue[m_taken++];
        }
        Make(item.id, item.picture, encoder);
    }
}

std::size_t CPdfPictures::Left() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size() - m_taken;
}

void CPdfPictures::MakeLeft(std::size_t k, CRowEncoder& encoder)
{
    Queued item;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped || m_taken + k >= m_queue.size())
            return;
        item = m_queue[m_taken + k];
    }
    Make(item.id, item.picture, encoder);
}

std::size_t CPdfPictures::KeyHash::operator()(const Key& k) const
{
    std::size_t h = std::hash<const void*>()(k.block);
    for (std::uint64_t v : {std::uint64_t(k.size), std::uint64_t(k.image), std::uint64_t(k.crc), std::uint64_t(unsigned(k.x)),
                            std::uint64_t(unsigned(k.y)), std::uint64_t(unsigned(k.w)), std::uint64_t(unsigned(k.h)),
                            std::uint64_t(k.turns)})
        h = (h ^ std::hash<std::uint64_t>()(v)) * 0x100000001B3ull;
    return h;
}

CPdfPictures::CPdfPictures(CScratchFile& store, const CFileBytes* bitmaps) : m_store(store), m_bitmaps(bitmaps)
{
    // A tag no document can know beforehand: no picture of its own passes for a stand-in.
    std::memcpy(m_tag, kTagText, sizeof kTagText);
    const quint64 nonce = QRandomGenerator::system()->generate64();
    for (int i = 0; i < 8; ++i)
        m_tag[8 + i] = std::uint8_t(nonce >> (8 * i));
}

CPdfPictures::~CPdfPictures() = default;

std::unique_ptr<CPdfPictures::Sink> CPdfPictures::NewSink(std::size_t part) { return std::make_unique<Sink>(*this, part); }

std::size_t CPdfPictures::Register(const CPictureSource& p, std::uint64_t use, bool* make)
{
    const QRect& r = p.source;
    Key key{p.dib.data(), p.dib.size(), p.dib.empty() ? p.image.cacheKey() : 0, 0, r.x(), r.y(), r.width(), r.height(),
            int(p.mirrorX) | int(p.mirrorY) << 1 | int(p.negate) << 2};
    *make = false;
    // Another part may have met it first, on a later page.
    auto used = [&](std::size_t id) {
        m_firstUse[id] = std::min(m_firstUse[id], use);
        return id;
    };
    {
        std::lock_guard lock(m_mutex);
        if (auto at = m_ids.find(key); at != m_ids.end())
            return used(at->second);
    }
    Key content = key;
    if (!p.dib.empty()) {
        content.block = nullptr;
        content.crc = SampleCrc(p.dib, m_bitmaps);
    }
    std::unique_lock lock(m_mutex);
    if (auto at = m_ids.find(key); at != m_ids.end())
        return used(at->second);
    if (!p.dib.empty()) {
        // The same bytes in another block: the same picture.
        for (std::size_t id : m_byContent[content]) {
            if (std::equal(p.dib.begin(), p.dib.end(), m_blocks[id].begin(), m_blocks[id].end())) {
                m_ids.emplace(key, id);
                used(id);
                const std::span<const std::uint8_t> same = m_blocks[id];
                lock.unlock();
                Release(same);
                Release(p.dib);
                return id;
            }
        }
    }
    const std::size_t id = m_stored.size();
    m_stored.emplace_back();
    m_blocks.push_back(p.dib);
    m_firstUse.push_back(use);
    m_numbers.push_back(0);
    m_unplaced.push_back(id);
    m_ids.emplace(key, id);
    if (!p.dib.empty())
        m_byContent[content].push_back(id);
    *make = true;
    lock.unlock();
    // Read again when it is made, which may be long after when drawing keeps every thread.
    Release(p.dib);
    return id;
}

void CPdfPictures::Release(std::span<const std::uint8_t> dib) const
{
    if (m_bitmaps)
        m_bitmaps->Release(dib);
}

void CPdfPictures::Put(std::size_t id, Stored stored)
{
    {
        std::lock_guard lock(m_mutex);
        m_stored[id] = std::move(stored);
    }
    m_progress.notify_one();
}

void CPdfPictures::Fail(Status status)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_status.Ok())
            m_status = std::move(status);
        m_stopped = true;
    }
    m_changed.notify_all();
    m_progress.notify_one();
}

Status CPdfPictures::GetStatus() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

QImage CPdfPictures::StandInFor(std::size_t id) const
{
    std::uint8_t bytes[kStandInBytes];
    std::memcpy(bytes, m_tag, sizeof m_tag);
    for (int i = 0; i < 8; ++i)
        bytes[16 + i] = std::uint8_t(std::uint64_t(id) >> (56 - 8 * i));
    QImage image(kStandInWidth, kStandInHeight, QImage::Format_RGB32);
    for (int x = 0; x < kStandInWidth; ++x)
        image.setPixel(x, 0, qRgb(bytes[3 * x], bytes[3 * x + 1], bytes[3 * x + 2]));
    return image;
}

std::size_t CPdfPictures::Find(std::span<const std::uint8_t> standIn) const
{
    if (standIn.size() != kStandInBytes || std::memcmp(standIn.data(), m_tag, sizeof m_tag) != 0)
        return 0;
    std::uint64_t id = 0;
    for (int i = 0; i < 8; ++i)
        id = id << 8 | standIn[16 + std::size_t(i)];
    std::lock_guard lock(m_mutex);
    return id < m_numbers.size() ? m_numbers[id] : 0;
}

void CPdfPictures::PlaceSettled()
{
    // Pages before every part's are drawn: no picture is first used there any
    // more, nor sooner than now known.
    const std::uint64_t before = *std::min_element(m_partAt.begin(), m_partAt.end());
    std::vector<std::pair<std::uint64_t, std::size_t>> settled;
    for (std::size_t i = 0; i < m_unplaced.size();) {
        const std::size_t id = m_unplaced[i];
        if (m_firstUse[id] >> 32 < before) {
            settled.emplace_back(m_firstUse[id], id);
            m_unplaced[i] = m_unplaced.back();
            m_unplaced.pop_back();
        } else {
            ++i;
        }
    }
    std::sort(settled.begin(), settled.end());
    for (const auto& [use, id] : settled)
        m_order.push_back(id);
}

Status CPdfPictures::WriteInOrder(CAtomicFile* file)
{
    std::string text(kHeader);
    constexpr std::uint64_t kWritebackEvery = 32 << 20;
    std::uint64_t sinceWriteback = 0;
    auto put = [&] {
        const bool ok = file->write(text.data(), qint64(text.size())) == qint64(text.size());
        text.clear();
        return ok;
    };
    for (std::size_t next = 0;; ++next) {
        std::size_t id = 0;
        Stored picture;
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                if (m_stopped)
                    return {};
                if (!m_partAt.empty())
                    PlaceSettled();
                if (next < m_order.size() && m_stored[m_order[next]].size != 0)
                    break;
                if (next == m_order.size() && m_unplaced.empty() && m_partsLeft == 0)
                    return put() ? Status() : Status(Status::cannotWrite);
                m_progress.wait(lock);
            }
            id = m_order[next];
            picture = std::move(m_stored[id]);
            m_numbers[id] = next + 1;
            m_writtenAt.push_back(std::uint64_t(file->pos()) + text.size());
        }
        text += std::to_string(next + 1);
        text += " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width ";
        text += std::to_string(picture.width);
        text += "\n/Height ";
        text += std::to_string(picture.height);
        text += "\n/BitsPerComponent 8\n/ColorSpace /DeviceRGB\n/Filter /FlateDecode\n";
        // The rows carry PNG filter types: the predictor undoes them.
        text += "/DecodeParms << /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns ";
        text += std::to_string(picture.width);
        text += " >>\n/Length ";
        text += std::to_string(picture.size);
        text += "\n>>\nstream\n";
        bool ok = put();
        if (ok && !picture.held.empty()) {
            ok = file->write(reinterpret_cast<const char*>(picture.held.data()), qint64(picture.size)) ==
                 qint64(picture.size);
            GiveBack(std::move(picture.held));
        } else if (ok) {
            ok = file->CopyFrom(m_store, picture.offset, picture.size);
        }
        if (!ok) {
            Stop();
            return file->Failed() ? Status(Status::cannotWrite)
                                  : Status(Status::cannotDraw, SystemErrorText(m_store.Error()));
        }
        text = "\nendstream\nendobj\n";
        // The disk may start on what is there while the rest is made.
        if ((sinceWriteback += picture.size) >= kWritebackEvery) {
            file->StartWriteback();
            sinceWriteback = 0;
        }
    }
}

std::size_t CPdfPictures::Written() const
{
    std::lock_guard lock(m_mutex);
    return m_writtenAt.size();
}

std::uint64_t CPdfPictures::WrittenAt(std::size_t number) const
{
    std::lock_guard lock(m_mutex);
    return number >= 1 && number <= m_writtenAt.size() ? m_writtenAt[number - 1] : 0;
}
