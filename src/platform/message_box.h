#pragma once
// Every message and question the program shows goes through AfxMessageBox, so
// tests can answer without a window and the window layer can install dialogs.

#include <QString>
#include <functional>

constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_OKCANCEL = 0x0001;
constexpr unsigned MB_YESNOCANCEL = 0x0003;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_ICONSTOP = 0x0010;
constexpr unsigned MB_ICONQUESTION = 0x0020;
constexpr unsigned MB_ICONEXCLAMATION = 0x0030;
constexpr unsigned MB_ICONINFORMATION = 0x0040;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

using MessageBoxHandler = std::function<int(const QString& text, unsigned type)>;

int AfxMessageBox(const QString& text, unsigned type = MB_OK);

// Returns the previous handler. Without one, messages go to standard error and
// questions are answered with their first button.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
