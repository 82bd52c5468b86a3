/*
 * Runs the directory chooser: the list shows the subfolders of m_strCurrent, and the edit holds
 * the path that will be accepted. Selecting a row writes its path to m_strPath and the edit, a
 * double-click changes m_strCurrent and refills the list, and OK reads the edit again and checks
 * it. Since m_strPath follows the selection before anything is accepted, its value counts only
 * when the run ended with IDC_DIR_OK.
 */
#include "media/dir_select_dlg.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>

#include "media/dir_listing.h"
#include "platform/message_box.h"
#include "res/resource.h"

namespace {
using K = DlgItemKind;
// The list is filled in the listing's own order (parent first, then by name).
constexpr DialogItem kItems[] = {
    {K::Static, IDC_STATIC, "パス(&P):", 5, 3, 117, 9},
    {K::Edit, IDC_DIR_PATH, nullptr, 5, 13, 117, 12},
    {K::Static, IDC_STATIC, "ディレクトリ(&D):", 5, 33, 117, 9},
    {K::ListBox, IDC_DIR_LIST, nullptr, 5, 43, 117, 99, WS_GROUP},
    {K::DefPushButton, IDC_DIR_OK, "OK", 129, 12, 37, 14, WS_GROUP},
    {K::PushButton, IDCANCEL, "ｷｬﾝｾﾙ", 129, 29, 37, 14},
};
constexpr DialogTemplate kTemplate{IDD_DIR_SELECT, "ディレクトリ選択", "ＭＳ Ｐゴシック", 9, 170, 147, kItems};
}  // namespace

const DialogTemplate& CDirSelectDlg::Template() { return kTemplate; }

CDirSelectDlg::CDirSelectDlg(QWidget* parent)
    : CDialogBase(kTemplate, parent),
      m_pList(qobject_cast<QListWidget*>(GetDlgItem(IDC_DIR_LIST))),
      m_pEdit(qobject_cast<QLineEdit*>(GetDlgItem(IDC_DIR_PATH)))
{
    // This id is not IDOK, so the click handler from BuildDialog leaves the dialog open and
    // OnAccept decides whether it may end.
    OnBnClicked(IDC_DIR_OK, [this] { OnAccept(); });
    connect(m_pList, &QListWidget::currentRowChanged, this, [this] { OnSelChange(); });
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { OnDblClk(); });
}

BOOL CDirSelectDlg::OnInitDialog()
{
    const QFileInfo given(m_strPath);
    // A start path that is no folder makes the list fall back to the working directory, while the
    // edit still shows the path as given.
    m_strCurrent = !m_strPath.isEmpty() && given.isDir() ? QDir::cleanPath(given.absoluteFilePath())
                                                         : QDir::currentPath();
    if (m_strPath.isEmpty())
        m_strPath = m_strCurrent;
    m_pEdit->setText(m_strPath);
    Fill();
    return TRUE;
}

// Lists the current folder and selects its first entry without acting on it.
void CDirSelectDlg::Fill()
{
    // Clearing the list and setting the row would otherwise emit currentRowChanged, and
    // OnSelChange would overwrite the path in the edit.
    const QSignalBlocker blocker(m_pList);
    m_pList->clear();
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon parent = style()->standardIcon(QStyle::SP_FileDialogToParent);
    for (const QString& entry : CDirListing::Entries(m_strCurrent))
        new QListWidgetItem(entry == CDirListing::kParent ? parent : folder, entry, m_pList);
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);
}

void CDirSelectDlg::OnSelChange()
{
    const QListWidgetItem* item = m_pList->currentItem();
    if (!item)
        return;
    m_strPath = CDirListing::SelectedPath(m_strCurrent, item->text());
    m_pEdit->setText(m_strPath);
}

void CDirSelectDlg::OnDblClk()
{
    const QListWidgetItem* item = m_pList->currentItem();
    if (!item)
        return;
    const QString target = CDirListing::Enter(m_strCurrent, item->text());
    // A folder that cannot be entered leaves the list, the edit and the current folder as they
    // are.
    if (target.isEmpty())
        return;
    m_strCurrent = target;
    Fill();
    // Fill blocked the signal, so the edit is updated by hand. Where the first entry is "..", it
    // then shows the folder just entered.
    OnSelChange();
}

// The folder the edit names, typed or shown by the list; a relative path is
// taken from the listed folder, "~" is the home folder.
void CDirSelectDlg::OnAccept()
{
    const QString typed = m_pEdit->text().trimmed();
    QString path = typed;
    // Only a leading "~" alone or before a slash is replaced: "~/work" becomes the home folder
    // plus "/work", while "~work" stays an ordinary name.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path.replace(0, 1, QDir::homePath());
    // An absolute path passes through unchanged; "work" typed while /data is listed becomes
    // /data/work.
    const QFileInfo info(QDir(m_strCurrent).absoluteFilePath(path));
    QString refusal;
    // Tested first because an empty path resolves to the listed folder and would pass the other
    // checks.
    if (typed.isEmpty())
        refusal = QStringLiteral("フォルダの名前を入力して下さい。");
    else if (!info.exists())
        refusal = QStringLiteral("「%1」というフォルダはありません。").arg(typed);
    else if (!info.isDir())
        refusal = QStringLiteral("「%1」はフォルダではありません。").arg(typed);
    // After a refusal the dialog stays open with the text selected, so typing replaces it.
    if (!refusal.isEmpty()) {
        AfxMessageBox(refusal, MB_OK | MB_ICONEXCLAMATION);
        m_pEdit->setFocus(Qt::OtherFocusReason);
        m_pEdit->selectAll();
        return;
    }
    m_strPath = QDir::cleanPath(info.absoluteFilePath());
    EndDialog(IDC_DIR_OK);
}
