#pragma once
// The about box (dialog 100): the application icon, two pictures and OK.

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

// The ID_APP_ABOUT command: shows the about box modally.
void ShowAboutBox(QWidget* parent);
