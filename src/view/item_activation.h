#pragma once
// Opening an embedded file with the desktop's application for its kind: the
// file is written to a folder only the user can read, watched while it is open,
// and every change saved there is taken back into the item. Programs and
// scripts are never run: an embedded file is data.

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "platform/status.h"

class CKivelonCntrItem;
class CPageCanvas;
class CPrivateFolder;

class CItemActivation : public QObject {
    Q_OBJECT
public:
    explicit CItemActivation(QObject* parent = nullptr);
    ~CItemActivation() override;

    // Opens the item; refuses other objects than packaged files and files that
    // would be run rather than opened (the status says why).
    Status Activate(CPageCanvas* canvas, CKivelonCntrItem* item);
    // Takes back the last change, ends the watch and removes the private copy.
    void Deactivate();
    // Forgets the item without touching it (its document is going).
    void Abandon();
    bool IsActive() const { return m_pItem != nullptr; }
    const QString& FilePath() const { return m_strPath; }

    // Whether the desktop would run this file rather than open it.
    static bool IsExecutable(const QString& name, const std::vector<std::uint8_t>& data);
    // Removes the private copies that editors which died left behind, those of
    // this user that no running editor holds; returns how many went.
    static int RemoveStaleCopies();

    // Tests: what opens the file (the desktop's default application).
    std::function<bool(const QString& path)> m_pfnOpen;

signals:
    // A change was taken back into the item.
    void itemChanged();

private:
    void TakeBack();

    CPageCanvas* m_pCanvas = nullptr;
    CKivelonCntrItem* m_pItem = nullptr;
    std::unique_ptr<CPrivateFolder> m_pDir;
    QString m_strPath;
    QFileSystemWatcher m_watcher;
};
