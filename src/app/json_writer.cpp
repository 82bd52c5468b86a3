/*
 * Builds JSON text by appending to one string, with ", " between neighbours and no line breaks.
 * Begin calls push a level on m_first and End calls pop it, so they must pair up; keys, values and
 * opening brackets pass through Separate first.
 */
#include "app/json_writer.h"

#include <cstdio>

// Writes the comma before an item unless it is the first of its level. Key a, value 1, key b gives
// "a": 1, "b": since m_afterKey spares the value a comma.
void JsonWriter::Separate()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back())
            m_out += ", ";
        m_first.back() = false;
    }
}

JsonWriter& JsonWriter::BeginObject()
{
    Separate();
    m_out += '{';
    m_first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndObject()
{
    m_out += '}';
    m_first.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray()
{
    Separate();
    m_out += '[';
    m_first.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndArray()
{
    m_out += ']';
    m_first.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(const char* key)
{
    Separate();
    m_out += '"';
    m_out += key;
    m_out += "\": ";
    m_afterKey = true;
    return *this;
}

JsonWriter& JsonWriter::Value(long long v)
{
    Separate();
    m_out += std::to_string(v);
    return *this;
}

JsonWriter& JsonWriter::Value(bool v)
{
    Separate();
    m_out += v ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Value(const QString& s)
{
    Separate();
    m_out += '"';
    for (char c : s.toStdString()) {
        // Bytes of UTF-8 text from 0x80 up can be negative as char and would pass the test for
        // control characters below.
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': m_out += "\\\""; break;
        case '\\': m_out += "\\\\"; break;
        case '\n': m_out += "\\n"; break;
        case '\r': m_out += "\\r"; break;
        case '\t': m_out += "\\t"; break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                m_out += buf;
            } else {
                m_out += c;
            }
        }
    }
    m_out += '"';
    return *this;
}
