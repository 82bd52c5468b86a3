#pragma once
// One operation's change of the book. Opening an edit starts recording; every
// change of the book until it ends is kept. Commit makes it one step of the
// history (when anything stored changed, not only which objects are selected),
// marks the document modified through the history, and makes the document
// emit one change signal; an edit that ends without Commit is taken back.
//
// An edit opened while another is open joins it: the outer one makes the step.

#include <QRect>
#include <QString>
#include <memory>

#include "document/book_change.h"

class CEditRecord;
class CPageCanvas;

class CDocumentEdit {
public:
    CDocumentEdit(CPageCanvas& canvas, const QString& name);
    ~CDocumentEdit();
    CDocumentEdit(const CDocumentEdit&) = delete;
    CDocumentEdit& operator=(const CDocumentEdit&) = delete;

    void Commit();
    // Takes back what was done so far.
    void Abandon();
    // Tells of the changes so far while the edit stays open, as a drag does.
    void Notify();
    // The whole page is drawn again when the edit ends.
    void RepaintAll();
    bool IsJoined() const { return m_pOuter != nullptr; }
    // Ends the edit without a word and without taking anything back: its
    // canvas is going.
    void Forget();

private:
    void Finish();
    // The pages as they are now go into the record; the change to tell of.
    CBookChange EndRecording(const QRect& area);

    CPageCanvas* m_pCanvas;
    CDocumentEdit* m_pOuter = nullptr;
    std::unique_ptr<CEditRecord> m_pRecord;
    QString m_strName;
    bool m_bRepaintAll = false;
    bool m_bDone = false;
};
