#pragma once
// The thumbnail browser: every BMP file of a folder as a picture, four to a
// row, scrolled by whole rows. A click highlights a picture, a double-click
// chooses it and closes the browser. The pictures are made on a worker thread
// when the browser opens and arrive while it is already in use.
//
// The browser is kept between uses (see CBmpChooser): it remembers the folder
// it opened on and the file picked last.

#include <memory>

#include "command/command_routing.h"
#include "dialogs/dialog_base.h"

class CBmpListLoader;
class CBmpListPane;
class QMenuBar;
class QScrollBar;

constexpr int IDC_BMPLIST_FRAME = 1020;

class CBmpListDlg : public CDialogBase, public CCmdTarget {
public:
    explicit CBmpListDlg(QWidget* parent = nullptr);
    ~CBmpListDlg() override;
    static const DialogTemplate& Template();

    // Before each later use: back to the top.
    void ResetScroll()
    {
        m_nHOffset = 0;
        m_nScrollPos = 0;
    }
    // The full path of the file picked last (double-click or Enter); empty before.
    const QString& ChosenPath() const { return m_strChosenPath; }
    // The folder the browser remembers between openings.
    const QString& RememberedDirectory() const { return m_strDirectory; }
    void SetRememberedDirectory(const QString& dir) { m_strDirectory = dir; }

    // While open: the folder shown, the list, and whether it is still filling.
    QString ShownDirectory() const;
    const CBmpListPane* List() const { return m_pList.get(); }
    bool IsLoading() const;
    int ScrollPos() const { return m_nScrollPos; }
    int ScrollMaximum() const { return m_nScrollMax; }
    QScrollBar* ScrollBar() const { return m_pScrollBar; }
    QWidget* Client() const { return m_pClient; }

    // A scroll request with a code of bmp_list_layout.h.
    void OnVScroll(int code, int thumb = 0);
    void OnChangeDir();

protected:
    BOOL OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadDirectory(const QString& dir, bool keepGiven);
    void OnEntriesAdded();
    void OnDestroy();
    void PaintClient(QPainter& painter);
    void UpdateScrollRange(int maximum);

    std::unique_ptr<CBmpListPane> m_pList;
    std::unique_ptr<CBmpListLoader> m_pLoader;
    int m_nContentWidth = 0;
    int m_nScrollMax = 0;
    int m_nHOffset = 0;
    int m_nScrollPos = 0;
    QString m_strChosenPath;
    QString m_strDirectory;

    QMenuBar* m_pMenuBar;
    QScrollBar* m_pScrollBar;
    QWidget* m_pClient;  // the frame control, on which the list is painted
};
