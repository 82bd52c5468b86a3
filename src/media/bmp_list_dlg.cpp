/*
 * Runs the thumbnail browser's window, turning menu, key, wheel and scroll-bar input into commands
 * and scroll requests, and painting and hit-testing the pictures through an event filter on the
 * frame control. Opening creates an empty list and starts the loader, whose signals then fill the
 * list batch by batch. Closing cancels the loader and drops the list, but the loader object, the
 * remembered folder and the last pick stay for the next opening. Painting and hit tests work from
 * m_nScrollPos, and the scroll bar is made to follow it. m_pList is null while the window is
 * closed, which is why the handlers test it.
 */
#include "media/bmp_list_dlg.h"

#include <QAction>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QToolTip>

#include "media/bmp_directory.h"
#include "media/bmp_list_layout.h"
#include "media/bmp_list_loader.h"
#include "media/bmp_list_pane.h"
#include "media/dir_select_dlg.h"
#include "res/menu_table.h"
#include "res/resource.h"

using namespace bmplist;

namespace {
using K = DlgItemKind;
constexpr DialogItem kItems[] = {
    {K::Custom, IDC_BMPLIST_FRAME, nullptr, 1, 0, 177, 93},
};
constexpr DialogTemplate kTemplate{IDD_BMPLIST, "BMP一覧", "ＭＳ Ｐゴシック", 9, 187, 93, kItems};

// The client area that a 510 by 420 window leaves inside its borders, caption,
// menu and scroll bar: the four columns and three rows with their margins.
constexpr int kClientWidth = 488;
// By the layout constants the fourth column ends at 2 + 3 * 120 + 116 = 478 and the third row at 2
// + 2 * 125 + 120 = 372, so 10 and 6 pixels remain as margin.
constexpr int kClientHeight = 378;

// Walks the menu table depth first, calling itself with each popup's new menu. At the top level
// menu is null: popups go onto the bar, a plain command is skipped, and a separator must not occur
// there.
void BuildMenus(QMenuBar* bar, std::span<const MenuItem> items, CCmdTarget* target, QMenu* menu = nullptr)
{
    for (const MenuItem& item : items) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            QMenu* sub = menu ? menu->addMenu(item.Text()) : bar->addMenu(item.Text());
            BuildMenus(bar, item.children, target, sub);
        } else if (menu) {
            const int id = item.command;
            QAction* action = menu->addAction(item.Text());
            // The id as object name lets the action be looked up by its command. With bar as
            // context, the connection below ends when the bar goes.
            action->setObjectName(QString::number(id));
            QObject::connect(action, &QAction::triggered, bar, [target, id] { target->ExecuteCommand(id); });
        }
    }
}

}  // namespace

const DialogTemplate& CBmpListDlg::Template() { return kTemplate; }

CBmpListDlg::CBmpListDlg(QWidget* parent)
    : CDialogBase(kTemplate, parent),
      m_pMenuBar(new QMenuBar(this)),
      m_pScrollBar(new QScrollBar(Qt::Vertical, this)),
      m_pClient(GetDlgItem(IDC_BMPLIST_FRAME))
{
    BuildMenus(m_pMenuBar, MenuResource(IDR_BMPLIST_MENU), this);
    OnCommand(ID_BMPLIST_CHANGEDIR, [this](int) { OnChangeDir(); });
    OnCommand(ID_FILE_CLOSE, [this](int) { EndDialog(0); });

    // Without focus on the bar, the arrow and page keys reach keyPressEvent instead of the bar's
    // own key handling.
    m_pScrollBar->setFocusPolicy(Qt::NoFocus);
    m_pScrollBar->setSingleStep(kRowPitch);
    m_pScrollBar->setPageStep(kVisibleRows * kRowPitch);
    // Qt sends this signal after moving the slider position but before changing the value, so
    // OnVScroll can still replace Qt's step with one that lands on a row.
    connect(m_pScrollBar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: OnVScroll(SB_LINEUP); break;
        case QAbstractSlider::SliderSingleStepAdd: OnVScroll(SB_LINEDOWN); break;
        case QAbstractSlider::SliderPageStepSub: OnVScroll(SB_PAGEUP); break;
        case QAbstractSlider::SliderPageStepAdd: OnVScroll(SB_PAGEDOWN); break;
        case QAbstractSlider::SliderToMinimum: OnVScroll(SB_TOP); break;
        case QAbstractSlider::SliderToMaximum: OnVScroll(SB_BOTTOM); break;
        case QAbstractSlider::SliderMove: OnVScroll(SB_THUMBTRACK, m_pScrollBar->sliderPosition()); break;
        default: break;
        }
    });
    connect(m_pScrollBar, &QAbstractSlider::sliderReleased, this,
            [this] { OnVScroll(SB_THUMBPOSITION, m_pScrollBar->sliderPosition()); });

    // PaintClient fills the whole rectangle itself, so Qt need not clear the background first.
    m_pClient->setAttribute(Qt::WA_OpaquePaintEvent);
    m_pClient->setFocusPolicy(Qt::StrongFocus);
    m_pClient->installEventFilter(this);
    // However the browser ends (double-click, Enter, Esc, menu, close box),
    // its list and listing go with its window.
    connect(this, &QDialog::finished, this, [this] { OnDestroy(); });
}

