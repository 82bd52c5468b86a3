/*
 * Records what happens to the book from the opening of an edit until Commit, Abandon or Forget.
 * The outermost edit owns the record the book writes into; a joined edit has none and leaves the
 * step, the undoing and the announcing to the outer one. Each ending first detaches the record
 * through Finish, and the destructor abandons an edit that was not ended.
 */
#include "document/document_edit.h"

#include "document/book_change.h"
#include "document/edit_history.h"
#include "document/edit_record.h"
#include "document/page_canvas.h"

CDocumentEdit::CDocumentEdit(CPageCanvas& canvas, const QString& name) : m_pCanvas(&canvas), m_strName(name)
{
    m_pOuter = canvas.m_editor.OpenEdit();
    // A joined edit has a null m_pRecord from here on, so the other methods test m_pOuter before
    // using it.
    if (m_pOuter)
        return;
    m_pRecord = std::make_unique<CEditRecord>();
    CPageBook& book = canvas.m_book;
    m_pRecord->PagesBefore(book.CurPage(), book.PageCount());
    book.SetRecord(m_pRecord.get());
    canvas.m_editor.SetOpenEdit(this);
}

CDocumentEdit::~CDocumentEdit()
{
    if (!m_bDone)
        Abandon();
}

void CDocumentEdit::Finish()
{
    m_bDone = true;
    if (m_pOuter)
        return;
    m_pCanvas->m_book.SetRecord(nullptr);
    m_pCanvas->m_editor.SetOpenEdit(nullptr);
}

CBookChange CDocumentEdit::EndRecording(const QRect& area)
{
    CPageBook& book = m_pCanvas->m_book;
    m_pRecord->PagesAfter(book.CurPage(), book.PageCount());
    CBookChange change;
    change.page = book.CurPage();
    change.area = area;
    change.pagesChanged = m_pRecord->ChangesPages();
    change.selectionChanged = m_pRecord->ChangesSelection();
    change.wholePage = m_bRepaintAll || change.pagesChanged;
    change.touchedPages = m_pRecord->TouchedAfter();
    change.pageOrigin = m_pRecord->OriginAfter();
    change.everyPage = m_pRecord->LosesPages();
    return change;
}

void CDocumentEdit::Commit()
{
    if (m_bDone)
        return;
    Finish();
    if (m_pOuter)
        return;
    m_pCanvas->m_book.RebuildPageList();
    const CBookChange change = EndRecording(m_pRecord->TakeRecentArea());
    // Asked before the push, which moves the record away.
    const bool step = m_pRecord->ChangesContent();
    if (step)
        m_pCanvas->History().Push(m_strName, std::move(m_pRecord));
    m_pRecord.reset();
    // A change of selection alone makes no step but is still announced.
    if (step || !change.area.isEmpty() || change.wholePage || change.selectionChanged)
        m_pCanvas->Announce(change);
}

void CDocumentEdit::Abandon()
{
    if (m_bDone)
        return;
    Finish();
    if (m_pOuter)
        return;
    // Notify may already have taken some of the recent area, so the record's whole area is added
    // to redraw everything the edit touched.
    CBookChange change = EndRecording(m_pRecord->TakeRecentArea() | m_pRecord->Area());
    const bool changed = !m_pRecord->IsEmpty();
    m_pRecord->Undo(m_pCanvas->m_book);
    // Nobody heard of pages moving while the edit was open: they are back as
    // they were, and only what was touched is drawn again.
    change.touchedPages = m_pRecord->TouchedBefore();
    change.pageOrigin.clear();
    m_pRecord.reset();
    // Read again, because undoing can bring back another current page.
    change.page = m_pCanvas->m_book.CurPage();
    if (changed)
        m_pCanvas->Announce(change);
}

void CDocumentEdit::Notify()
{
    if (m_bDone)
        return;
    // Only the outer edit has a record to take the area from.
    if (m_pOuter) {
        m_pOuter->Notify();
        return;
    }
    CBookChange change;
    change.page = m_pCanvas->m_book.CurPage();
    change.area = m_pRecord->TakeRecentArea();
    if (!change.area.isEmpty())
        m_pCanvas->Announce(change);
}

void CDocumentEdit::RepaintAll()
{
    if (m_pOuter)
        m_pOuter->RepaintAll();
    else
        m_bRepaintAll = true;
}

void CDocumentEdit::Forget()
{
    if (m_bDone)
        return;
    // The book must let go of the record before it is freed.
    Finish();
    m_pRecord.reset();
}
