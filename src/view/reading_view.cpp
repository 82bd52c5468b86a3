/*
 * Shows one page of a canvas in a window of its own and turns pages by key or click. The keys and
 * clicks that turn pages go through Show, which keeps the number within the book and schedules a
 * repaint; paintEvent then draws the page into a kept picture and copies it to the window.
 * Commands from the context menu go out through two callbacks that the owner sets. The canvas is
 * held by reference, so it must outlive the window.
 */
#include "view/reading_view.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <cmath>

#include "document/page_canvas.h"
#include "document/page_geometry.h"
#include "render/page_output.h"
#include "render/page_renderer.h"
#include "res/resource.h"

// Page 0 opens the first page and a number past the end opens the last. The clamp needs a canvas
// of at least one page.
CReadingView::CReadingView(const CPageCanvas& canvas, UINT page, QWidget* parent)
    : QWidget(parent, Qt::Window), m_canvas(canvas), m_nPage(std::clamp<UINT>(page, 1, canvas.GetPageCount()))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt no longer clears the background, so paintEvent has to cover the whole window; its black
    // fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("ｽﾗｲﾄﾞｼｮｰ"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::BlankCursor);
}

QRect CReadingView::PageRect() const
{
    // The smaller ratio makes both sides fit. For example, a 600 x 400 area in a 1200 x 1000
    // window gives min(2, 2.5) = 2, so 1200 x 800 at (0, 100).
    const double scale = std::min(double(width()) / kPageAreaWidth, double(height()) / kPageAreaHeight);
    const int w = int(std::lround(kPageAreaWidth * scale)), h = int(std::lround(kPageAreaHeight * scale));
    return QRect((width() - w) / 2, (height() - h) / 2, w, h);
}

void CReadingView::paintEvent(QPaintEvent*)
{
    const QRect shown = PageRect();
    const qreal ratio = devicePixelRatioF();
    // The picture is sized in device pixels: 1200 x 800 at a ratio of 2 becomes 2400 x 1600.
    const QSize pixels(int(std::lround(shown.width() * ratio)), int(std::lround(shown.height() * ratio)));
    // Drawn again for every page and size, at the screen's own resolution.
    if (m_nPicturePage != m_nPage || m_picture.size() != pixels) {
        m_picture = QImage(pixels, QImage::Format_RGB32);
        m_picture.fill(Qt::white);
        QPainter painter(&m_picture);
        DrawPrintedPart(m_canvas, m_nPage, painter, PrintedPageArea(), m_picture.rect(),
                        CRenderOptions::ForPrint(m_canvas.DisplayOptions()));
        // Set only after drawing, so that the painter above works in plain pixels while drawImage
        // below lays the picture out at its logical size.
        m_picture.setDevicePixelRatio(ratio);
        m_nPicturePage = m_nPage;
    }
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawImage(shown.topLeft(), m_picture);
}

void CReadingView::Show(UINT page)
{
    page = std::clamp<UINT>(page, 1, m_canvas.GetPageCount());
    // Next on the last page ends here, because the clamp brings the number back; the keys
    // therefore stop at the last page.
    if (page == m_nPage)
        return;
    m_nPage = page;
    update();
}

void CReadingView::Next() { Show(m_nPage + 1); }

void CReadingView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Space:
    case Qt::Key_PageDown:
        Next();
        break;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
    case Qt::Key_Backspace:
        if (m_nPage > 1)
            Show(m_nPage - 1);
        break;
    case Qt::Key_Home:
        Show(1);
        break;
    case Qt::Key_End:
        Show(m_canvas.GetPageCount());
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CReadingView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (m_nPage >= m_canvas.GetPageCount())
        close();
    else
        Next();
}

void CReadingView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    const struct {
        const char* text;
        int id;
    } items[] = {{"再生(&P)", ID_MUSIC_PLAY}, {"停止(&S)", ID_MUSIC_STOP}};
    for (const auto& item : items) {
        QAction* action = menu.addAction(QString::fromUtf8(item.text));
        const int id = item.id;
        // With no callback set the entry stays grey.
        action->setEnabled(m_pfnCommandEnabled && m_pfnCommandEnabled(id));
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_pfnCommand)
                m_pfnCommand(id);
        });
    }
    menu.addSeparator();
    connect(menu.addAction(QStringLiteral("ｽﾗｲﾄﾞｼｮｰの終了")), &QAction::triggered, this, &QWidget::close);
    setCursor(Qt::ArrowCursor);
    menu.exec(event->globalPos());
    setCursor(Qt::BlankCursor);
}

void CReadingView::closeEvent(QCloseEvent* event)
{
    // Sent while the window still exists; WA_DeleteOnClose deletes it only after the close is
    // accepted.
    emit closed();
    QWidget::closeEvent(event);
}
