#pragma once
// Dialog templates as plain tables, and the builder that makes widgets of them.
// Positions and sizes are in dialog units of the template's font, converted to
// pixels as Windows converts them, so a dialog looks as it was laid out and its
// controls keep their numbers: each widget's objectName is its control id.

#include <QRect>
#include <QString>
#include <span>

class QDialog;
class QFont;
class QWidget;

enum class DlgItemKind {
    DefPushButton,
    PushButton,
    GroupBox,
    AutoRadioButton,
    CheckBox,
    Static,
    Edit,
    ListBox,
    ComboBox,
    UpDown,
    Custom,  // an empty frame that the dialog paints or puts something at
};

// The id of controls that the program never addresses.
constexpr int IDC_STATIC = -1;

// The longest text a multi-line edit takes by pasting or dropping: longer
// ones would keep the window busy for seconds over a line of megabytes, and
// no page shows a text of that length.
constexpr int kMaxEditTextLength = 500000;

// Control styles. Named after the resource styles they stand for; each has a
// bit of its own, so a style given to the wrong kind of control does nothing.
constexpr unsigned WS_GROUP = 1u << 0;  // starts a group: radio buttons up to the next group are exclusive
constexpr unsigned WS_DISABLED = 1u << 1;
constexpr unsigned WS_HIDDEN = 1u << 2;       // made without WS_VISIBLE
constexpr unsigned WS_VSCROLL = 1u << 3;      // multi-line edit: a vertical scroll bar, always shown
constexpr unsigned WS_HSCROLL = 1u << 4;      // multi-line edit: a horizontal scroll bar, always shown
constexpr unsigned SS_CENTER = 1u << 8;       // static text
constexpr unsigned SS_RIGHT = 1u << 9;        // static text
constexpr unsigned SS_SUNKEN = 1u << 10;      // static or custom: a sunken border
constexpr unsigned SS_BLACKFRAME = 1u << 11;  // static or custom: a plain box
constexpr unsigned SS_GRAYFRAME = 1u << 12;   // static or custom: a plain box
constexpr unsigned ES_MULTILINE = 1u << 16;
constexpr unsigned ES_AUTOHSCROLL = 1u << 17;  // multi-line edit: lines do not wrap
constexpr unsigned LBS_SORT = 1u << 20;
constexpr unsigned CBS_DROPDOWN = 1u << 21;     // an editable combo box; without it a drop-down list
constexpr unsigned UDS_SETBUDDYINT = 1u << 24;  // the up-down writes its position into its buddy
constexpr unsigned UDS_AUTOBUDDY = 1u << 25;    // the control before it in the table is its buddy

struct DialogItem {
    DlgItemKind kind;
    int id;            // IDC_STATIC when never addressed
    const char* text;  // UTF-8 as the resource stores it: "&" marks the mnemonic; may be null
    int x, y, cx, cy;  // dialog units
    unsigned style = 0;
};

struct DialogTemplate {
    int id;
    const char* caption;   // UTF-8
    const char* fontFace;  // UTF-8, the face as the resource names it ("ＭＳ Ｐゴシック")
    int pointSize;
    int cx, cy;  // client area, dialog units
    std::span<const DialogItem> items;
};

// What four horizontal and eight vertical dialog units are in pixels for a font.
struct DialogBaseUnits {
    int cx = 0;
    int cy = 0;

    // face: a face name as resources give it, mapped to the installed family.
    static DialogBaseUnits ForFont(const QString& face, int pixelSize);
    QRect ToPixels(int x, int y, int width, int height) const;
    QRect ToPixels(const DialogItem& item) const { return ToPixels(item.x, item.y, item.cx, item.cy); }
};

// A font's character height in pixels for a point size, as Windows makes the
// font of a dialog template.
int DialogFontPixelSize(int pointSize, double dpi);
// The font the template's controls use, at a device's resolution.
QFont DialogFont(const DialogTemplate& t, double dpi);

// Builds the template's controls into an empty dialog and gives it the
// template's caption, font and fixed size. IDOK calls the dialog's accept() and
// IDCANCEL its reject(), as Escape and the close box do.
void BuildDialog(const DialogTemplate& t, QDialog* dialog);

// The control with a given id; null when the dialog has none.
QWidget* GetDlgItem(const QWidget* dialog, int id);

// Windows mnemonics to show in a widget that does not underline them: "&x" becomes
// "x" and "&&" becomes "&".
QString StripMnemonic(const QString& text);

// (a * b) / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c);
