#pragma once
// Outcome of reading or writing a document, turned into the user's words by
// whoever talks to the user.

#include <QString>

struct DocResult {
    enum Code {
        ok,
        unknownSignature,  // a stream, but not one of ours: the document opens empty
        noContents,        // a compound file without our stream
        cannotRead,
        damaged,
        cannotWrite,
        tooManyObjects,
    };
    Code code = ok;
    QString detail;

    bool Ok() const { return code == ok; }
    // The message for the user, naming the file.
    QString Message(const QString& path) const;
};
