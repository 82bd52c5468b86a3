/*
 * Checks a MIDI file and rewrites it in a plain form for the player. ReadMidiFile loads the bytes,
 * and ParseMidiFile removes a RIFF wrapper, checks the header and copies the tracks through
 * CTrackReader into a new file image. Damage inside the tracks does not refuse the file: what was
 * read up to that point is kept, closed properly and marked as damaged. Only a bad header, a
 * missing track or a song without length gives an error, and then the caller's song is not
 * changed.
 */
#include "media/midi_file.h"

#include <cstring>
#include <limits>

#include "platform/file_io.h"

namespace {

// Ticks a track may run to; the player counts them in an int.
constexpr std::uint64_t kMaxTicks = std::numeric_limits<int>::max() / 2;

// The top byte is widened to unsigned before the shift, since a byte of 0x80 or more would not fit
// a signed int after it. The caller must have checked that four bytes are there.
std::uint32_t Be32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}
std::uint16_t Be16(const std::uint8_t* p)
{
    return std::uint16_t(p[0] << 8 | p[1]);
}
// RIFF stores its sizes with the low byte first, unlike the MIDI chunks.
std::uint32_t Le32(const std::uint8_t* p)
{
    return std::uint32_t(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
}
bool IsId(const std::uint8_t* p, const char* id)
{
    return std::memcmp(p, id, 4) == 0;
}

// Overwrites four bytes that already exist; it does not extend the vector.
void PutBe32(std::vector<std::uint8_t>* out, std::size_t at, std::uint32_t v)
{
    (*out)[at] = std::uint8_t(v >> 24);
    (*out)[at + 1] = std::uint8_t(v >> 16);
    (*out)[at + 2] = std::uint8_t(v >> 8);
    (*out)[at + 3] = std::uint8_t(v);
}

// Writes seven bits a byte, highest group first, with the top bit set on each byte but the last:
// 200 becomes 0x81 0x48. Four bytes hold 28 bits, which is also the most that ReadVlq returns.
void PutVlq(std::vector<std::uint8_t>* out, std::uint32_t v)
{
    std::uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = std::uint8_t(v & 0x7F);
        v >>= 7;
    } while (v != 0 && n < 4);
    while (n > 1)
        out->push_back(bytes[--n] | 0x80);
    out->push_back(bytes[0]);
}

Status NotMidi(const char* why)
{
    return Status(Status::damaged, QString::fromUtf8(why));
}

// Reads one track's events, from data to end, and writes them out plainly.
// Returns false when the track ended in damage rather than at End of Track.
class CTrackReader {
public:
    CTrackReader(const std::uint8_t* data, const std::uint8_t* end) : m_p(data), m_end(end) {}

    // Copies whole events only: each one is checked to its end before a byte of it is written, and
    // now grows only then. Damage therefore leaves no half event in out and adds no time to ticks.
    bool Copy(std::vector<std::uint8_t>* out, std::uint64_t* ticks)
    {
        std::uint8_t running = 0;
        std::uint64_t now = 0;
        for (;;) {
            std::uint32_t delta = 0;
            if (!ReadVlq(&delta) || m_p >= m_end)
                break;
            if (now + delta > kMaxTicks)
                break;
            std::uint8_t status = *m_p;
            // A byte below 0x80 is data, so the last channel status applies and the byte is not
            // consumed. The status is written out each time: 00 90 3C 40 00 3E 40 becomes 00 90 3C
            // 40 00 90 3E 40.
            if (status < 0x80) {
                if (running == 0)
                    break;
                status = running;
            } else {
                ++m_p;
            }
            if (status < 0xF0) {
                // Program change (0xC0) and channel pressure (0xD0) carry one data byte, the other
                // channel messages two.
                const int size = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
                if (m_end - m_p < size || m_p[0] >= 0x80 || (size == 2 && m_p[1] >= 0x80))
                    break;
                running = status;
                now += delta;
                PutVlq(out, delta);
                out->push_back(status);
                out->insert(out->end(), m_p, m_p + size);
                m_p += size;
                continue;
            }
            // Running status goes on after system and meta events: a file that
            // counts on it still reads, and no correct file reads differently.
            if (status == 0xF0 || status == 0xF7) {
                std::uint32_t length = 0;
                // The length is compared with what is left of the track, so the copy cannot run
                // into the next chunk.
                if (!ReadVlq(&length) || std::uint64_t(m_end - m_p) < length)
                    break;
                now += delta;
                PutVlq(out, delta);
                out->push_back(status);
                PutVlq(out, length);
                out->insert(out->end(), m_p, m_p + length);
                m_p += length;
                continue;
            }
            if (status != 0xFF || m_p >= m_end)
                break;  // real-time and common messages do not belong in a file
            const std::uint8_t type = *m_p++;
            std::uint32_t length = 0;
            if (type >= 0x80 || !ReadVlq(&length) || std::uint64_t(m_end - m_p) < length)
                break;
            now += delta;
            // Events after End of Track are ignored. Its delta still counts, since it can hold
            // silence at the end of the piece.
            if (type == 0x2F) {
                *ticks = now;
                PutEndOfTrack(out, delta);
                return true;
            }
            PutVlq(out, delta);
            out->insert(out->end(), {0xFF, type});
            PutVlq(out, length);
            out->insert(out->end(), m_p, m_p + length);
            m_p += length;
        }
        *ticks = now;
        // A damaged track still gets its end mark, right after the last good event, so the player
        // receives a complete track.
        PutEndOfTrack(out, 0);
        return false;
    }

private:
    // Reads at most four bytes: 0x81 0x48 gives 1 * 128 + 72 = 200. It fails when the track ends
    // first or the fourth byte still asks for another.
    bool ReadVlq(std::uint32_t* value)
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            if (m_p >= m_end)
                return false;
            const std::uint8_t b = *m_p++;
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80)) {
                *value = v;
                return true;
            }
        }
        return false;
    }
    static void PutEndOfTrack(std::vector<std::uint8_t>* out, std::uint32_t delta)
    {
        PutVlq(out, delta);
        out->insert(out->end(), {0xFF, 0x2F, 0x00});
    }

    const std::uint8_t* m_p;
    const std::uint8_t* m_end;
};

