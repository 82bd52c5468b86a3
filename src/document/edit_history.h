#pragma once
// The steps of editing, oldest first, as Qt's undo stack keeps them: up to
// "Settings"/"Undo Levels" steps (default 100), each named for the menus. The
// state last saved is the stack's clean state, so "modified" follows Undo and
// Redo.

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <memory>

class CEditRecord;
class CPageBook;

namespace profile {
inline constexpr const char* kUndoLevels = "Undo Levels";
}  // namespace profile

// Steps kept when the profile does not say.
constexpr int DEFAULT_UNDO_LEVELS = 100;

class CEditHistory : public QObject {
    Q_OBJECT
public:
    // The levels from the profile; at least one step is always kept.
    explicit CEditHistory(CPageBook* book, QObject* parent = nullptr);
    ~CEditHistory() override;

    // A done edit becomes the newest step; steps that could be redone go.
    void Push(const QString& name, std::unique_ptr<CEditRecord> record);
    bool CanUndo() const { return m_stack.canUndo(); }
    bool CanRedo() const { return m_stack.canRedo(); }
    QString UndoText() const { return m_stack.undoText(); }
    QString RedoText() const { return m_stack.redoText(); }
    // Each returns the record of the step it took back or did again, or null.
    const CEditRecord* Undo();
    const CEditRecord* Redo();
    // Drops every step; the document stays as modified as it was.
    void Clear();
    int Limit() const { return m_stack.undoLimit(); }
    int Count() const { return m_stack.count(); }

    bool IsClean() const { return m_stack.isClean(); }
    void SetClean() { m_stack.setClean(); }
    // No step leads back to the state last saved.
    void ResetClean() { m_stack.resetClean(); }

signals:
    // Undo or Redo became possible or not, or their step names changed.
    void changed();
    void cleanChanged(bool clean);

private:
    CPageBook* m_pBook;
    QUndoStack m_stack;
    bool m_bQuiet = false;
};
