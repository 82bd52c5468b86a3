/*
 * Joins PDF files by copying their objects under new numbers and writing one page tree, catalog
 * and cross-reference table around them. Each part is mapped into memory and its table read into
 * offsets; objects are then parsed on demand into values that are views of the mapping, so the
 * parts must outlive the values and the join. The joining first surveys the parts for what to drop
 * or replace, then gives out numbers, then copies, since a reference can be rewritten only once
 * its target has a number. Stream data passes through as stored. Bad structure is thrown as an
 * exception and system errors are returned as a Status; the entry point at the end turns both into
 * a Status.
 */
#include "render/pdf_join.h"

#include <libdeflate.h>

#include <QLoggingCategory>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unordered_map>

#include "platform/file_io.h"

Q_LOGGING_CATEGORY(lcPdfJoin, "kivelon.pdf", QtWarningMsg)

namespace {

// ---- reading the parts ----

// A value of PDF syntax, as far as joining needs to look into one: where it
// lies in the part, and the values inside arrays and dictionaries (a
// dictionary's keys and values alternate).
struct Value {
    // Strings, real numbers and keywords such as true stay `other`: they are copied by their text
    // and not looked into.
    enum Kind { other, integer, name, ref, array, dict };
    Kind kind = other;
    // Includes the value's own delimiters, so a name keeps its slash and keys are looked up as
    // "/Length". It points into the mapped part.
    std::string_view text;
    std::int64_t number = 0;  // an integer, or a reference's object number
    std::vector<Value> items;

    // Null means either that the key is missing or that this is no dictionary. Of duplicate keys
    // the first wins. The pointer is good only while this value lives unchanged.
    const Value* Get(std::string_view key) const
    {
        if (kind != dict)
            return nullptr;
        // A last key without a value is passed over: with three items only the pair at 0 is looked
        // at.
        for (std::size_t i = 0; i + 1 < items.size(); i += 2)
            if (items[i].kind == name && items[i].text == key)
                return &items[i + 1];
        return nullptr;
    }
    bool Is(std::string_view key, std::string_view nameValue) const
    {
        const Value* v = Get(key);
        return v && v->kind == name && v->text == nameValue;
    }
};

// Thrown wherever a part's structure is not what the join needs, and caught in JoinPdfParts, which
// puts this text into its message.
struct Malformed : std::exception {
    const char* what() const noexcept override { return "malformed part"; }
};

bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
// strchr also finds the zero that ends its list, so without the second test a zero byte would be a
// delimiter as well as white space.
bool IsDelimiter(char c) { return std::strchr("()<>[]{}/%", c) != nullptr && c != '\0'; }

class Lexer {
public:
    Lexer(std::string_view all, std::size_t at) : m_all(all), m_at(at) {}
    std::size_t At() const { return m_at; }

    void SkipSpace()
    {
        while (m_at < m_all.size()) {
            if (IsSpace(m_all[m_at])) {
                ++m_at;
            } else if (m_all[m_at] == '%') {
                // Stops before the line end, which the outer loop then skips as white space.
                while (m_at < m_all.size() && m_all[m_at] != '\n' && m_all[m_at] != '\r')
                    ++m_at;
            } else {
                break;
            }
        }
    }
    // A word: a number, a keyword or the like, up to the next space or delimiter.
    std::string_view Word()
    {
        SkipSpace();
        const std::size_t from = m_at;
        while (m_at < m_all.size() && !IsSpace(m_all[m_at]) && !IsDelimiter(m_all[m_at]))
            ++m_at;
        // Empty if a delimiter or the end of the text comes next. The delimiter is not consumed,
        // so a loop calling this must treat an empty word as its end or an error.
        return m_all.substr(from, m_at - from);
    }
    void Expect(std::string_view word)
    {
        if (Word() != word)
            throw Malformed();
    }

