#pragma once
// Command numbers. Four of them double as the object type codes of the file
// format, and the canvas stores tools and line settings as these numbers.

// Framework commands
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_FILE_MRU_FILE1 = 57616;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_PASTE_LINK = 57638;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_HELP_FINDER = 57667;
constexpr int ID_CONTEXT_HELP = 57669;
constexpr int ID_HELP = 57670;
constexpr int ID_DEFAULT_HELP = 57671;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_OLE_INSERT_NEW = 57856;
constexpr int ID_OLE_EDIT_LINKS = 57857;
constexpr int ID_OLE_EDIT_CONVERT = 57858;
constexpr int ID_OLE_VERB_FIRST = 57872;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;

// The program's own commands
constexpr int ID_CANCEL_EDIT_CNTR = 32768;
constexpr int ID_TOOL_CURSOR = 32776;
constexpr int ID_TOOL_TEXT = 32777;
constexpr int ID_TOOL_BITMAP = 32778;
constexpr int ID_MUSIC_PLAY = 32779;
constexpr int ID_MUSIC_STOP = 32780;
constexpr int ID_MUSIC_REPEAT = 32781;
constexpr int ID_MUSIC_SELECT = 32782;
constexpr int ID_OBJECT_FORWARD = 32789;
constexpr int ID_OBJECT_BACKWARD = 32790;
constexpr int ID_OBJECT_TO_BACK = 32792;
constexpr int ID_OBJECT_TRANSPARENT = 32793;
constexpr int ID_OBJECT_TO_FRONT = 32794;
constexpr int ID_VIEW_DRAWBAR = 32795;
constexpr int ID_VIEW_MUSICBAR = 32796;
constexpr int ID_TEXT_BOLD = 32797;
constexpr int ID_TEXT_ITALIC = 32798;
constexpr int ID_TEXT_UNDERLINE = 32799;
constexpr int ID_TEXT_FONT = 32800;
constexpr int ID_TEXT_SMALLER = 32801;
constexpr int ID_TEXT_LARGER = 32802;
constexpr int ID_VIEW_TEXTBAR = 32803;
constexpr int ID_MUSIC_VOLUME = 32804;
constexpr int ID_PAGE_PREV = 32805;
constexpr int ID_PAGE_NEXT = 32806;
constexpr int ID_PAGE_GOTO = 32808;
constexpr int ID_OBJECT_DELETE = 32809;
constexpr int ID_TEXT_EDIT = 32813;
constexpr int ID_BMPLIST_CHANGEDIR = 32815;
constexpr int ID_OBJECT_ALIGN_LEFT = 32819;
constexpr int ID_OBJECT_ALIGN_CENTER = 32820;
constexpr int ID_OBJECT_ALIGN_RIGHT = 32821;
constexpr int ID_VIEW_OBJECTBAR = 32824;
constexpr int ID_PAGE_ADD = 32825;
constexpr int ID_PAGE_DELETE = 32826;
constexpr int ID_OPTION_CURDIR = 32827;
constexpr int ID_OPTION_GRID_VIEW = 32828;
constexpr int ID_OPTION_FRAME_VIEW = 32829;
constexpr int ID_FILE_IMPORT_TEXT = 32830;
constexpr int ID_OPTION_TEXT_IMPORT = 32832;
constexpr int ID_TEXT_ALIGN_LEFT = 32833;
constexpr int ID_TEXT_ALIGN_CENTER = 32834;
constexpr int ID_TEXT_ALIGN_RIGHT = 32835;
constexpr int ID_TEXT_JUSTFIT = 32836;
constexpr int ID_OPTION_FONT1 = 32838;
constexpr int ID_OPTION_FONT2 = 32839;
constexpr int ID_TEXT_FONT1 = 32840;
constexpr int ID_TEXT_FONT2 = 32841;
constexpr int ID_OPTION_DEFAULT_FONT = 32842;
constexpr int ID_OPTION_BMPLIST = 32844;
constexpr int ID_TEXT_DEFAULT_FONT = 32845;
constexpr int ID_TEXT_SPLIT = 32846;
constexpr int ID_TEXT_JOIN = 32847;
constexpr int ID_OPTION_COLORS = 32850;
constexpr int ID_LINE_STRAIGHT = 32851;
constexpr int ID_LINE_RECT = 32852;
constexpr int ID_LINE_ELLIPSE = 32853;
constexpr int ID_LINE_RECT_FILLED = 32854;
constexpr int ID_LINE_ELLIPSE_FILLED = 32855;
constexpr int ID_LINE_FREEHAND = 32856;
constexpr int ID_LINE_WIDTH1 = 32857;
constexpr int ID_LINE_WIDTH2 = 32858;
constexpr int ID_LINE_WIDTH3 = 32859;
constexpr int ID_LINE_WIDTH4 = 32860;
constexpr int ID_VIEW_DRAWTOOLBAR = 32861;
constexpr int ID_TOOL_LINE = 32862;
constexpr int ID_LINE_DASHED = 32863;
constexpr int ID_LINE_SOLID = 32864;
constexpr int ID_VIEW_REDRAW = 32865;
constexpr int ID_OPTION_GRID_PUT = 32867;
constexpr int ID_TEXT_FRAME_FIT = 32869;

// Books out of the editor: exports and the reading view
constexpr int ID_FILE_EXPORT_PDF = 32880;
constexpr int ID_FILE_EXPORT_PNG = 32881;
constexpr int ID_FILE_EXPORT_EPUB = 32882;
constexpr int ID_FILE_EXPORT_BOOKLET = 32883;
constexpr int ID_VIEW_SLIDESHOW = 32884;

