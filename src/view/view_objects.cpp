// The commands on whole objects, the clipboard and files dropped on the view.
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "document/dib_helper.h"
#include "document/document_edit.h"
#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "platform/archive.h"
#include "platform/cp932.h"
#include "platform/message_box.h"
#include "platform/qpainter_dc.h"
#include "render/page_renderer.h"
#include "res/resource.h"
#include "view/kivelon_view.h"

namespace {

// The private clipboard format: the selected objects as a clipboard stream.
const QString kPrivateFormat = QStringLiteral("application/x-kivelon");

// The comparison is exact, so the suffix must already be in lower case, as PlaceDroppedFiles makes
// it; "PNG" would not match.
bool IsPicture(const QString& suffix)
{
    return suffix == QLatin1String("bmp") || suffix == QLatin1String("png") || suffix == QLatin1String("jpg") ||
           suffix == QLatin1String("jpeg");
}

// The selected objects of the current page drawn on a ground, as the screen
// shows them without frames.
QImage DrawSelection(const CPageCanvas& canvas, const RECT& b, QColor ground)
{
    // One pixel for each page unit. The caller has already checked that the area is neither empty
    // nor too large, so the sizes fit an int.
    QImage image(int(std::int64_t(b.right) - b.left), int(std::int64_t(b.bottom) - b.top), QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    CQPainterDC dc(&painter);
    // Moves the corner of the bounds to the image's origin: with b.left = 100, an object at x =
    // 100 is drawn at x = 0.
    dc.SetViewportOrg(-b.left, -b.top);
    CRenderOptions options = CRenderOptions::ForScreen(canvas);
    options.m_bFrameView = FALSE;
    // Only selected objects are drawn here, so their marks would otherwise end up in the copied
    // picture.
    options.m_bSelectionMarks = FALSE;
    CPageRenderer renderer(canvas, options);
    dc.SetBkMode(TRANSPARENT);
    for (int index : canvas.PageList()) {
        const CPageObject& obj = *canvas.GetObject(index);
        if (obj.IsSelected())
            renderer.DrawObject(&dc, nullptr, obj, 0);
    }
    return image;
}

// The selected objects as a picture with transparency: drawn on white and on
// black, what lets the ground through is as clear as the two differ. Laid on
// white it gives back what the screen shows.
QImage SelectionPicture(const CPageCanvas& canvas)
{
    const RECT b = canvas.SelectionBounds();
    const std::int64_t w = std::int64_t(b.right) - b.left, h = std::int64_t(b.bottom) - b.top;
    if (b.left == -1 && b.right == -1)
        return {};
    // The limit is 2^24 pixels, so 4096 x 4096 still passes. Beyond it a null picture is returned,
    // and OnEditCopy then offers other programs no image.
    if (w <= 0 || h <= 0 || w * h > (std::int64_t(1) << 24))
        return {};
    const QImage onWhite = DrawSelection(canvas, b, Qt::white), onBlack = DrawSelection(canvas, b, Qt::black);
    QImage picture(onWhite.size(), QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        const QRgb* white = reinterpret_cast<const QRgb*>(onWhite.constScanLine(y));
        const QRgb* black = reinterpret_cast<const QRgb*>(onBlack.constScanLine(y));
        QRgb* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Where nothing is drawn the grounds differ by 255, and under an opaque object by 0.
            // The smallest gap of the three channels is used, which gives the highest opacity; a
            // larger one could make the subtraction below go negative in another channel.
            const int gap = std::min({qRed(white[x]) - qRed(black[x]), qGreen(white[x]) - qGreen(black[x]),
                                      qBlue(white[x]) - qBlue(black[x])});
            const int a = 255 - std::clamp(gap, 0, 255);
            // Takes the white ground's share out of the value and scales the rest back up. With
            // 200 on white and 100 on black, the gap is 100 and a = 155, so the colour is (200 -
            // 100) * 255 / 155 = 164; laid on white again that gives about 200. A fully clear
            // pixel gets colour 0, which also avoids dividing by zero.
            auto channel = [a](int v) { return a == 0 ? 0 : std::clamp((v - (255 - a)) * 255 / a, 0, 255); };
            out[x] = qRgba(channel(qRed(white[x])), channel(qGreen(white[x])), channel(qBlue(white[x])), a);
        }
    }
    return picture;
}

}  // namespace

