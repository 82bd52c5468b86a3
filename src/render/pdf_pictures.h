#pragma once
// The pictures of a PDF drawn in parts side by side. Each distinct picture (a
// bitmap, a composed region) is made once for the whole book, by whichever
// thread is free: its rows filtered as PNG predicts them and deflated by
// igzip, or by literals and runs alone where that does as well (photographs).
// The parts draw small stand-ins instead, which the join makes
// references to the pictures.
//
// The pictures open the output, in the order of their first use (by page, and
// on a page in drawing order): that order is the same for any number of
// threads, and a picture's place in it is settled once every part has drawn
// the pages before its first use. So they are written while the parts are
// still being drawn, and the join has only the parts left to write. A made
// picture waits for its turn in memory, up to kHeldMost bytes of them, and in
// a scratch file beside the output beyond.

#include <QImage>
#include <cstddef>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/picture_sink.h"
#include "platform/png_writer.h"
#include "platform/status.h"

class CAtomicFile;
class CFileBytes;
class CScratchFile;

// Deflate effort for pictures: the fastest there is, as photographs hardly
// shrink further and a book holds many of them.
constexpr int kPdfPictureLevel = 1;
constexpr Deflater kPdfPictureDeflater = Deflater::picture;

class CPdfPictures {
public:
    // A picture as stored: a zlib stream of its filtered RGB rows.
    struct Stored {
        std::uint64_t offset = 0, size = 0;
        int width = 0, height = 0;
        std::vector<std::uint8_t> held;  // the stream, when it waits in memory
    };
    static constexpr std::size_t kHeldMost = 8 << 20;
    // How the output begins, as the parts' writer begins each part (they are
    // set to version 1.4): the version and a binary marker.
    static constexpr std::string_view kHeader = "%PDF-1.4\n%\xC3\xA2\xC3\xA3\n";

    // `bitmaps`, if given, is the file that bitmaps' bytes lie in: told when
    // each is done with, so that a mapped book leaves memory as it goes.
    explicit CPdfPictures(CScratchFile& store, const CFileBytes* bitmaps = nullptr);
    ~CPdfPictures();
    CPdfPictures(const CPdfPictures&) = delete;
    CPdfPictures& operator=(const CPdfPictures&) = delete;

    // The sink for the drawing of part k, used by one thread at a time, told
    // of each page before it is drawn. Pictures of the book's bitmaps wait in
    // a queue; others (made for one drawing only) are made at once.
    class Sink : public IPictureSink {
    public:
        Sink(CPdfPictures& owner, std::size_t part);
        // Pages come in rising order.
        void BeginPage(std::uint64_t page);
        QImage StandIn(const CPictureSource& picture) override;

    private:
        CPdfPictures& m_owner;
        std::size_t m_part;
        std::uint64_t m_page = 0, m_place = 0;
        CRowEncoder m_encoder;
        std::unordered_map<std::size_t, QImage> m_standIns;
    };
    std::unique_ptr<Sink> NewSink(std::size_t part);

    // Drawing and making side by side: `parts` parts are drawn, while other
    // threads make what is queued with MakeQueued(), which returns once every
    // part is done (PartDone(), after success or failure) and nothing is left
    // to take, or after Stop(). A thread that drew a part takes what is
    // queued without waiting for the others (`wait` false).
    void ExpectParts(std::size_t parts);
    void PartDone(std::size_t part);
    void Stop();
    void MakeQueued(CRowEncoder& encoder, bool wait = true);
    // Then, once those threads have ended, what is left in the queue, one
    // picture at a time (k from 0 to Left() - 1) from any thread.
    std::size_t Left() const;
    void MakeLeft(std::size_t k, CRowEncoder& encoder);

    // On a thread of its own, beside the drawing and making: the file's
    // header, then each picture as an image object numbered from 1, as soon as
    // its place is settled and it is made. Returns when all are written
    // (every part done, and every picture made) or after Stop(); a failed
    // write stops it (cannotWrite; the file's own error says why).
    Status WriteInOrder(CAtomicFile* file);
    // Then: the pictures written, numbers 1 to Written(), and where each lies.
    std::size_t Written() const;
    std::uint64_t WrittenAt(std::size_t number) const;

    // What stand-ins look like in a PDF: RGB images of this size.
    static constexpr int kStandInWidth = 8, kStandInHeight = 1;
    // The object number of the picture that a stand-in's pixel bytes name, or 0.
    std::size_t Find(std::span<const std::uint8_t> standIn) const;
    // The first failure while making pictures, if any.
    Status GetStatus() const;

private:
    // A bitmap block is known by where it lies and, as one file may hold the
    // same bitmap many times, by its bytes; an image by its cache key.
    struct Key {
        const void* block;
        std::size_t size;
        qint64 image;
        std::uint32_t crc;
        int x, y, w, h;
        int turns;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };

    struct Queued {
        std::size_t id;
        CPictureSource picture;
    };

    // The picture's number, and whether the caller is the one to make it;
    // `use` is where it is drawn (page and place on the page).
    std::size_t Register(const CPictureSource& picture, std::uint64_t use, bool* make);
    void Make(std::size_t id, const CPictureSource& picture, CRowEncoder& encoder);
    void Enqueue(std::size_t id, const CPictureSource& picture);
    void Put(std::size_t id, Stored stored);
    bool Hold(std::span<const std::uint8_t> stream, std::vector<std::uint8_t>* held);
    void GiveBack(std::vector<std::uint8_t> held);
    void DrawingPage(std::size_t part, std::uint64_t page);
    void PlaceSettled();
    void Release(std::span<const std::uint8_t> dib) const;
    void Fail(Status status);
    QImage StandInFor(std::size_t id) const;

    CScratchFile& m_store;
    const CFileBytes* m_bitmaps;
    std::uint8_t m_tag[16];
    mutable std::mutex m_mutex;
    std::unordered_map<Key, std::size_t, KeyHash> m_ids;
    std::unordered_map<Key, std::vector<std::size_t>, KeyHash> m_byContent;
    std::vector<Stored> m_stored;
    std::vector<std::span<const std::uint8_t>> m_blocks;  // for each picture: its bitmap block, if any
    std::vector<std::uint64_t> m_firstUse;                 // for each picture: page << 32 | place
    std::vector<std::size_t> m_unplaced;                   // pictures whose place is not settled
    std::vector<std::size_t> m_order;                      // the others, in the order they are written
    std::vector<std::size_t> m_numbers;                    // for each picture: its object number, once written
    std::vector<std::uint64_t> m_writtenAt;                // for each number - 1: where the object starts
    std::vector<std::uint64_t> m_partAt;                   // for each part: the page it draws (0: none yet)
    std::vector<std::vector<std::uint8_t>> m_spare;        // memory for held pictures, written and free
    std::size_t m_heldBytes = 0;                           // what held and spare memory take
    std::condition_variable m_progress;                    // for the writer
    Status m_status;
    std::condition_variable m_changed;
    std::vector<Queued> m_queue;
    std::size_t m_taken = 0;  // queued pictures handed out
    std::size_t m_partsLeft = 0;
    bool m_stopped = false;
};