    Value Parse(int depth = 0)
    {
        // Bounds the recursion, so that deeply nested brackets cannot use up the stack. The
        // outermost value has depth 0; one at depth 64 is still read, one at 65 is refused.
        if (depth > 64)
            throw Malformed();
        SkipSpace();
        if (m_at >= m_all.size())
            throw Malformed();
        Value v;
        const std::size_t from = m_at;
        const char c = m_all[m_at];
        if (c == '/') {
            ++m_at;
            while (m_at < m_all.size() && !IsSpace(m_all[m_at]) && !IsDelimiter(m_all[m_at]))
                ++m_at;
            v.kind = Value::name;
        } else if (c == '(') {
            SkipString();
        } else if (c == '<' && m_at + 1 < m_all.size() && m_all[m_at + 1] == '<') {
            // This case has to come before the one for a single '<', which opens a hexadecimal
            // string.
            m_at += 2;
            v.kind = Value::dict;
            for (;;) {
                SkipSpace();
                if (m_all.substr(m_at, 2) == ">>") {
                    m_at += 2;
                    break;
                }
                // At the end of the text this call throws, so a dictionary that is never closed
                // does not loop for ever. The array below relies on the same.
                v.items.push_back(Parse(depth + 1));
            }
        } else if (c == '<') {
            const std::size_t close = m_all.find('>', m_at);
            if (close == std::string_view::npos)
                throw Malformed();
            m_at = close + 1;
        } else if (c == '[') {
            ++m_at;
            v.kind = Value::array;
            for (;;) {
                SkipSpace();
                if (m_at < m_all.size() && m_all[m_at] == ']') {
                    ++m_at;
                    break;
                }
                v.items.push_back(Parse(depth + 1));
            }
        } else {
            const std::string_view word = Word();
            // A stray closing delimiter, such as ')' or '>', ends up here. Returning a value
            // without moving on would keep the loops above turning on the same character.
            if (word.empty())
                throw Malformed();
            if (Integer(word, &v.number)) {
                v.kind = Value::integer;
                // "n g R" is a reference.
                const std::size_t back = m_at;
                std::int64_t generation = 0;
                // Two more words are needed to tell. "12 0 R" becomes one reference with number
                // 12; in "[1 2 3]" the words after 1 are "2" and "3", so the position goes back to
                // just after the 1.
                if (Integer(Word(), &generation) && Word() == "R")
                    v.kind = Value::ref;
                else
                    m_at = back;
            }
        }
        // From the first character to the last one consumed; for a reference that is all three
        // words, which PutValue replaces as a whole.
        v.text = m_all.substr(from, m_at - from);
        return v;
    }

private:
    static bool Integer(std::string_view word, std::int64_t* out)
    {
        if (word.empty())
            return false;
        const char* end = word.data() + word.size();
        auto [p, ec] = std::from_chars(word.data() + (word[0] == '+'), end, *out);
        // The word must be used up entirely. Of "1.5" from_chars takes the 1 and stops at the dot,
        // so this is no integer although *out is already 1: look at a value's kind before its
        // number.
        return ec == std::errc() && p == end;
    }
    void SkipString()
    {
        // Parentheses may nest, and a backslash hides the character after it. In "(a\)b(c))" the
        // count goes 1, skips the escaped one, then 2, 1, 0, and the string ends there.
        int open = 0;
        do {
            if (m_at >= m_all.size())
                throw Malformed();
            const char c = m_all[m_at++];
            if (c == '\\')
                ++m_at;
            else if (c == '(')
                ++open;
            else if (c == ')')
                --open;
        } while (open > 0);
    }

    std::string_view m_all;
    std::size_t m_at;
};

// One object of a part: its value and, for a stream, where its data lies.
struct Object {
    Value value;
    bool stream = false;
    // Set only for a stream: the place from the start of the part, and the length as stored,
    // filters still applied.
    std::size_t dataAt = 0, dataSize = 0;
};

// A part's file, mapped, with its objects found through its cross-reference table.
class Part {
public:
    // Ends every view taken from this part, including the text of values parsed from it.
    ~Part()
    {
        if (m_map)
            ::munmap(m_map, m_size);
    }

