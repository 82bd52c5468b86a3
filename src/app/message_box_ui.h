#pragma once
// Messages and questions of the running editor shown as dialog boxes.

class QMainWindow;

// Installs the dialog handler for AfxMessageBox; `owner` may change later.
void InstallMessageBoxDialogs(QMainWindow* const* owner);
