#pragma once
// Asking the user for a BMP file to place, in the way the option says: the
// thumbnail browser (any value but 1) or the file dialog (1).
//
// The browser is made at its first use and kept by a CBmpChooser that the
// view holds, so it remembers its folder and last pick between uses; a new
// document's canvas starts with a fresh one (Forget).

#include <QPointer>
#include <QString>
#include <functional>

class CBmpListDlg;
class QWidget;

class CBmpChooser {
public:
    CBmpChooser() = default;
    ~CBmpChooser();
    CBmpChooser(const CBmpChooser&) = delete;
    CBmpChooser& operator=(const CBmpChooser&) = delete;

    // The kept browser, made on first use with parent as its window's owner.
    CBmpListDlg* Browser(QWidget* parent);
    bool HasBrowser() const { return !m_pBrowser.isNull(); }
    // Drops the kept browser, as when the canvas that used it goes.
    void Forget();

private:
    QPointer<CBmpListDlg> m_pBrowser;
};

// The file's full path, or empty when the user chose none. The file is not
// loaded here; a path that cannot be loaded is the caller's to refuse.
QString ChooseBitmapFile(QWidget* parent, int bmpDspOption, CBmpChooser& chooser);

// Tests: answers ChooseBitmapFile without a window while installed. Returns
// the previous answerer; an empty one lets the windows ask again.
using BitmapFileAnswer = std::function<QString(int bmpDspOption)>;
BitmapFileAnswer SetBitmapFileAnswer(BitmapFileAnswer answer);

// The file dialog of option 1 alone.
QString ChooseBitmapFileInDialog(QWidget* parent);