    // Fails in two ways: system errors come back as a Status, a bad structure leaves as Malformed
    // from here or from ReadTable.
    Status Open(const CScratchFile& file)
    {
        struct stat st {};
        if (::fstat(file.Descriptor(), &st) != 0)
            return Status(Status::cannotDraw, SystemErrorText(errno));
        // mmap refuses a length of zero, so an empty file is turned away first.
        if (st.st_size <= 0)
            throw Malformed();
        m_size = std::size_t(st.st_size);
        m_map = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, file.Descriptor(), 0);
        if (m_map == MAP_FAILED) {
            // MAP_FAILED is not null; left in place, the destructor would try to unmap it.
            m_map = nullptr;
            return Status(Status::cannotDraw, SystemErrorText(errno));
        }
        m_all = std::string_view(static_cast<const char*>(m_map), m_size);
        ReadTable();
        return {};
    }
    std::string_view All() const { return m_all; }
    const Value& Trailer() const { return m_trailer; }
    // Object numbers run from 1 to Size() - 1.
    std::size_t Size() const { return m_offsets.size(); }
    // Offset 0 marks a number that is free or not listed in the table. Callers use this before
    // indexing anything by an object number.
    bool Has(std::int64_t n) const { return n > 0 && std::size_t(n) < m_offsets.size() && m_offsets[std::size_t(n)]; }

    // `lengthOf`: the object is the length of that stream, not a stream itself.
    Object Read(std::int64_t n, std::int64_t lengthOf = 0) const
    {
        if (!Has(n))
            throw Malformed();
        Lexer in(m_all, m_offsets[std::size_t(n)]);
        std::int64_t number = 0;
        const std::string_view word = in.Word();
        // The object found at the offset must carry the number asked for, which catches a table
        // that points to the wrong place.
        if (std::from_chars(word.data(), word.data() + word.size(), number).ec != std::errc() || number != n)
            throw Malformed();
        // The generation is read and dropped. In the joined file every object and reference gets
        // generation 0.
        in.Word();
        in.Expect("obj");
        Object obj;
        obj.value = in.Parse();
        if (in.Word() == "stream") {
            // Two streams that name each other as their length would otherwise be read in turn
            // without end.
            if (lengthOf)
                throw Malformed();
            // Only one line end, CR LF or LF, belongs to the keyword. SkipSpace would be wrong
            // here, since the data itself may begin with bytes that look like white space.
            std::size_t at = in.At();
            if (at < m_all.size() && m_all[at] == '\r')
                ++at;
            if (at < m_all.size() && m_all[at] == '\n')
                ++at;
            const Value* length = obj.value.Get("/Length");
            // Stays -1, and so is refused below, if the length is missing, of another kind, or a
            // reference to the stream itself.
            std::int64_t size = -1;
            if (length && length->kind == Value::integer)
                size = length->number;
            else if (length && length->kind == Value::ref && length->number != n)
                size = Read(length->number, n).value.number;
            // Compared with what remains after `at`, which never passes the end, so the
            // subtraction cannot wrap and no sum can overflow.
            if (size < 0 || std::size_t(size) > m_all.size() - at)
                throw Malformed();
            obj.stream = true;
            obj.dataAt = at;
            obj.dataSize = std::size_t(size);
        }
        return obj;
    }
    // Returns v itself or a value inside *holder, so both must live as long as the result is used.
    // Only one step is followed.
    const Value& Resolve(const Value& v, Object* holder) const
    {
        if (v.kind != Value::ref)
            return v;
        *holder = Read(v.number);
        return holder->value;
    }

private:
    void ReadTable()
    {
        // The last occurrence counts, and only the table it leads to is read; links to earlier
        // tables are not followed.
        const std::size_t start = m_all.rfind("startxref");
        if (start == std::string_view::npos)
            throw Malformed();
        Lexer tail(m_all, start + 9);
        std::int64_t xref = 0;
        const std::string_view at = tail.Word();
        if (std::from_chars(at.data(), at.data() + at.size(), xref).ec != std::errc() || xref < 0 ||
            std::size_t(xref) >= m_all.size())
            throw Malformed();
        Lexer in(m_all, std::size_t(xref));
        // A part whose cross-references are kept in a stream has an object here instead of this
        // word, and is refused.
        in.Expect("xref");
        for (;;) {
            const std::string_view word = in.Word();
            if (word == "trailer")
                break;
            // Each section starts with its first object number and its count, followed by three
            // words for each entry: offset, generation and kind.
            std::int64_t first = 0, count = 0;
            const std::string_view countWord = in.Word();
            if (std::from_chars(word.data(), word.data() + word.size(), first).ec != std::errc() ||
                std::from_chars(countWord.data(), countWord.data() + countWord.size(), count).ec != std::errc() ||
                first < 0 || count < 0 || count > 10000000)
                throw Malformed();
            // Sections may come in any order, so the list only grows. "0 1" followed by "5 2"
            // gives seven slots, with 1 to 4 at offset 0 and thus absent.
            if (m_offsets.size() < std::size_t(first + count))
                m_offsets.resize(std::size_t(first + count), 0);
            for (std::int64_t i = 0; i < count; ++i) {
                const std::string_view offset = in.Word();
                in.Word();
                const std::string_view kind = in.Word();
                std::uint64_t value = 0;
                if (std::from_chars(offset.data(), offset.data() + offset.size(), value).ec != std::errc() ||
                    value >= m_all.size())
                    throw Malformed();
                m_offsets[std::size_t(first + i)] = kind == "n" ? std::size_t(value) : 0;
            }
        }
        m_trailer = in.Parse();
    }

