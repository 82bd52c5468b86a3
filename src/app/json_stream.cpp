/*
 * Writes indented JSON piece by piece into m_buffer and passes it on to m_out in larger chunks.
 * m_empty is a stack with one flag for each open bracket, true until its first item; its size is
 * also the indent depth. Calls to Open and Close must balance, and Finish comes last to report
 * whether the writing succeeded.
 */
#include "app/json_stream.h"

#include <charconv>
#include <cerrno>

void CJsonStream::BeforeValue()
{
    // A value after its key stays on the same line, since the key has already written the comma
    // and the indent.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_empty.empty())
        return;
    // The comma is written before the next item, not after the last. The integers 1 and 2 in an
    // array give "[", "1," and "2" on their own lines, then "]".
    if (!m_empty.back())
        m_buffer += ",\n";
    m_empty.back() = false;
    Indent(m_empty.size());
}

void CJsonStream::Open(char bracket)
{
    BeforeValue();
    m_buffer += bracket;
    m_buffer += '\n';
    m_empty.push_back(true);
}

void CJsonStream::Close(char bracket)
{
    // In an empty container the line break from Open is enough.
    if (!m_empty.back())
        m_buffer += '\n';
    m_empty.pop_back();
    Indent(m_empty.size());
    m_buffer += bracket;
    if (m_empty.empty())
        m_buffer += '\n';
    Spill();
}

void CJsonStream::Key(std::string_view key)
{
    BeforeValue();
    m_buffer += '"';
    // Keys go out as they are, so they must need no escaping.
    m_buffer += key;
    m_buffer += "\": ";
    m_afterKey = true;
}

void CJsonStream::Value(std::int64_t v)
{
    BeforeValue();
    // The longest 64-bit number takes 20 characters with its sign, so the conversion cannot run
    // out of room.
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, v);
    m_buffer.append(digits, std::size_t(end - digits));
}

void CJsonStream::Value(bool v)
{
    BeforeValue();
    m_buffer += v ? "true" : "false";
}

void CJsonStream::Value(const QString& text)
{
    BeforeValue();
    m_buffer += '"';
    Escaped(text);
    m_buffer += '"';
}

// As QJsonDocument escapes: quotes, backslashes and control characters; the
// rest as UTF-8, a lone surrogate as \uXXXX.
void CJsonStream::Escaped(const QString& text)
{
    static const char hex[] = "0123456789abcdef";
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = p + text.size();
    while (p != end) {
        const char16_t u = *p++;
        if (u < 0x80) {
            if (u >= 0x20 && u != '"' && u != '\\') {
                m_buffer += char(u);
                continue;
            }
            m_buffer += '\\';
            switch (u) {
            case '"': m_buffer += '"'; break;
            case '\\': m_buffer += '\\'; break;
            case 0x8: m_buffer += 'b'; break;
            case 0xc: m_buffer += 'f'; break;
            case 0xa: m_buffer += 'n'; break;
            case 0xd: m_buffer += 'r'; break;
            case 0x9: m_buffer += 't'; break;
            default:
                m_buffer += "u00";
                m_buffer += hex[u >> 4];
                m_buffer += hex[u & 0xF];
                break;
            }
        } else if (u < 0x800) {
            m_buffer += char(0xC0 | (u >> 6));
            m_buffer += char(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u < 0xDC00 && p != end && *p >= 0xDC00 && *p < 0xE000) {
            // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, written as F0 9F 98 80.
            const char32_t c = 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
            m_buffer += char(0xF0 | (c >> 18));
            m_buffer += char(0x80 | ((c >> 12) & 0x3F));
            m_buffer += char(0x80 | ((c >> 6) & 0x3F));
            m_buffer += char(0x80 | (c & 0x3F));
        } else if (u >= 0xD800 && u < 0xE000) {
            m_buffer += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4)
                m_buffer += hex[(u >> shift) & 0xF];
        } else {
            m_buffer += char(0xE0 | (u >> 12));
            m_buffer += char(0x80 | ((u >> 6) & 0x3F));
            m_buffer += char(0x80 | (u & 0x3F));
        }
    }
}

void CJsonStream::Spill()
{
    // Holds the text back until there is enough of it or the outermost bracket is closed. After a
    // failure the buffer is still emptied, so it does not keep growing.
    if (m_buffer.size() < kBuffer && !m_empty.empty())
        return;
    if (!m_failed && !m_buffer.empty() && std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_out) != m_buffer.size())
        m_failed = true;
    m_buffer.clear();
}

bool CJsonStream::Finish()
{
    Spill();
    if (!m_failed && std::fflush(m_out) != 0)
        m_failed = true;
    // Catches an error the stream recorded earlier; errno may no longer tell of it, so it is set
    // here.
    if (!m_failed && std::ferror(m_out)) {
        m_failed = true;
        errno = EIO;
    }
    return !m_failed;
}
