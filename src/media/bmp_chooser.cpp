/*
 * Gets the path of a picture file from one of three sources, tried in this order: an installed
 * answerer, the file dialog for option 1, or the thumbnail browser for other values. The browser
 * outlives a single question, so its folder and last pick carry over to the next one. In all cases
 * an empty path means that nothing was chosen.
 */
#include "media/bmp_chooser.h"

#include <QFileDialog>

#include "media/bmp_directory.h"
#include "media/bmp_list_dlg.h"

namespace {
BitmapFileAnswer& Answer()
{
    static BitmapFileAnswer answer;
    return answer;
}
}  // namespace

CBmpChooser::~CBmpChooser() { Forget(); }

CBmpListDlg* CBmpChooser::Browser(QWidget* parent)
{
    // The QPointer turns null by itself when the parent deletes the browser, so a new one is made
    // here and Forget has nothing left to delete. The parent counts only when the browser is
    // created.
    if (!m_pBrowser)
        m_pBrowser = new CBmpListDlg(parent);
    return m_pBrowser;
}

void CBmpChooser::Forget()
{
    delete m_pBrowser.data();
    m_pBrowser = nullptr;
}

BitmapFileAnswer SetBitmapFileAnswer(BitmapFileAnswer answer)
{
    BitmapFileAnswer previous = std::move(Answer());
    Answer() = std::move(answer);
    return previous;
}

QString ChooseBitmapFileInDialog(QWidget* parent)
{
    QFileDialog dlg(parent, QStringLiteral("ＢＭＰ選択"), DecideBmpDirectory(QString(), false),
                    QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ Files (*.bmp);;画像 Files (*.bmp *.png *.jpg *.jpeg)"));
    // Qt's own dialog: its name filter ignores case ("*.BMP" files show) and
    // it speaks the program's language wherever it runs.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::ReadOnly);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.selectFile(QStringLiteral("*.bmp"));
    if (dlg.exec() != QDialog::Accepted)
        return {};
    return dlg.selectedFiles().value(0);
}

QString ChooseBitmapFile(QWidget* parent, int bmpDspOption, CBmpChooser& chooser)
{
    if (Answer())
        return Answer()(bmpDspOption);
    if (bmpDspOption == 1)
        return ChooseBitmapFileInDialog(parent);
    // Must be asked before Browser(), which creates the browser and would make this true at the
    // first use as well.
    const bool reused = chooser.HasBrowser();
    CBmpListDlg* browser = chooser.Browser(parent);
    if (reused)
        browser->ResetScroll();
    // After a cancel ChosenPath() may still hold an earlier pick, so it is read only after IDOK.
    if (browser->DoModal() != IDOK)
        return {};
    return browser->ChosenPath();
}