    void* m_map = nullptr;
    std::size_t m_size = 0;
    std::string_view m_all;
    std::vector<std::size_t> m_offsets;
    Value m_trailer;
};

// ---- writing the joined file ----

class Output {
public:
    // The header and pictures are already in the file, so counting starts at the device's
    // position; places in the table are measured from the start of the file.
    explicit Output(QIODevice* out) : m_out(out), m_written(std::uint64_t(out->pos())) { m_buffer.reserve(kBuffer); }
    // Where the next byte will land: with 500 bytes written and 20 waiting in the buffer, 520.
    std::uint64_t At() const { return m_written + m_buffer.size(); }
    void Put(std::string_view s)
    {
        if (m_buffer.size() + s.size() > kBuffer)
            Flush();
        // The buffer is empty at this point: a piece this large has either forced the flush above
        // or met a buffer with nothing in it. Writing past the buffer therefore keeps the order.
        if (s.size() >= kBuffer)
            Write(s.data(), s.size());
        else
            m_buffer.append(s);
    }
    void Put(std::int64_t v)
    {
        // The longest number, the smallest 64-bit one, takes 20 characters, so the conversion
        // cannot run out of room.
        char digits[24];
        auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
        Put(std::string_view(digits, std::size_t(end - digits)));
    }
    // False if any write so far has failed, not just this one. Put does not report failures, so
    // the writer has to end with this call and look at its result.
    bool Flush()
    {
        if (!m_buffer.empty())
            Write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return !m_failed;
    }

private:
    static constexpr std::size_t kBuffer = 1 << 20;
    void Write(const char* data, std::size_t size)
    {
        if (!m_failed && m_out->write(data, qint64(size)) != qint64(size))
            m_failed = true;
        // Counted after a failure too; the places no longer matter then, because the failure is
        // kept.
        m_written += size;
    }
    QIODevice* m_out;
    std::string m_buffer;
    std::uint64_t m_written;
    bool m_failed = false;
};

// The joined file after the pictures: every object the parts keep, with its
// references given the joined numbers and the pictures in place of the
// stand-ins, one page tree.
class Join {
public:
    // Keeps references to the parts and pictures, and takes the file's position now: the pictures
    // must be completely written before this is constructed.
    Join(const std::vector<std::unique_ptr<Part>>& parts, const CPdfPictures& pictures, CAtomicFile* file)
        : m_parts(parts), m_pictures(pictures), m_out(file)
    {
    }