// Defined here because the header only declares the list and loader types, and unique_ptr needs
// them complete to delete them.
CBmpListDlg::~CBmpListDlg() = default;

BOOL CBmpListDlg::OnInitDialog()
{
    if (!m_pList)
        m_pList = std::make_unique<CBmpListPane>();
    // The loader survives closing, so its signals are connected just once; connecting at each
    // opening would append every batch several times.
    if (!m_pLoader) {
        m_pLoader = std::make_unique<CBmpListLoader>();
        connect(m_pLoader.get(), &CBmpListLoader::entriesAdded, this, [this](const QList<CBmpEntry>& entries) {
            if (m_pList)
                m_pList->Append(entries);
            OnEntriesAdded();
        });
        connect(m_pLoader.get(), &CBmpListLoader::finished, this, [this] { m_pClient->unsetCursor(); });
    }
    LoadDirectory(m_strDirectory, false);

    // The window's size is fixed by its rows; it opens at the top left of
    // the desktop, where a row of four pictures has room.
    const int menuHeight = m_pMenuBar->sizeHint().height();
    const int barWidth = m_pScrollBar->sizeHint().width();
    setFixedSize(kClientWidth + barWidth, menuHeight + kClientHeight);
    m_pMenuBar->setGeometry(0, 0, width(), menuHeight);
    m_pClient->setGeometry(0, menuHeight, kClientWidth, kClientHeight);
    m_pScrollBar->setGeometry(kClientWidth, menuHeight, barWidth, kClientHeight);
    if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
    // The bar clamps this to its range, which is 0 until pictures arrive. m_nScrollPos keeps the
    // wanted position, and UpdateScrollRange applies it again when the range grows.
    m_pScrollBar->setValue(m_nScrollPos);
    m_pClient->setFocus();
    // By the dialog-box convention, FALSE says that the focus has already been set here.
    return FALSE;
}

QString CBmpListDlg::ShownDirectory() const { return m_pLoader ? m_pLoader->Directory() : QString(); }

bool CBmpListDlg::IsLoading() const { return m_pLoader && m_pLoader->IsLoading(); }

// Empties the list and starts listing the folder; the pictures arrive later.
void CBmpListDlg::LoadDirectory(const QString& dir, bool keepGiven)
{
    m_pList->Clear();
    const QString used = DecideBmpDirectory(dir, keepGiven);
    // Shown until the loader reports finished or OnDestroy runs; a cancelled listing sends no
    // finished signal.
    m_pClient->setCursor(Qt::BusyCursor);
    m_pLoader->Start(used);
    // A folder picked through the menu is shown but not remembered, so the next opening decides
    // from the earlier one.
    if (!keepGiven)
        m_strDirectory = used;
    setWindowTitle(QStringLiteral("%1 - %2").arg(QString::fromUtf8(kTemplate.caption), used));
    UpdateScrollRange(BmpListScrollMaximum(0));
}

void CBmpListDlg::OnEntriesAdded()
{
    if (!m_pList)
        return;
    UpdateScrollRange(BmpListScrollMaximum(m_pList->GetCount()));
    m_pClient->update();
}

