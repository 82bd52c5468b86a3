/*
 * Keeps finished edits as steps on a QUndoStack, each step owning the record that undoes and
 * redoes it on the book. Undo and Redo hand that record back to the caller, and the stack's
 * signals are passed on unless m_bQuiet is set.
 */
#include "document/edit_history.h"

#include <QUndoCommand>
#include <algorithm>

#include "document/edit_record.h"
#include "platform/profile.h"

namespace {

// One step: an edit already done when it is pushed.
class CEditStep : public QUndoCommand {
public:
    CEditStep(const QString& name, std::unique_ptr<CEditRecord> record, CPageBook* book)
        : QUndoCommand(name), m_pRecord(std::move(record)), m_pBook(book)
    {
    }
    void undo() override { m_pRecord->Undo(*m_pBook); }
    void redo() override
    {
        // The stack does a step as it is pushed: this one is done already.
        if (m_bPushed)
            m_pRecord->Redo(*m_pBook);
        // The first call comes from the push and only sets this flag; later calls replay the
        // record.
        m_bPushed = true;
    }
    const CEditRecord* Record() const { return m_pRecord.get(); }

private:
    std::unique_ptr<CEditRecord> m_pRecord;
    CPageBook* m_pBook;
    bool m_bPushed = false;
};

}  // namespace

CEditHistory::CEditHistory(CPageBook* book, QObject* parent) : QObject(parent), m_pBook(book)
{
    // Qt takes a limit of 0 as unlimited, so a stored 0 or negative number becomes 1. The limit
    // can only be set while the stack is empty.
    m_stack.setUndoLimit(std::max(1, GetProfileInt(profile::kSettings, profile::kUndoLevels, DEFAULT_UNDO_LEVELS)));
    auto changedNow = [this] {
        if (!m_bQuiet)
            emit changed();
    };
    connect(&m_stack, &QUndoStack::canUndoChanged, this, changedNow);
    connect(&m_stack, &QUndoStack::canRedoChanged, this, changedNow);
    connect(&m_stack, &QUndoStack::undoTextChanged, this, changedNow);
    connect(&m_stack, &QUndoStack::redoTextChanged, this, changedNow);
    connect(&m_stack, &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (!m_bQuiet)
            emit cleanChanged(clean);
    });
}

CEditHistory::~CEditHistory()
{
    // The stack is destroyed after this body and can still signal as it empties; nothing may be
    // emitted from a half-destroyed object.
    m_bQuiet = true;
}

void CEditHistory::Push(const QString& name, std::unique_ptr<CEditRecord> record)
{
    // The stack owns the step from here and calls its redo at once.
    m_stack.push(new CEditStep(name, std::move(record), m_pBook));
}

const CEditRecord* CEditHistory::Undo()
{
    if (!m_stack.canUndo())
        return nullptr;
    // Undo takes back the command just below the index: at index 3 that is command 2, which stays
    // on the stack, so its record remains valid.
    const int index = m_stack.index() - 1;
    m_stack.undo();
    return static_cast<const CEditStep*>(m_stack.command(index))->Record();
}

const CEditRecord* CEditHistory::Redo()
{
    if (!m_stack.canRedo())
        return nullptr;
    // Redo runs the command at the index itself: at index 2, command 2.
    const int index = m_stack.index();
    m_stack.redo();
    return static_cast<const CEditStep*>(m_stack.command(index))->Record();
}

void CEditHistory::Clear()
{
    if (m_stack.count() == 0)
        return;
    // Remembered because clearing leaves the stack clean, which would make a modified document
    // look saved.
    const bool clean = m_stack.isClean();
    m_bQuiet = true;
    m_stack.clear();
    // The state last saved can no longer be reached.
    if (!clean)
        m_stack.resetClean();
    m_bQuiet = false;
    emit changed();
}