    Status Write(std::size_t pages)
    {
        // Page objects of each part, in page order, by the numbers they have in that part.
        std::vector<std::vector<std::int64_t>> kids(m_parts.size());
        for (std::size_t k = 0; k < m_parts.size(); ++k)
            Survey(k, &kids[k]);
        // Numbers without gaps: the pictures, the objects kept in their parts'
        // order, the page tree and the catalog.
        const std::size_t pictureCount = m_pictures.Written();
        // With 3 pictures and parts that keep 5 and 4 objects, the pictures are 1 to 3, the
        // objects 4 to 8 and 9 to 12, the page tree 13 and the catalog 14. Dropped objects keep 0
        // in their part's list.
        std::size_t next = pictureCount + 1;
        for (std::size_t k = 0; k < m_parts.size(); ++k) {
            std::vector<std::size_t>& numbers = m_numbers.emplace_back(m_parts[k]->Size(), 0);
            for (std::size_t n = 1; n < numbers.size(); ++n)
                if (m_parts[k]->Has(std::int64_t(n)) && !m_skip[k][n])
                    numbers[n] = next++;
        }
        m_root = next;
        m_catalog = m_root + 1;
        m_offsets.assign(m_catalog + 1, 0);
        for (std::size_t i = 1; i <= pictureCount; ++i)
            m_offsets[i] = m_pictures.WrittenAt(i);
        // Only possible once part 0 has its numbers. An m_info of 0 leaves the entry out of the
        // trailer.
        if (m_infoPart)
            m_info = Number(0, m_infoPart);

        // The pictures went first, after the header the parts have too.
        if (!m_parts[0]->All().starts_with(CPdfPictures::kHeader))
            throw Malformed();
        for (std::size_t k = 0; k < m_parts.size(); ++k)
            CopyPart(k);

        // The page tree, page i being page i / n of part i % n.
        Begin(m_root);
        m_out.Put("<<\n/Type /Pages\n/Kids [\n");
        const std::size_t n = m_parts.size();
        // With three parts, page 7 is page 2 of part 1, both counted from 0: 7 % 3 is 1 and 7 / 3
        // is 2.
        for (std::size_t i = 0; i < pages; ++i) {
            if (i / n >= kids[i % n].size())
                return Status(Status::cannotDraw, QStringLiteral("PDF の部分にページが足りません。"));
            m_out.Put(std::int64_t(Number(i % n, kids[i % n][i / n])));
            m_out.Put(" 0 R\n");
        }
        m_out.Put("]\n/Count ");
        m_out.Put(std::int64_t(pages));
        m_out.Put("\n>>\nendobj\n");
        Begin(m_catalog);
        m_out.Put("<<\n/Type /Catalog\n/Pages ");
        m_out.Put(std::int64_t(m_root));
        m_out.Put(" 0 R\n>>\nendobj\n");

        const std::uint64_t xref = m_out.At();
        // Places in the table have ten digits.
        if (xref > 9999999999ull)
            return Status(Status::cannotDraw, QStringLiteral("PDF が大きすぎます。"));
        m_out.Put("xref\n0 ");
        // The count includes entry 0, the head of the free list, so it is one more than the
        // catalog's number. The trailer's /Size is the same.
        m_out.Put(std::int64_t(m_offsets.size()));
        m_out.Put("\n0000000000 65535 f \n");
        for (std::size_t i = 1; i < m_offsets.size(); ++i) {
            // An entry is exactly 20 bytes, as readers find entries by multiplying: ten digits, a
            // space, five digits, a space, the letter, a space and the line end. The 21st byte is
            // for snprintf's zero.
            char entry[21];
            std::snprintf(entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(m_offsets[i]));
            m_out.Put(std::string_view(entry, 20));
        }
        m_out.Put("trailer\n<<\n/Size ");
        m_out.Put(std::int64_t(m_offsets.size()));
        if (m_info) {
            m_out.Put("\n/Info ");
            m_out.Put(std::int64_t(m_info));
            m_out.Put(" 0 R");
        }
        m_out.Put("\n/Root ");
        m_out.Put(std::int64_t(m_catalog));
        m_out.Put(" 0 R\n>>\nstartxref\n");
        m_out.Put(std::int64_t(xref));
        m_out.Put("\n%%EOF\n");
        // The first look at whether the writes succeeded; until here a failure only keeps further
        // bytes from being written.
        if (!m_out.Flush())
            return Status(Status::cannotWrite);
        return {};
    }

private:
    // Which objects of part k go, which become others, and its pages in order.
    void Survey(std::size_t k, std::vector<std::int64_t>* kids)
    {
        const Part& part = *m_parts[k];
        // Each call appends one entry to the lists by part, so the parts must be surveyed once
        // each, in order from 0.
        std::unordered_map<std::int64_t, std::size_t>& swap = m_swap.emplace_back();
        std::vector<bool>& skip = m_skip.emplace_back(part.Size(), false);
        const Value* root = part.Trailer().Get("/Root");
        if (!root || root->kind != Value::ref)
            throw Malformed();
        const Object catalog = part.Read(root->number);
        const Value* pagesRef = catalog.value.Get("/Pages");
        if (!pagesRef || pagesRef->kind != Value::ref)
            throw Malformed();
        const Object pages = part.Read(pagesRef->number);
        const Value* kidsValue = pages.value.Get("/Kids");
        if (!kidsValue)
            throw Malformed();
        Object holder;
        // The root's direct children are taken as the pages, so the tree is expected to be flat.
        // `holder` keeps the array alive through the loop if it is an object of its own.
        for (const Value& kid : part.Resolve(*kidsValue, &holder).items)
            if (kid.kind == Value::ref)
                kids->push_back(kid.number);
        // The joined file has its own catalog and page tree. Both numbers have passed Read, so
        // they lie within the list.
        skip[std::size_t(root->number)] = true;
        skip[std::size_t(pagesRef->number)] = true;
        // Kept so that Number can turn a page's /Parent into the joined page tree, whose number is
        // not known yet.
        m_pagesRoot.push_back(pagesRef->number);
        // Only the first part's document information is kept.
        if (const Value* info = part.Trailer().Get("/Info"); info && info->kind == Value::ref) {
            if (k == 0)
                m_infoPart = info->number;
            else if (part.Has(info->number))
                skip[std::size_t(info->number)] = true;
        }
        // Stand-ins: images of their size whose pixels name a picture.
        for (std::int64_t n = 1; n < std::int64_t(part.Size()); ++n) {
            if (!part.Has(n))
                continue;
            const Object obj = part.Read(n);
            if (!obj.stream || !obj.value.Is("/Subtype", "/Image"))
                continue;
            const Value* w = obj.value.Get("/Width");
            const Value* h = obj.value.Get("/Height");
            if (!w || !h || w->kind != Value::integer || h->kind != Value::integer ||
                w->number != CPdfPictures::kStandInWidth || h->number != CPdfPictures::kStandInHeight ||
                !obj.value.Is("/Filter", "/FlateDecode"))
                continue;
            std::uint8_t pixels[64];
            std::size_t size = 0;
            if (libdeflate_zlib_decompress(m_inflater.get(), part.All().data() + obj.dataAt, obj.dataSize, pixels,
                                           sizeof pixels, &size) != LIBDEFLATE_SUCCESS)
                continue;
            // The number the picture has in the file, or 0 if the pixels do not carry the tag of
            // these pictures. Such an image is copied like any other object.
            const std::size_t picture = m_pictures.Find(std::span<const std::uint8_t>(pixels, size));
            if (!picture)
                continue;
            swap[n] = picture;
            skip[std::size_t(n)] = true;
            // A length kept as a separate object would be copied with nothing left to refer to it.
            // If another stream did share it, Number would throw.
            if (const Value* length = obj.value.Get("/Length"); length && length->kind == Value::ref && part.Has(length->number))
                skip[std::size_t(length->number)] = true;
        }
    }