void CKivelonView::BuildObjectCommands()
{
    auto whenSelected = [this](CCmdUI* ui) { ui->Enable(!m_pCanvas->IsInPlaceEditing() && m_pCanvas->GetSelCount() > 0); };
    OnCommand(ID_EDIT_COPY, [this](int) { OnEditCopy(false); });
    OnCommand(ID_EDIT_CUT, [this](int) { OnEditCopy(true); });
    OnUpdate(ID_EDIT_COPY, whenSelected);
    OnUpdate(ID_EDIT_CUT, whenSelected);
    OnCommand(ID_EDIT_PASTE, [this](int) { OnEditPaste(); });
    OnUpdate(ID_EDIT_PASTE, [this](CCmdUI* ui) { ui->Enable(!m_pCanvas->IsInPlaceEditing() && CanPaste()); });
    OnCommand(ID_OBJECT_DELETE, [this](int) { m_pCanvas->DeleteSelected(); });
    OnUpdate(ID_OBJECT_DELETE, whenSelected);

    OnCommand(ID_OBJECT_TRANSPARENT, [this](int) { OnObjectTransparent(); });
    OnUpdate(ID_OBJECT_TRANSPARENT, [this](CCmdUI* ui) {
        if (m_pCanvas->GetSelCount() <= 0) {
            ui->Enable(false);
            return;
        }
        ui->Enable(true);
        // Besides setting the check mark, this stores the state that OnObjectTransparent reads to
        // decide whether to turn transparency on or off.
        m_bTransparentState = m_pCanvas->AnySelectedTransparent();
        ui->SetCheck(m_bTransparentState ? 1 : 0);
    });

    auto one = [this](CCmdUI* ui) { ui->Enable(m_pCanvas->GetSelCount() == 1); };
    OnCommand(ID_OBJECT_FORWARD, [this](int) { m_pCanvas->MoveForward(); });
    OnCommand(ID_OBJECT_BACKWARD, [this](int) { m_pCanvas->MoveBackward(); });
    OnCommand(ID_OBJECT_TO_FRONT, [this](int) { m_pCanvas->MoveToFront(); });
    OnCommand(ID_OBJECT_TO_BACK, [this](int) { m_pCanvas->MoveToBack(); });
    for (int id : {ID_OBJECT_FORWARD, ID_OBJECT_BACKWARD, ID_OBJECT_TO_FRONT, ID_OBJECT_TO_BACK})
        OnUpdate(id, one);

    for (int id : {ID_OBJECT_ALIGN_LEFT, ID_OBJECT_ALIGN_CENTER, ID_OBJECT_ALIGN_RIGHT}) {
        // The three entries share one handler; the command id passed on tells the canvas which
        // alignment is meant.
        OnCommand(id, [this](int cmd) { m_pCanvas->AlignSelected(cmd); });
        OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(m_pCanvas->GetSelCount() > 0); });
    }

    for (int id : {ID_OBJECT_ROTATE_RIGHT, ID_OBJECT_ROTATE_LEFT, ID_OBJECT_FLIP_HORZ, ID_OBJECT_FLIP_VERT}) {
        OnCommand(id, [this](int cmd) { m_pCanvas->TurnSelected(cmd); });
        OnUpdate(id, [this](CCmdUI* ui) { ui->Enable(m_pCanvas->CanTurnSelected(ui->m_nID)); });
    }
    OnCommand(ID_OBJECT_ORIGINAL_SIZE, [this](int) { m_pCanvas->OriginalSizeSelected(); });
    OnUpdate(ID_OBJECT_ORIGINAL_SIZE, [this](CCmdUI* ui) { ui->Enable(m_pCanvas->CanOriginalSizeSelected()); });

    // Whether something can be pasted is learnt when the clipboard changes, not
    // asked of it at every idle update.
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        auto refresh = [this, clipboard] {
            const QMimeData* data = clipboard->mimeData();
            m_bCanPaste = data && (data->hasFormat(kPrivateFormat) || data->hasText() || data->hasImage());
        };
        // Connected before commandStatesChanged, because Qt calls slots in the order of
        // connection: whoever asks CanPaste on that signal then gets the new answer.
        connect(clipboard, &QClipboard::dataChanged, this, refresh);
        connect(clipboard, &QClipboard::dataChanged, this, &CKivelonView::commandStatesChanged);
        // The signal reports only later changes, so what the clipboard holds already is looked at
        // once here.
        refresh();
    }
}

bool CKivelonView::CanPaste() const { return m_bCanPaste; }