// The book as a whole: page moves and copies, the page sorter, zoom
constexpr int ID_PAGE_MOVE_FORWARD = 32900;
constexpr int ID_PAGE_MOVE_BACKWARD = 32901;
constexpr int ID_PAGE_DUPLICATE = 32902;
constexpr int ID_VIEW_PAGE_SORTER = 32903;
constexpr int ID_VIEW_ZOOM_IN = 32904;
constexpr int ID_VIEW_ZOOM_OUT = 32905;
constexpr int ID_VIEW_ZOOM_ACTUAL = 32906;
constexpr int ID_VIEW_ZOOM_PAGE = 32907;
constexpr int ID_VIEW_ZOOM_WIDTH = 32908;
// Pictures and colour: line colours, turning and mirroring, sizes, smoothing
constexpr int ID_LINE_COLOR = 32920;
constexpr int ID_LINE_FILL_COLOR = 32921;
constexpr int ID_OBJECT_ROTATE_RIGHT = 32922;
constexpr int ID_OBJECT_ROTATE_LEFT = 32923;
constexpr int ID_OBJECT_FLIP_HORZ = 32924;
constexpr int ID_OBJECT_FLIP_VERT = 32925;
constexpr int ID_OBJECT_ORIGINAL_SIZE = 32926;
constexpr int ID_OPTION_SMOOTH_PICTURES = 32927;
// Japanese typesetting: vertical writing, the line-breaking rules, readings
constexpr int ID_TEXT_VERTICAL = 32940;
constexpr int ID_OPTION_KINSOKU = 32941;
constexpr int ID_OPTION_RUBY = 32942;

// Object type codes of the stored record
constexpr int OBJTYPE_TEXT = ID_TOOL_TEXT;
constexpr int OBJTYPE_BITMAP = ID_TOOL_BITMAP;
constexpr int OBJTYPE_OLE = ID_MUSIC_PLAY;
constexpr int OBJTYPE_LINE = ID_TOOL_LINE;

// Separator in tool-bar button lists and status-bar indicator lists
constexpr int ID_SEPARATOR = 0;

// Further entries of the four-entry recent-file list
constexpr int ID_FILE_MRU_FILE2 = 57617;
constexpr int ID_FILE_MRU_FILE3 = 57618;
constexpr int ID_FILE_MRU_FILE4 = 57619;

// Control IDs of the main tool bar and the status bar
constexpr int AFX_IDW_TOOLBAR = 59392;
constexpr int AFX_IDW_STATUS_BAR = 59393;

// Status-bar indicators
constexpr int ID_INDICATOR_EXT = 59136;
constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;
constexpr int ID_INDICATOR_OVR = 59140;
constexpr int ID_INDICATOR_REC = 59141;
constexpr int ID_INDICATOR_KANA = 59142;
constexpr int ID_INDICATOR_DATE = 106;
constexpr int ID_INDICATOR_TIME = 107;
constexpr int ID_INDICATOR_MUSIC = 61452;
constexpr int ID_INDICATOR_PAGE = 61453;

// Menus and accelerator tables (128 and 6 are both), tool bars
constexpr int IDR_MAINFRAME = 128;       // also the application icon and the template string
constexpr int IDR_CNTR_INPLACE = 6;
constexpr int IDR_POPUP_MENU = 108;
constexpr int IDR_CLOSE_MENU = 110;
constexpr int IDR_BMPLIST_MENU = 150;
constexpr int IDR_DRAWBAR = 130;
constexpr int IDR_MUSICBAR = 132;
constexpr int IDR_TEXTBAR = 134;
constexpr int IDR_OBJECTBAR = 152;
constexpr int IDR_DRAWTOOLBAR = 161;

// Icons, cursors, bitmaps
constexpr int IDI_DOCUMENT = 129;
constexpr int IDC_HAND_OPEN = 144;       // cursor tool over a selected object
constexpr int IDC_HAND_GRAB = 145;       // while a selected object is caught
constexpr int IDB_ABOUT_PICTURE = 138;
constexpr int IDB_ABOUT_LOGO = 139;
constexpr int IDB_SPLASH = 148;

// Dialogs
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_DIR_SELECT = 102;
constexpr int IDD_TEXT_EDIT = 137;
constexpr int IDD_PAGE = 141;
constexpr int IDD_BMPLIST = 151;
constexpr int IDD_DIR_SETTINGS = 154;
constexpr int IDD_TEXT_IMPORT_OPTIONS = 155;
constexpr int IDD_BMPLIST_OPTIONS = 156;
constexpr int IDD_COLOR_SETTINGS = 159;
constexpr int IDD_TEXT_IMPORT = 160;
constexpr int IDD_LINE_DRAW = 163;

// Strings that are not command prompts
constexpr int IDP_OLE_INIT_FAILED = 100;
constexpr int IDP_FAILED_TO_CREATE = 102;
constexpr int IDP_CLIPBOARD_OPEN_FAILED = 108;
constexpr int IDS_TIP_TEXT_EDIT_END = 61300;
constexpr int IDS_TIP_TEXT_SPLIT = 61301;
constexpr int IDS_REGISTRY_KEY = 61447;
constexpr int AFX_IDS_APP_TITLE = 57344;
constexpr int AFX_IDS_IDLEMESSAGE = 57345;
constexpr int AFX_IDS_UNTITLED = 61443;
