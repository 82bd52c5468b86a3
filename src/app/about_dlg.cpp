/*
 * Builds the about box in code and runs it modally; nothing is passed back, since OK merely closes
 * it.
 */
#include "app/about_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "app/frame_pictures.h"
#include "res/resource.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    // The dialog and its two pictures are named by their resource numbers, so they can be found by
    // these with findChild.
    setObjectName(QString::number(IDD_ABOUTBOX));
    setWindowTitle(QStringLiteral("きべろん ﾊﾞｰｼﾞｮﾝ情報"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setPixmap(FrameIcon(IDR_MAINFRAME).pixmap(32, 32));
    auto* logo = new QLabel(this);
    logo->setObjectName(QString::number(IDB_ABOUT_LOGO));
    logo->setPixmap(QPixmap::fromImage(FrameAboutPicture(IDB_ABOUT_LOGO)));
    auto* picture = new QLabel(this);
    picture->setObjectName(QString::number(IDB_ABOUT_PICTURE));
    picture->setPixmap(QPixmap::fromImage(FrameAboutPicture(IDB_ABOUT_PICTURE)));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(logo, 0, 1, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
    // Spans the logo and button columns, so a wide picture doesn't push the button out by widening
    // the logo's column alone.
    layout->addWidget(picture, 1, 1, 1, 2, Qt::AlignLeft);
    // Keeps the dialog at the layout's size hint, so the pictures determine its size and the user
    // can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAboutBox(QWidget* parent)
{
    // Lives on the stack: exec returns once the box is closed, and the widgets go with their
    // parent.
    CAboutDlg dlg(parent);
    dlg.exec();
}