    std::size_t Number(std::size_t k, std::int64_t n) const
    {
        // Replaced images and the part's page tree are asked for first: both are dropped objects
        // with 0 in m_numbers, and would be refused below.
        if (auto it = m_swap[k].find(n); it != m_swap[k].end())
            return it->second;
        if (n == m_pagesRoot[k])
            return m_root;
        // A reference to an object that is absent or dropped stops the join, as there is no number
        // it could be given.
        if (n <= 0 || std::size_t(n) >= m_numbers[k].size() || m_numbers[k][std::size_t(n)] == 0)
            throw Malformed();
        return m_numbers[k][std::size_t(n)];
    }

    // Notes the place for the table, so it must be called directly before the object's content is
    // put, and once for each number.
    void Begin(std::size_t number)
    {
        m_offsets[number] = m_out.At();
        m_out.Put(std::int64_t(number));
        m_out.Put(" 0 obj\n");
    }

    // The value's text with every reference given its joined number.
    void PutValue(std::size_t k, const Value& v)
    {
        // If object 2 becomes 40, "<< /Parent 2 0 R /N 5 >>" goes out as "<< /Parent ", "40", " 0
        // R" and " /N 5 >>". All else between the references is copied byte for byte.
        std::size_t from = 0;
        const std::string_view text = v.text;
        std::vector<const Value*> refs;
        Refs(v, &refs);
        for (const Value* r : refs) {
            // Both texts are views of the same mapping, so the difference of their pointers is the
            // place within this value.
            const std::size_t at = std::size_t(r->text.data() - text.data());
            m_out.Put(text.substr(from, at - from));
            m_out.Put(std::int64_t(Number(k, r->number)));
            m_out.Put(" 0 R");
            from = at + r->text.size();
        }
        m_out.Put(text.substr(from));
    }
    // Walks the items in the order they were read, so the references come out in the order of the
    // text; PutValue depends on that to move only forwards.
    static void Refs(const Value& v, std::vector<const Value*>* refs)
    {
        if (v.kind == Value::ref)
            refs->push_back(&v);
        for (const Value& item : v.items)
            Refs(item, refs);
    }

