// The main window's control table. Values that every control of a class shares (the slider
// range, the timer's period, which fields take the focus) are applied by class, not listed here.
#include "app/control_table.h"

#include <array>

namespace {

using C = ControlClass;
// Area names group the rows into the window's regions. Every row of an area points at this same
// constant, so two rows share an area whether they are compared by pointer or by text. The Top row
// holds prev file, next file, up, down, remove, log, opn, the "?" button and the
// fileeditprinttoscreen label. Of these, up, down, remove, log and opn are refused while
// rendering; prev file and next file are not.
constexpr const char* kTop = "Top row";
// Output format holds the FPS, Output Width and Output Height fields, each under its label about
// 25 pixels higher (FPS label top 10, field 36). It also holds the check box that scales frames to
// the output size. The three fields carry tab 0, 1 and 2, the start of the text-entry tab series.
constexpr const char* kOutput = "Output format";
// Play lengths and fades holds the four passf fields (index 0 to 3) and the p1 to p4 passflabel
// rows beside them. The passf rows share one name and differ only by index, so a passf row is
// picked out by name and index together. The area also holds gettingthere ("100"), haivy ("25")
// and haivy1 ("0") with their labels, Start Processing, and processlabel, whose "-----" the App
// error policy overwrites.
constexpr const char* kPlay = "Play lengths and fades";
// Tempo tools holds the BPM field, the "BPM ->" label and the seconds field right of it. The "/3"
// and "*3" buttons sit at top 394 and "/2" and "*2" at top 418, in the same two columns (left 192
// and 246) above the seconds field. The tap button sits below the fields.
constexpr const char* kTempo = "Tempo tools";
// Bottom row holds the frame limit field ruutukentta under "Cancel after num frames:", "from
// seconds", the "<0-100" hint in 9-point text, Stretch Durations, and the extensions field with
// its default "mov,mp4". The grey (0x666666) Ctrl hint at top 631 is the lowest row of the
// 671-pixel window.
constexpr const char* kBottom = "Bottom row";
// Clip details holds filewhfps ("Untitled", 11-point) and the file start and File Dur fields. File
// Dur is the only read-only row. The area also holds the colour rectangle, the two
// gettingthereforfile fields (index 0 and 1) under Label15 and Label16, the checkboxand row, and
// Clear files, which is refused while rendering.
constexpr const char* kClip = "Clip details";
// Preview holds the qtp1 player and the timeline above it at top 192. The five transport buttons
// (Cue, "> ||", Set, "< F", ">F") sit on top 163 with tabs 60 to 64, although the ">F" row comes
// later in the table. The area also holds "test", Canvas1 below the player, and Timer1. Timer1 has
// no geometry and tab -1, the only negative tab.
constexpr const char* kPreview = "Preview";
// Picture adjustments holds the bslider and cslider rows, each under its label. It also holds
// three textFieldand rows: zoomf, which starts empty, and zoomxfield and zoomyfield, which start
// at "50".
constexpr const char* kPicture = "Picture adjustments";
// Development holds 14 rows, and each one has visible set to false; no row outside this area does.
// All of them start at left 844 or more, beyond the stored window width of 837. greedCheckbox1 is
// the only row stored checked. The only stored list choices are here: surething (rows "24", "25",
// "30") starts with no choice (-1), and popdownmandatory with no rows starts at 0.
constexpr const char* kDev = "Development";

// clang-format off
const std::array<ControlRow, 97> kRows{{
  {.name = "BevelButton1", .cls = C::BevelButton, .left = 369, .top = 10, .width = 60, .height = 22, .text = "prev file", .tab = 0, .area = kTop},
  {.name = "BevelButton2", .cls = C::BevelButton, .left = 433, .top = 10, .width = 60, .height = 22, .text = "next file", .tab = 1, .area = kTop},
  {.name = "BevelButton3", .cls = C::BevelButton, .left = 962, .top = 331, .width = 60, .height = 22, .text = "window2", .tab = 2, .area = kDev, .visible = false},
  {.name = "BevelButton4", .cls = C::BevelButton, .left = 960, .top = 365, .width = 60, .height = 22, .text = "window4", .tab = 3, .area = kDev, .visible = false},
  {.name = "CheckBox1", .cls = C::CheckBox, .left = 850, .top = 458, .width = 152, .height = 20, .text = "COMBIN00DOT29", .tab = 4, .area = kDev, .visible = false},
  {.name = "CheckBox2", .cls = C::CheckBox, .left = 123, .top = 84, .width = 241, .height = 20, .text = "Scale Mov frames to output size", .tab = 5, .area = kOutput},
  {.name = "fpsfield", .cls = C::TextField, .left = 14, .top = 36, .width = 80, .height = 22, .text = "", .tab = 0, .area = kOutput},
  {.name = "Label1", .cls = C::Label, .left = 14, .top = 10, .width = 100, .height = 20, .text = "FPS", .tab = 7, .area = kOutput},
  {.name = "gettingthere", .cls = C::TextField, .left = 169, .top = 226, .width = 80, .height = 22, .text = "100", .tab = 7, .area = kPlay},
  {.name = "Label2", .cls = C::Label, .left = 169, .top = 198, .width = 100, .height = 20, .text = "gettingthere", .tab = 9, .area = kPlay},
  {.name = "greedCheckbox1", .cls = C::CheckBox, .left = 850, .top = 426, .width = 139, .height = 20, .text = "greedsoftens", .tab = 10, .area = kDev, .visible = false, .checked = true},
  {.name = "GroupBox1", .cls = C::GroupBox, .left = 885, .top = 537, .width = 128, .height = 49, .text = "drop mov for FPS", .tab = 11, .area = kDev, .visible = false},
  {.name = "haivy", .cls = C::TextField, .left = 169, .top = 281, .width = 80, .height = 22, .text = "25", .tab = 8, .area = kPlay},
  {.name = "Label3", .cls = C::Label, .left = 169, .top = 255, .width = 100, .height = 20, .text = "Fading", .tab = 13, .area = kPlay},
  {.name = "HField", .cls = C::TextField, .left = 14, .top = 147, .width = 80, .height = 22, .text = "", .tab = 2, .area = kOutput},
  {.name = "Label4", .cls = C::Label, .left = 14, .top = 121, .width = 100, .height = 20, .text = "Output Height", .tab = 15, .area = kOutput},
  {.name = "isaybackwards", .cls = C::CheckBox, .left = 850, .top = 482, .width = 187, .height = 20, .text = "I say backwards", .tab = 16, .area = kDev, .visible = false},
  {.name = "mycolor101didsee", .cls = C::Rectangle, .left = 573, .top = 65, .width = 79, .height = 38, .text = "", .tab = 16, .area = kClip},
  {.name = "Label5", .cls = C::Label, .left = 573, .top = 37, .width = 100, .height = 20, .text = "file color", .tab = 18, .area = kClip},
  {.name = "PushButton1", .cls = C::PushButton, .left = 14, .top = 336, .width = 150, .height = 20, .text = "Start Processing", .tab = 19, .area = kPlay, .refusedWhileRendering = true},
  {.name = "surething", .cls = C::PopupMenu, .left = 875, .top = 224, .width = 86, .height = 20, .text = "24\r25\r30", .tab = 20, .area = kDev, .visible = false, .listIndex = -1},
  {.name = "passf", .cls = C::passf, .index = 0, .left = 52, .top = 199, .width = 97, .height = 22, .text = "", .tab = 3, .area = kPlay},
  {.name = "passf", .cls = C::passf, .index = 1, .left = 52, .top = 226, .width = 97, .height = 22, .text = "", .tab = 4, .area = kPlay},
  {.name = "passf", .cls = C::passf, .index = 2, .left = 52, .top = 254, .width = 97, .height = 22, .text = "", .tab = 5, .area = kPlay},
  {.name = "passf", .cls = C::passf, .index = 3, .left = 52, .top = 281, .width = 97, .height = 22, .text = "", .tab = 6, .area = kPlay},
  {.name = "passflabel", .cls = C::passflabel, .index = 0, .left = 14, .top = 198, .width = 35, .height = 20, .text = "p1", .tab = 25, .area = kPlay},
  {.name = "palindromeb", .cls = C::CheckBox, .left = 850, .top = 399, .width = 100, .height = 20, .text = "palindromeb", .tab = 27, .area = kDev, .visible = false},
  {.name = "wwfield", .cls = C::TextField, .left = 14, .top = 89, .width = 80, .height = 22, .text = "", .tab = 1, .area = kOutput},
  {.name = "Label8", .cls = C::Label, .left = 14, .top = 66, .width = 100, .height = 20, .text = "Output Width", .tab = 29, .area = kOutput},
  {.name = "popdownmandatory", .cls = C::PopupMenu, .left = 864, .top = 511, .width = 109, .height = 20, .text = "", .tab = 30, .area = kDev, .visible = false, .listIndex = 0},
  {.name = "fileeditprinttoscreen", .cls = C::Label, .left = 502, .top = 9, .width = 150, .height = 20, .text = "fileeditprinttoscreen", .tab = 31, .area = kTop, .textSize = 10},
  {.name = "vitrin", .cls = C::TextField, .left = 850, .top = 309, .width = 80, .height = 22, .text = "", .tab = 32, .area = kDev, .visible = false, .textSize = 1},
  {.name = "Label9", .cls = C::Label, .left = 850, .top = 287, .width = 100, .height = 20, .text = "video track index", .tab = 33, .area = kDev, .visible = false},
  {.name = "ruutukentta", .cls = C::TextField, .left = 207, .top = 601, .width = 133, .height = 22, .text = "", .tab = 12, .area = kBottom},
  {.name = "TextField1", .cls = C::TextField, .left = 850, .top = 365, .width = 80, .height = 22, .text = "", .tab = 36, .area = kDev, .visible = false},
  {.name = "Label11", .cls = C::Label, .left = 850, .top = 339, .width = 100, .height = 20, .text = "tapped BPM:", .tab = 37, .area = kDev, .visible = false},
  {.name = "Label12", .cls = C::Label, .left = 261, .top = 226, .width = 46, .height = 21, .text = "100", .tab = 38, .area = kPlay},
  {.name = "Label13", .cls = C::Label, .left = 261, .top = 282, .width = 46, .height = 20, .text = "100", .tab = 39, .area = kPlay},
  {.name = "Label14", .cls = C::Label, .left = 844, .top = 254, .width = 210, .height = 20, .text = "DEVELOPMENT CONTROLS:", .tab = 40, .area = kDev, .visible = false},
  {.name = "Label15", .cls = C::Label, .left = 688, .top = 37, .width = 121, .height = 20, .text = "file gettingthere", .tab = 41, .area = kClip},
  {.name = "Label16", .cls = C::Label, .left = 711, .top = 97, .width = 121, .height = 20, .text = "file gettingthere 2", .tab = 43, .area = kClip},
  {.name = "passflabel", .cls = C::passflabel, .index = 1, .left = 14, .top = 225, .width = 35, .height = 20, .text = "p2", .tab = 45, .area = kPlay},
  {.name = "passflabel", .cls = C::passflabel, .index = 2, .left = 14, .top = 254, .width = 35, .height = 20, .text = "p3", .tab = 46, .area = kPlay},
  {.name = "passflabel", .cls = C::passflabel, .index = 3, .left = 14, .top = 281, .width = 35, .height = 20, .text = "p4", .tab = 47, .area = kPlay},
  {.name = "incrementwithotherb", .cls = C::checkboxand, .left = 608, .top = 175, .width = 245, .height = 20, .text = "increment with other Mov", .tab = 48, .area = kClip},
  {.name = "gettingthereforfile", .cls = C::gettingthereforfile, .index = 0, .left = 688, .top = 65, .width = 80, .height = 22, .text = "", .tab = 17, .area = kClip},
  {.name = "gettingthereforfile", .cls = C::gettingthereforfile, .index = 1, .left = 711, .top = 121, .width = 80, .height = 22, .text = "", .tab = 18, .area = kClip},
  {.name = "BevelButton5", .cls = C::BevelButton, .left = 14, .top = 601, .width = 140, .height = 22, .text = "Stretch Durations", .tab = 51, .area = kBottom},
  {.name = "processlabel", .cls = C::Label, .left = 13, .top = 363, .width = 221, .height = 20, .text = "-----", .tab = 52, .area = kPlay},
  {.name = "Label17", .cls = C::Label, .left = 207, .top = 576, .width = 179, .height = 20, .text = "Cancel after num frames:", .tab = 53, .area = kBottom},
  {.name = "extensionsf", .cls = C::TextField, .left = 433, .top = 601, .width = 172, .height = 22, .text = "mov,mp4", .tab = 13, .area = kBottom},
  {.name = "Label18", .cls = C::Label, .left = 433, .top = 569, .width = 179, .height = 20, .text = "file extension (comma,list)", .tab = 56, .area = kBottom},
  {.name = "fileupb", .cls = C::BevelButton, .left = 706, .top = 7, .width = 46, .height = 22, .text = "up", .tab = 57, .area = kTop, .refusedWhileRendering = true},
  {.name = "filedownb", .cls = C::BevelButton, .left = 655, .top = 7, .width = 46, .height = 22, .text = "down", .tab = 58, .area = kTop, .refusedWhileRendering = true},
  {.name = "qtp1", .cls = C::qtp, .left = 309, .top = 218, .width = 278, .height = 107, .text = "", .tab = 59, .area = kPreview},
  {.name = "BevelButton6", .cls = C::BevelButton, .left = 309, .top = 163, .width = 40, .height = 22, .text = "Cue", .tab = 60, .area = kPreview},
  {.name = "BevelButton7", .cls = C::BevelButton, .left = 354, .top = 163, .width = 40, .height = 22, .text = "> ||", .tab = 61, .area = kPreview},
  {.name = "BevelButton8", .cls = C::BevelButton, .left = 400, .top = 163, .width = 40, .height = 22, .text = "Set", .tab = 62, .area = kPreview},
  {.name = "BevelButton9", .cls = C::BevelButton, .left = 451, .top = 163, .width = 40, .height = 22, .text = "< F", .tab = 63, .area = kPreview},
  {.name = "filedownb1", .cls = C::BevelButton, .left = 757, .top = 7, .width = 60, .height = 22, .text = "remove", .tab = 65, .area = kTop, .refusedWhileRendering = true},
  {.name = "timeline1", .cls = C::timeline, .left = 309, .top = 192, .width = 252, .height = 17, .text = "", .tab = 66, .area = kPreview},
  {.name = "Timer1", .cls = C::Timer1, .text = "", .tab = -1, .area = kPreview},
  {.name = "filedurationf", .cls = C::TextField, .left = 466, .top = 89, .width = 84, .height = 22, .text = "", .tab = 15, .area = kClip, .readOnly = true},
  {.name = "Label19", .cls = C::Label, .left = 466, .top = 66, .width = 84, .height = 20, .text = "File Dur", .tab = 67, .area = kClip},
  {.name = "Label20", .cls = C::Label, .left = 376, .top = 66, .width = 84, .height = 20, .text = "File start", .tab = 68, .area = kClip},
  {.name = "filestartf", .cls = C::TextField, .left = 376, .top = 89, .width = 84, .height = 22, .text = "", .tab = 14, .area = kClip},
  {.name = "Canvas1", .cls = C::canvasand, .left = 309, .top = 339, .width = 278, .height = 113, .text = "", .tab = 70, .area = kPreview},
  {.name = "BevelButton11", .cls = C::BevelButton, .left = 477, .top = 133, .width = 60, .height = 22, .text = "test", .tab = 71, .area = kPreview},
  {.name = "BevelButton10", .cls = C::BevelButton, .left = 495, .top = 163, .width = 40, .height = 22, .text = ">F", .tab = 64, .area = kPreview},
  {.name = "bpmfield", .cls = C::TextField, .left = 52, .top = 444, .width = 80, .height = 22, .text = "", .tab = 10, .area = kTempo},
  {.name = "Label21", .cls = C::Label, .left = 138, .top = 444, .width = 46, .height = 20, .text = "BPM ->", .tab = 73, .area = kTempo},
  {.name = "bpmsecfield", .cls = C::TextField, .left = 192, .top = 444, .width = 80, .height = 22, .text = "", .tab = 11, .area = kTempo},
  {.name = "BevelButton12", .cls = C::BevelButton, .left = 192, .top = 418, .width = 26, .height = 22, .text = "/2", .tab = 75, .area = kTempo},
  {.name = "BevelButton13", .cls = C::BevelButton, .left = 246, .top = 418, .width = 26, .height = 22, .text = "*2", .tab = 76, .area = kTempo},
  {.name = "BevelButton14", .cls = C::BevelButton, .left = 275, .top = 10, .width = 60, .height = 22, .text = "?", .tab = 77, .area = kTop, .textSize = 14, .bold = true},
  {.name = "BevelButton15", .cls = C::BevelButton, .left = 315, .top = 123, .width = 97, .height = 22, .text = "Clear files", .tab = 78, .area = kClip, .refusedWhileRendering = true},
  {.name = "BevelButton16", .cls = C::BevelButton, .left = 346, .top = 601, .width = 77, .height = 22, .text = "from seconds", .tab = 79, .area = kBottom, .textSize = 10},
  {.name = "Label22", .cls = C::Label, .left = 169, .top = 305, .width = 134, .height = 20, .text = "Equal Fade Duration", .tab = 80, .area = kPlay},
  {.name = "haivy1", .cls = C::TextField, .left = 169, .top = 331, .width = 80, .height = 22, .text = "0", .tab = 9, .area = kPlay},
  {.name = "Label23", .cls = C::Label, .left = 261, .top = 333, .width = 42, .height = 20, .text = "frames", .tab = 82, .area = kPlay},
  // Ctrl is the Command key here, in captions as in shortcuts.
  {.name = "Label24", .cls = C::Label, .left = 14, .top = 631, .width = 275, .height = 20, .text = "(Hold Ctrl and . (dot) to cancel processing)", .tab = 83, .area = kBottom, .textColor = 0x666666},
  {.name = "BevelButton17", .cls = C::BevelButton, .left = 131, .top = 478, .width = 60, .height = 22, .text = "tap", .tab = 84, .area = kTempo},
  {.name = "BevelButton18", .cls = C::BevelButton, .left = 246, .top = 394, .width = 26, .height = 22, .text = "*3", .tab = 85, .area = kTempo},
  {.name = "BevelButton19", .cls = C::BevelButton, .left = 192, .top = 394, .width = 26, .height = 22, .text = "/3", .tab = 86, .area = kTempo},
  {.name = "filewhfps", .cls = C::Label, .left = 369, .top = 37, .width = 192, .height = 20, .text = "Untitled", .tab = 87, .area = kClip, .textSize = 11},
  {.name = "bslider", .cls = C::sliderand, .left = 628, .top = 252, .width = 181, .height = 16, .text = "", .tab = 88, .area = kPicture},
  {.name = "Label25", .cls = C::Label, .left = 628, .top = 221, .width = 117, .height = 20, .text = "Brightness", .tab = 89, .area = kPicture},
  {.name = "Label26", .cls = C::Label, .left = 628, .top = 282, .width = 124, .height = 20, .text = "Contrast", .tab = 90, .area = kPicture},
  {.name = "cslider", .cls = C::sliderand, .left = 628, .top = 309, .width = 181, .height = 16, .text = "", .tab = 91, .area = kPicture},
  {.name = "logb", .cls = C::BevelButton, .left = 138, .top = 7, .width = 46, .height = 22, .text = "log", .tab = 92, .area = kTop, .refusedWhileRendering = true},
  {.name = "Label27", .cls = C::Label, .left = 628, .top = 345, .width = 117, .height = 20, .text = "Zoom %", .tab = 93, .area = kPicture},
  {.name = "zoomf", .cls = C::textFieldand, .left = 628, .top = 375, .width = 80, .height = 22, .text = "", .tab = 19, .area = kPicture},
  {.name = "Label28", .cls = C::Label, .left = 628, .top = 409, .width = 117, .height = 20, .text = "X Y 0-100 %", .tab = 95, .area = kPicture},
  {.name = "zoomxfield", .cls = C::textFieldand, .left = 628, .top = 434, .width = 80, .height = 22, .text = "50", .tab = 20, .area = kPicture},
  {.name = "zoomyfield", .cls = C::textFieldand, .left = 715, .top = 434, .width = 80, .height = 22, .text = "50", .tab = 21, .area = kPicture},
  {.name = "Label29", .cls = C::Label, .left = 159, .top = 602, .width = 36, .height = 20, .text = "<0-100", .tab = 96, .area = kBottom, .textSize = 9},
  {.name = "logb1", .cls = C::BevelButton, .left = 188, .top = 8, .width = 46, .height = 22, .text = "opn", .tab = 97, .area = kTop, .refusedWhileRendering = true},
}};
// clang-format on

}  // namespace