// The standard MIDI file inside a RIFF "RMID" file, or the bytes themselves.
std::span<const std::uint8_t> Unwrap(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 12 || !IsId(bytes.data(), "RIFF") || !IsId(bytes.data() + 8, "RMID"))
        return bytes;
    std::size_t at = 12;
    while (bytes.size() - at >= 8) {
        const std::uint8_t* chunk = bytes.data() + at;
        // A size larger than the file is cut to what is there, so a shortened file still yields
        // its data.
        const std::size_t size = std::min<std::size_t>(Le32(chunk + 4), bytes.size() - at - 8);
        if (IsId(chunk, "data"))
            return bytes.subspan(at + 8, size);
        // RIFF chunks are padded to an even length: a chunk of 5 bytes takes 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
        // The padding can step one past the end, and the unsigned subtraction in the loop
        // condition would then wrap to a huge number.
        if (at > bytes.size())
            break;
    }
    // A wrapper without a data chunk gives an empty span, which ParseMidiFile refuses as too
    // short.
    return {};
}

}  // namespace

Status ParseMidiFile(std::span<const std::uint8_t> file, MidiSong* song)
{
    const std::span<const std::uint8_t> bytes = Unwrap(file);
    if (bytes.size() < 14 || !IsId(bytes.data(), "MThd"))
        return NotMidi("MIDI ファイルではありません。");
    const std::uint32_t headerSize = Be32(bytes.data() + 4);
    // A header longer than 6 is accepted and its extra bytes skipped. The upper limit also keeps
    // the first subtraction in the track loop from wrapping.
    if (headerSize < 6 || headerSize > bytes.size() - 8)
        return NotMidi("MIDI ファイルの先頭が壊れています。");
    const std::uint16_t format = Be16(bytes.data() + 8);
    const std::uint16_t trackCount = Be16(bytes.data() + 10);
    const std::uint16_t division = Be16(bytes.data() + 12);
    if (format > 2 || division == 0)
        return NotMidi("MIDI ファイルの先頭が壊れています。");
    // With the top bit set, the division counts parts of SMPTE frames and not ticks per quarter
    // note.
    if (division & 0x8000)
        return NotMidi("SMPTE の時間で書かれた MIDI ファイルは演奏できません。");

    MidiSong out;
    // Status bytes written out take at most half as much again.
    out.smf.reserve(bytes.size() + bytes.size() / 2 + 64);
    // The header is written anew with length 6. The track count stays 0 until the number of tracks
    // really copied is known.
    out.smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, bytes[8], bytes[9], 0, 0, bytes[12], bytes[13]};
    std::size_t at = 8 + headerSize;
    while (out.tracks < trackCount && bytes.size() - at >= 8) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::uint64_t declared = Be32(chunk + 4);
        const std::size_t size = std::size_t(std::min<std::uint64_t>(declared, bytes.size() - at - 8));
        if (!IsId(chunk, "MTrk")) {
            // Unknown chunks are skipped, as the file format asks.
            if (declared > size) {
                out.damaged = true;
                break;
            }
            at += 8 + size;
            continue;
        }
        // The length of the rewritten track is known only after copying, because restored status
        // bytes make it longer. Four zero bytes hold its place until PutBe32 fills them in,
        // leaving out the 8 bytes of the chunk header.
        const std::size_t lengthAt = out.smf.size();
        out.smf.insert(out.smf.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
        std::uint64_t ticks = 0;
        CTrackReader reader(chunk + 8, chunk + 8 + size);
        const bool whole = reader.Copy(&out.smf, &ticks);
        PutBe32(&out.smf, lengthAt + 4, std::uint32_t(out.smf.size() - lengthAt - 8));
        ++out.tracks;
        // The song lasts as long as its longest track.
        out.ticks = std::max(out.ticks, ticks);
        // The damaged track itself is already counted and kept; only the chunks after it are given
        // up.
        if (!whole || declared > size) {
            // Nothing after a damaged track can be trusted to be where it says.
            out.damaged = true;
            break;
        }
        at += 8 + size;
    }
    if (out.tracks < trackCount)
        out.damaged = true;
    if (out.tracks == 0)
        return NotMidi("MIDI ファイルにトラックがありません。");
    if (out.ticks == 0)
        return NotMidi("MIDI ファイルに演奏する長さがありません。");
    // The header gets the number of tracks written, so it agrees with the data even when the file
    // promised more.
    out.smf[10] = std::uint8_t(out.tracks >> 8);
    out.smf[11] = std::uint8_t(out.tracks);
    *song = std::move(out);
    return {};
}

Status ReadMidiFile(const QString& path, MidiSong* song)
{
    std::vector<std::uint8_t> bytes;
    // A failed read returns its own status before anything is parsed, and song is left alone.
    if (Status s = ReadWholeFile(path, kMaxMidiFileSize, &bytes); !s.Ok())
        return s;
    return ParseMidiFile(bytes, song).For(path);
}