// Puts the selection on the clipboard in up to three forms: the private stream, a picture and the
// plain texts. Cutting deletes the objects only after the clipboard has been filled, so a failed
// Store loses nothing and leaves the old clipboard contents alone.
void CKivelonView::OnEditCopy(bool cut)
{
    CArchive ar;
    // OnEditPaste sets the same flag on its reading archive; the two have to agree, or the stream
    // would be read in another form than it was written.
    ar.m_bForceFlat = true;
    if (Status s = m_pCanvas->Store(ar, SERIALIZE_CLIPBOARD); !s.Ok()) {
        AfxMessageBox(s.Message(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    auto* data = new QMimeData;
    const std::vector<std::uint8_t>& bytes = ar.Buffer();
    // This QByteArray constructor copies the bytes, so the data does not depend on the archive,
    // which goes at the end of the function.
    data->setData(kPrivateFormat, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    // Other programs get a picture, and the texts.
    const QImage picture = SelectionPicture(*m_pCanvas);
    if (!picture.isNull())
        data->setImageData(picture);
    QStringList texts;
    for (int index : m_pCanvas->PageList()) {
        const CPageObject& obj = *m_pCanvas->GetObject(index);
        if (obj.IsSelected() && obj.GetType() == OBJTYPE_TEXT)
            texts << Cp932ToUnicode(obj.Text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    if (!texts.isEmpty())
        data->setText(texts.join(QLatin1Char('\n')));
    // The desktop's clipboard replaces what it held as a whole.
    QGuiApplication::clipboard()->setMimeData(data);
    m_bCanPaste = true;
    // OnEditPaste adds one before it reads, so the first paste after a copy runs with a count of
    // 1.
    m_pCanvas->SetPasteCount(0);
    if (cut) {
        // The deletion runs inside an edit that carries the cut's own name. A plain copy changes
        // no object and only clears the selection.
        CDocumentEdit edit(*m_pCanvas, QStringLiteral("切り取り"));
        m_pCanvas->DeleteSelected();
        edit.Commit();
    } else {
        m_pCanvas->DeselectAll();
    }
}

// Tries the richest form first. OnEditCopy may place all three forms side by side, so testing for
// text or an image earlier would turn copied objects into a bare text or picture.
void CKivelonView::OnEditPaste()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return;
    if (data->hasFormat(kPrivateFormat)) {
        // Kept in a local because the span given to the archive only points into it.
        const QByteArray bytes = data->data(kPrivateFormat);
        m_pCanvas->SetPasteCount(m_pCanvas->GetPasteCount() + 1);
        CArchive ar(std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())));
        ar.m_bForceFlat = true;
        Status s = m_pCanvas->Serialize(ar, SERIALIZE_CLIPBOARD);
        if (!s.Ok()) {
            // Another signature has no detail: its message is the reason.
            RefusePaste(s.Detail().isEmpty() ? s.Message() : s.Detail());
            return;
        }
    } else if (data->hasText()) {
        PasteText();
    } else if (data->hasImage()) {
        PastePicture(qvariant_cast<QImage>(data->imageData()), m_pCanvas->VisibleCorner());
    }
}

void CKivelonView::RefusePaste(const QString& why)
{
    ShowStatusMessage(QStringLiteral("ｸﾘｯﾌﾟﾎﾞｰﾄﾞのﾃﾞｰﾀを貼り付けられません: %1").arg(why));
}

void CKivelonView::PastePicture(const QImage& image, POINT topLeft)
{
    DWORD size = 0;
    Status why;
    // A null handle means that no bitmap could be made, and why then holds the reason shown to the
    // user.
    HDIB dib = CDibHelper::MakeDibFromImage(image, &size, &why);
    if (!dib) {
        RefusePaste(why.Detail());
        return;
    }
    m_pCanvas->AddBitmapObject(dib, size, topLeft, QStringLiteral("貼り付け"));
}

// Switches all selected objects one way, by the state last stored: if that was transparent they
// all become opaque, even when only some of them were transparent. With two or more selected the
// user is asked first, and anything but Yes changes nothing.
void CKivelonView::OnObjectTransparent()
{
    const bool several = m_pCanvas->GetSelCount() >= 2;
    BOOL on;
    if (m_bTransparentState) {
        if (several && AfxMessageBox(QStringLiteral("選択されている全てのｵﾌﾞｼﾞｪｸﾄを透かしを解除しますか？"), MB_YESNO) != IDYES)
            return;
        on = FALSE;
    } else {
        if (several && AfxMessageBox(QStringLiteral("選択されている全てのｵﾌﾞｼﾞｪｸﾄを透かしに設定しますか？"), MB_YESNO) != IDYES)
            return;
        on = TRUE;
    }
    // Stored at once, so that a second call before the next menu update goes the other way.
    m_bTransparentState = on;
    m_pCanvas->SetTransparency(on);
}

void CKivelonView::dragEnterEvent(QDragEnterEvent* event)
{
    // Any URL lets the drag in; whether it names a local file is checked only in dropEvent, which
    // ignores a drop without one.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CKivelonView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    PlaceDroppedFiles(paths);
}

// Sorts the files by suffix. With a.png, b.dat, c.txt and d.jpg, the pictures a and d are placed,
// b is handed on as a document and c is passed over, since b came first.
void CKivelonView::PlaceDroppedFiles(const QStringList& paths)
{
    // Every picture is placed; of the rest, only the first is handed on.
    QString handedOn;
    bool isText = false;
    for (int i = 0; i < paths.size(); ++i) {
        const QString suffix = QFileInfo(paths[i]).suffix().toLower();
        if (IsPicture(suffix)) {
            Status why;
            // The index counts the whole list, not just the pictures, so d.jpg in that example
            // gets 3. A picture that fails shows its message and the loop goes on.
            if (!m_pCanvas->PlaceDroppedBitmap(paths[i], i, &why))
                ShowStatusMessage(why.Message());
        } else if (handedOn.isEmpty()) {
            handedOn = paths[i];
            isText = suffix == QLatin1String("txt");
        }
    }
    if (handedOn.isEmpty())
        return;
    // Opening a document replaces the canvas: that waits until the drop is done.
    QTimer::singleShot(0, this, [this, handedOn, isText] {
        // Runs from the event loop on copies of the path and the flag, as the locals are gone by
        // then. With the view as the timer's context, nothing is emitted if the view is destroyed
        // first.
        if (isText)
            emit importTextRequested(handedOn);
        else
            emit openDocumentRequested(handedOn);
    });
}
