#pragma once
// JSON written as it is made, in the indented layout of QJsonDocument, into
// a buffer handed to a stream in large pieces: a book of 20 000 objects is
// described without a document tree or one growing text.

#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class CJsonStream {
public:
    explicit CJsonStream(std::FILE* out) : m_out(out) { m_buffer.reserve(kBuffer); }
    CJsonStream(const CJsonStream&) = delete;
    CJsonStream& operator=(const CJsonStream&) = delete;

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }
    // Keys of an object come in the order QJsonObject keeps them: sorted.
    void Key(std::string_view key);
    void Value(std::int64_t v);
    void Value(bool v);
    void Value(const QString& text);
    void Value(const char* latin1) { Value(QString::fromLatin1(latin1)); }
    // After the last value: false when writing failed (errno says why).
    bool Finish();

private:
    static constexpr std::size_t kBuffer = 1 << 20;
    void Open(char bracket);
    void Close(char bracket);
    void BeforeValue();
    void Indent(std::size_t depth) { m_buffer.append(4 * depth, ' '); }
    void Escaped(const QString& text);
    void Spill();

    std::FILE* m_out;
    std::string m_buffer;
    std::vector<bool> m_empty;  // for each open container: nothing in it yet
    bool m_afterKey = false;
    bool m_failed = false;
};
