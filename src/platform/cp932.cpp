/*
 * Converts between CP932 bytes and QString through iconv, with UTF-8 as the step between. Convert
 * runs the loop, and each caller passes in what to do at a sequence that does not convert: put a
 * mark and go on, or give up. The search for unencodable characters rests on the strict
 * conversion, asked one character at a time.
 */
#include "platform/cp932.h"

#include <QStringList>
#include <cerrno>
#include <iconv.h>
#include <unordered_map>
#include <vector>

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        // iconv_open reports failure as -1 and not as null; Convert makes the same test before
        // use.
        if (m_cd != iconv_t(-1))
            iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    iconv_t get() const { return m_cd; }
    void reset() const { iconv(m_cd, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t m_cd;
};

const Converter& ToUtf8()
{
    // A descriptor carries conversion state and must not be used by two threads at once, so each
    // thread opens its own and keeps it.
    thread_local Converter c("UTF-8", "CP932");
    return c;
}

const Converter& FromUtf8()
{
    thread_local Converter c("CP932", "UTF-8");
    return c;
}

// Runs iconv over the whole input; onInvalid decides how to step over a bad sequence
// (returns false to give up).
template <typename OnInvalid>
bool Convert(const Converter& cv, std::string_view in, std::string& out, OnInvalid onInvalid)
{
    out.clear();
    if (cv.get() == iconv_t(-1))
        return false;
    // The descriptor is reused, so state left by an earlier text, perhaps one given up midway, is
    // cleared first.
    cv.reset();
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    std::vector<char> buf(in.size() * 4 + 16);
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        size_t r = iconv(cv.get(), &src, &srcLeft, &dst, &dstLeft);
        // Also done when iconv stopped at an error, as what it converted before that point is
        // already in buf.
        out.append(buf.data(), size_t(dst - buf.data()));
        if (r != size_t(-1))
            break;
        // The buffer was full: src has moved past what was converted, so the loop goes on from
        // there with buf empty again.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (truncated sequence at the end)
        cv.reset();
        // src stands at the start of the bad sequence. A handler that returns true must move src
        // forward and lower srcLeft, or the loop would not end.
        if (!onInvalid(src, srcLeft, out))
            return false;
    }
    return true;
}

}  // namespace

std::size_t Cp932PrefixLength(std::string_view s, std::size_t maxBytes)
{
    std::size_t i = 0;
    while (i < s.size()) {
        // Keeps a two-byte character whole: with two of them and maxBytes 3 the result is 2. A
        // lead byte at the very end of s counts as one byte.
        std::size_t w = IsCp932LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        if (i + w > maxBytes)
            break;
        i += w;
    }
    return i;
}

QString Cp932ToUnicode(std::string_view s)
{
    std::string utf8;
    Convert(ToUtf8(), s, utf8, [](char*& src, size_t& left, std::string& out) {
        out += "\xEF\xBF\xBD";
        // A lead byte takes the byte after it along, so that this one is not read as a character
        // of its own. Alone at the end it is skipped as one byte.
        size_t skip = IsCp932LeadByte(static_cast<unsigned char>(*src)) && left >= 2 ? 2 : 1;
        src += skip;
        left -= skip;
        return true;
    });
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::optional<std::string> UnicodeToCp932(const QString& s)
{
    QByteArray u = s.toUtf8();
    std::string out;
    bool ok = Convert(FromUtf8(), std::string_view(u.constData(), size_t(u.size())), out,
                      [](char*&, size_t&, std::string&) { return false; });
    // out may hold the text up to the bad character; it is dropped, not returned as a partial
    // result.
    if (!ok)
        return std::nullopt;
    return out;
}

std::string UnicodeToCp932Lossy(const QString& s)
{
    QByteArray u = s.toUtf8();
    std::string out;
    Convert(FromUtf8(), std::string_view(u.constData(), size_t(u.size())), out,
            [](char*& src, size_t& left, std::string& o) {
                o += '?';
                // step over one UTF-8 sequence
                size_t n = 1;
                // Continuation bytes have the form 10xxxxxx, so a character of four bytes gives n
                // = 4 and a single '?'.
                while (n < left && (static_cast<unsigned char>(src[n]) & 0xC0) == 0x80)
                    ++n;
                src += n;
                left -= n;
                return true;
            });
    return out;
}

std::vector<UnencodableChar> FindUnencodableCp932(const QString& s, std::size_t max)
{
    std::vector<UnencodableChar> found;
    // Texts repeat their characters: each is asked of iconv once.
    std::unordered_map<char32_t, bool> known;
    const char16_t* p = reinterpret_cast<const char16_t*>(s.utf16());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n && found.size() < max;) {
        char32_t c = p[i];
        qsizetype width = 1;
        // A surrogate pair is looked up as one code point, while the reported index goes on
        // counting UTF-16 units.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            c = QChar::surrogateToUcs4(p[i], p[i + 1]);
            width = 2;
        }
        if (c >= 0x80) {
            auto it = known.find(c);
            if (it == known.end()) {
                const bool ok = UnicodeToCp932(QString(reinterpret_cast<const QChar*>(p + i), width)).has_value();
                it = known.emplace(c, ok).first;
                // Reached only at the first sight of a character, so each is listed once, with its
                // first position, and max limits distinct characters.
                if (!ok)
                    found.push_back(UnencodableChar{c, i});
            }
        }
        i += width;
    }
    return found;
}

QString DescribeCharacters(const std::vector<UnencodableChar>& chars)
{
    QStringList parts;
    for (const UnencodableChar& u : chars) {
        const char32_t c = u.ch;
        // Control and lone surrogate code points do not show: the number alone names them.
        const bool shows = QChar::isPrint(c) && !QChar::isSurrogate(c);
        // Pads to four digits, as in U+00E9; longer numbers such as U+1F600 keep all of theirs.
        const QString code = QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
        parts << (shows ? QStringLiteral("「%1」(%2)").arg(QString::fromUcs4(&c, 1), code) : code);
    }
    return parts.join(QStringLiteral("、"));
}