void CBmpListDlg::UpdateScrollRange(int maximum)
{
    m_nScrollMax = maximum;
    // Painting comes through here too, so the bar is touched only on a real change. setRange may
    // have clamped the value, hence the second call.
    if (m_pScrollBar->maximum() != maximum) {
        m_pScrollBar->setRange(0, maximum);
        m_pScrollBar->setValue(m_nScrollPos);
    }
}

// The list and its pictures live only while the window is open.
void CBmpListDlg::OnDestroy()
{
    // Cancelling also makes the loader discard batches still waiting in the event queue.
    if (m_pLoader)
        m_pLoader->Cancel();
    m_pList.reset();
    m_pClient->unsetCursor();
}

// The target is computed from m_nScrollPos, not from the bar's value; thumb matters only for the
// two thumb codes.
void CBmpListDlg::OnVScroll(int code, int thumb)
{
    m_nScrollPos = BmpListScrollTarget(code, m_nScrollPos, thumb, m_nScrollMax);
    m_pScrollBar->setSliderPosition(m_nScrollPos);
    m_pClient->update();
}

void CBmpListDlg::OnChangeDir()
{
    CDirSelectDlg dlg(this);
    dlg.m_strPath = m_strDirectory;
    // The browser may have been closed while the folder dialog was open, which leaves no list to
    // fill.
    if (dlg.DoModal() != IDC_DIR_OK || !m_pList)
        return;
    LoadDirectory(dlg.m_strPath, true);
    m_pClient->update();
}

void CBmpListDlg::PaintClient(QPainter& painter)
{
    painter.fillRect(m_pClient->rect(), palette().window());
    if (!m_pList)
        return;
    // Painting also records each cell's rectangle, which hit tests rely on, and reports the scroll
    // range.
    const CBmpListPane::PaintResult result = m_pList->Paint(painter, m_nHOffset, m_nScrollPos);
    m_nContentWidth = result.contentWidth;
    UpdateScrollRange(result.scrollMaximum);
}

void CBmpListDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: OnVScroll(SB_LINEUP); break;
    case Qt::Key_Down: OnVScroll(SB_LINEDOWN); break;
    case Qt::Key_PageUp: OnVScroll(SB_PAGEUP); break;
    case Qt::Key_PageDown: OnVScroll(SB_PAGEDOWN); break;
    case Qt::Key_Home: OnVScroll(SB_TOP); break;
    case Qt::Key_End: OnVScroll(SB_BOTTOM); break;
    // Enter chooses the highlighted picture, as a double-click on it does;
    // with none highlighted there is nothing to choose.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_pList && m_pList->PickHighlighted()) {
            // Copied before EndDialog, since the finished handler drops the list that holds the
            // path.
            m_strChosenPath = m_pList->ChosenPath();
            EndDialog(IDOK);
        }
        break;
    default: CDialogBase::keyPressEvent(event); return;
    }
    event->accept();
}

bool CBmpListDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pClient)
        return CDialogBase::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(m_pClient);
        PaintClient(painter);
        // True keeps the frame control from painting itself over the pictures.
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_pList) {
            const QPoint p = mouse->position().toPoint();
            if (m_pList->Select({p.x(), p.y()}, m_nScrollPos))
                m_pClient->update();
        }
        // The press goes on to the control, so its normal handling still takes place.
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_pList) {
            const QPoint p = mouse->position().toPoint();
            if (m_pList->Pick({p.x(), p.y()}, m_nScrollPos)) {
                m_strChosenPath = m_pList->ChosenPath();
                EndDialog(IDOK);
                return true;
            }
        }
        return false;
    }
    case QEvent::Wheel: {
        // One wheel notch is 120 units, so a delta of 240 scrolls up two rows and -120 scrolls
        // down one.
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
        for (int i = 0; i < std::abs(steps); ++i)
            OnVScroll(steps > 0 ? SB_LINEUP : SB_LINEDOWN);
        return true;
    }
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        // HitTest gives a negative index where there is no picture; any tip still showing is then
        // hidden.
        const int i = m_pList ? m_pList->HitTest({help->pos().x(), help->pos().y()}, m_nScrollPos) : -1;
        if (i >= 0)
            QToolTip::showText(help->globalPos(), m_pList->Entry(i).m_strName, m_pClient);
        else
            QToolTip::hideText();
        return true;
    }
    default: return false;
    }
}