    void CopyPart(std::size_t k)
    {
        const Part& part = *m_parts[k];
        for (std::int64_t n = 1; n < std::int64_t(part.Size()); ++n) {
            if (!part.Has(n) || m_skip[k][std::size_t(n)])
                continue;
            const Object obj = part.Read(n);
            Begin(Number(k, n));
            PutValue(k, obj.value);
            if (obj.stream) {
                m_out.Put("\nstream\n");
                // The bytes are the stored ones, so the /Length copied with the value, or the
                // object it refers to, still holds. The line end after them is not part of that
                // length.
                m_out.Put(part.All().substr(obj.dataAt, obj.dataSize));
                m_out.Put("\nendstream");
            }
            m_out.Put("\nendobj\n");
        }
    }

    const std::vector<std::unique_ptr<Part>>& m_parts;
    const CPdfPictures& m_pictures;
    Output m_out;
    std::vector<std::vector<bool>> m_skip;
    // By part and old object number; 0 for what is not copied.
    std::vector<std::vector<std::size_t>> m_numbers;
    std::vector<std::unordered_map<std::int64_t, std::size_t>> m_swap;
    std::vector<std::int64_t> m_pagesRoot;
    std::size_t m_root = 0, m_catalog = 0, m_info = 0;
    std::int64_t m_infoPart = 0;
    // By joined number, for the table; entry 0 is not used.
    std::vector<std::uint64_t> m_offsets;
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> m_inflater{
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor};
};

}  // namespace

Status JoinPdfParts(const std::vector<const CScratchFile*>& parts, std::size_t pages, const CPdfPictures& pictures,
                    CAtomicFile* out)
{
    if (parts.empty())
        return Status(Status::cannotDraw);
    try {
        // The join holds a reference to this list and reads from the mappings, so it is declared
        // first and goes last.
        std::vector<std::unique_ptr<Part>> read;
        for (const CScratchFile* file : parts) {
            auto part = std::make_unique<Part>();
            if (Status s = part->Open(*file); !s.Ok())
                return s;
            read.push_back(std::move(part));
        }
        Join join(read, pictures, out);
        return join.Write(pages);
    } catch (const std::exception& e) {
        // Besides Malformed this takes what the standard library throws, such as bad_alloc. Part
        // of the joined file may already be written by then, so the caller has to go by the
        // returned status.
        qCWarning(lcPdfJoin) << "joining PDF parts failed:" << e.what();
        return Status(Status::cannotDraw, QStringLiteral("PDF を組み立てられません（%1）。").arg(QString::fromUtf8(e.what())));
    }
}
