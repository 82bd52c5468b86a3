#pragma once
// Folders of our own for files handed to other programs. Each is made below a
// root only this user can enter, named prefix + six characters, and locked
// (flock) for as long as its owner lives; an editor that dies leaves its
// folders unlocked, so the next one can tell them from those still in use.

#include <QString>
#include <memory>

#include "platform/status.h"

class CPrivateFolder {
public:
    // A new folder that only this user can enter; the status says why not.
    static std::unique_ptr<CPrivateFolder> Create(const QString& root, const QString& prefix, Status* status);
    // Removes the folder with everything in it.
    ~CPrivateFolder();
    CPrivateFolder(const CPrivateFolder&) = delete;
    CPrivateFolder& operator=(const CPrivateFolder&) = delete;

    const QString& Path() const { return m_path; }

private:
    CPrivateFolder(QString path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    QString m_path;
    int m_fd;
};

// Removes the folders of the prefix below root that belong to this user and
// that nobody holds; returns how many went.
int RemoveStalePrivateFolders(const QString& root, const QString& prefix);
