#pragma once
// The outcome of reading, writing or drawing something: a code, the fault in the
// user's words, and the file it concerns. Readers and writers return it; the
// layer that talks to the user shows Message().

#include <QString>

class Status {
public:
    enum Code {
        ok,
        unknownSignature,  // a stream, but not one of ours
        noContents,        // a compound file without our stream
        cannotRead,
        damaged,
        cannotWrite,
        tooManyObjects,
        tooManyPages,
        cannotDraw,
    };

    Status() = default;
    Status(Code code, QString detail = {}, QString path = {})
        : m_code(code), m_detail(std::move(detail)), m_path(std::move(path))
    {
    }

    bool Ok() const { return m_code == ok; }
    Code GetCode() const { return m_code; }
    // The fault alone, e.g. "アクセスが拒否されました"; may be empty.
    const QString& Detail() const { return m_detail; }
    const QString& Path() const { return m_path; }
    // Names the file the fault concerns, unless a deeper layer named one already.
    Status& For(const QString& path)
    {
        if (m_path.isEmpty())
            m_path = path;
        return *this;
    }
    // A failed write of a file that was not there before: the message cannot
    // say that the original stays as it was, for there is none.
    Status& NoOriginal(bool none = true)
    {
        m_bNoOriginal = none;
        return *this;
    }
    // The message for the user: what failed, on which file, and why.
    QString Message() const;

private:
    Code m_code = ok;
    QString m_detail;
    QString m_path;
    bool m_bNoOriginal = false;
};

// The reason behind an errno value, in Japanese.
QString SystemErrorText(int error);
