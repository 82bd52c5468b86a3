// Embedded items: inserting one, opening it with the desktop's application, and
// ending that.
#include <QBuffer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>

#include "dialogs/insert_object_dlg.h"
#include "document/cntr_item.h"
#include "document/kivelon_doc.h"
#include "document/ole_package.h"
#include "document/page_canvas.h"
#include "platform/file_io.h"
#include "platform/message_box.h"
#include "render/item_presentation.h"
#include "res/resource.h"
#include "view/item_activation.h"
#include "view/kivelon_view.h"

namespace {

// Makes the starting contents of a new item. A text file may begin with no bytes at all, but a
// picture needs a valid encoded image, so a white 640 x 480 PNG is written to memory. The source
// path is left unset, as no file on disk stands behind it.
PackagedFile NewFile(CInsertObjectDlg::Kind kind)
{
    PackagedFile file;
    if (kind == CInsertObjectDlg::text) {
        file.label = QStringLiteral("メモ.txt");
        return file;
    }
    QImage blank(640, 480, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    blank.save(&buffer, "png");
    file.label = QStringLiteral("絵.png");
    file.data.assign(png.begin(), png.end());
    return file;
}

// A new item is 200 x 200 units; a picture keeps its proportions within that.
SIZE NewItemSize(const CKivelonCntrItem& item)
{
    constexpr int kSide = 200;
    const QSize picture = ItemPresentation(item)->picture.size();
    if (picture.isEmpty())
        return {kSide, kSide};
    // A 640 x 480 picture becomes 200 x 150, and a small one is enlarged: 20 x 10 gives 200 x 100.
    // A very flat one, say 1000 x 2, would round to a height of 0, so each side is kept at 1 or
    // more.
    const QSize fitted = picture.scaled(kSide, kSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return {fitted.width(), fitted.height()};
}

}  // namespace

void CKivelonView::BuildItemCommands()
{
    // An item of a document that goes is left, its private copy removed.
    connect(m_pDocument, &CKivelonDoc::canvasAboutToChange, this, [this] { m_pActivation->Abandon(); });

    OnCommand(ID_OLE_INSERT_NEW, [this](int) { OnInsertObject(); });
    OnUpdate(ID_OLE_INSERT_NEW, [this](CCmdUI* ui) { ui->Enable(!m_pCanvas->IsItemActive()); });
    OnCommand(ID_OLE_VERB_FIRST, [this](int) { ActivateSelectedItem(); });
    OnUpdate(ID_OLE_VERB_FIRST, [this](CCmdUI* ui) {
        const bool item = m_pCanvas->SelectedItem() != nullptr;
        ui->Enable(item);
        ui->SetText(item ? "ｵﾌﾞｼﾞｪｸﾄを開く(&O)" : "ｵﾌﾞｼﾞｪｸﾄ(&O)");
    });
    OnCommand(ID_CANCEL_EDIT_CNTR, [this](int) {
        if (m_pActivation->IsActive()) {
            m_pActivation->Deactivate();
            Repaint();
        }
    });
}

// Gets the contents first, from a template or a chosen file, and only then touches the document.
// Cancelling the dialog or failing to read the file therefore leaves no half-made item behind.
void CKivelonView::OnInsertObject()
{
    CInsertObjectDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    PackagedFile file;
    if (dlg.CreateNew()) {
        file = NewFile(dlg.NewKind());
    } else {
        // Made absolute so that the stored source path does not depend on the current folder.
        const QString path = QFileInfo(dlg.FileName()).absoluteFilePath();
        std::vector<std::uint8_t> bytes;
        if (Status s = ReadWholeFile(path, kMaxPackagedFileSize, &bytes); !s.Ok()) {
            AfxMessageBox(s.Message(), MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        file.label = QFileInfo(path).fileName();
        file.sourcePath = path;
        file.data = std::move(bytes);
    }
    CKivelonCntrItem* item = m_pDocument->AddItem();
    item->SetItemNumber(m_pDocument->GetNewItemNumber());
    // The storage must be set before NewItemSize is called, since the size is worked out from the
    // item's presentation.
    item->SetStorage(MakePackageStorage(file));
    m_pCanvas->CreateOleObject(item, NewItemSize(*item));
    // A new object opens at once, to be drawn or written.
    if (dlg.CreateNew())
        ActivateSelectedItem();
}

// Tries to open the selected item and handles a refusal. If the package can be read and counts as
// executable, the user is offered a copy on disk instead; any other failure just shows its
// message. New items come here too, straight after CreateOleObject, so they must be the selected
// object by then.
void CKivelonView::ActivateSelectedItem()
{
    CKivelonCntrItem* item = m_pCanvas->SelectedItem();
    if (!item)
        return;
    Status s = m_pActivation->Activate(m_pCanvas, item);
    if (s.Ok())
        return;
    std::optional<PackagedFile> file = ReadPackage(item->Storage());
    if (file && CItemActivation::IsExecutable(SafeFileName(file->label), file->data)) {
        // Never run; the user may keep a copy elsewhere.
        if (AfxMessageBox(s.Detail() + QStringLiteral("\n別の場所にファイルとして保存しますか？"), MB_YESNO | MB_ICONEXCLAMATION) !=
            IDYES)
            return;
        // The callback, when set, takes the place of the file dialog. Either way the suggested
        // name is the one SafeFileName makes from the label, and an empty answer means the user
        // cancelled.
        const QString target = m_pfnAskSavePath ? m_pfnAskSavePath(SafeFileName(file->label))
                                                : QFileDialog::getSaveFileName(this, QStringLiteral("名前を付けて保存"),
                                                                               SafeFileName(file->label));
        if (target.isEmpty())
            return;
        if (Status w = WriteFileAtomically(target, file->data); !w.Ok())
            AfxMessageBox(w.Message(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    AfxMessageBox(s.Detail(), MB_OK | MB_ICONEXCLAMATION);
}