// The switch lists all 18 enumerators and has no default label, so a compiler that warns on
// unhandled enumerators flags a class added to the enum but not here.
const char* ClassName(ControlClass cls) {
  switch (cls) {
    // Each name is the enumerator's own spelling, lower-case ones such as checkboxand included,
    // apart from the four prefixed ones below.
    case C::BevelButton: return "BevelButton";
    case C::PushButton: return "PushButton";
    case C::CheckBox: return "CheckBox";
    case C::checkboxand: return "checkboxand";
    case C::TextField: return "TextField";
    // passf, gettingthereforfile, passflabel and Timer1 answer with a "Window1." prefix; every
    // other class answers its bare name.
    case C::passf: return "Window1.passf";
    case C::textFieldand: return "textFieldand";
    case C::gettingthereforfile: return "Window1.gettingthereforfile";
    case C::Label: return "Label";
    case C::passflabel: return "Window1.passflabel";
    case C::GroupBox: return "GroupBox";
    case C::Rectangle: return "Rectangle";
    case C::PopupMenu: return "PopupMenu";
    case C::sliderand: return "sliderand";
    case C::qtp: return "qtp";
    case C::timeline: return "timeline";
    case C::canvasand: return "canvasand";
    case C::Timer1: return "Window1.Timer1";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer; the caller
  // then gets an empty name, not a null pointer.
  return "";
}

// The span views the array, which has static storage, so it stays valid for the whole run and
// lists rows in the order written. The 97 in the array's type must match the rows listed: more
// fails to compile, and fewer would leave trailing rows value-initialized with a null name.
std::span<const ControlRow> ControlTable() { return kRows; }
