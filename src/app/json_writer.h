#pragma once
// A small JSON writer that keeps keys in the order they are written.

#include <QString>
#include <string>
#include <vector>

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(const char* key);
    JsonWriter& Value(long long v);
    JsonWriter& Value(bool v);
    JsonWriter& Value(const QString& s);
    const std::string& Text() const { return m_out; }

private:
    void Separate();
    std::string m_out;
    std::vector<bool> m_first;
    bool m_afterKey = false;
};
