// The main window as built: every control against the control table, the window's stored
// properties, the menus, the tab order, and that building it ran no change handler.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSlider>
#include <cstring>
#include <map>
#include <set>

#include "app/help_window.h"
#include "engine/module1.h"
#include "platform/core/errors.h"
#include "tests/app/window_fixture.h"

namespace {

// One row per control. index is -1 outside a control array. cls is the string ClassOf returns, and
// text is the string TextOf returns. The position is in pixels relative to the window's content
// widget.
struct Expected {
  const char* name;
  int index;
  const char* cls;
  int left, top, width, height;
  const char* text;
  // Both the widget's hidden state and the wrapper's Visible() are compared against this.
  bool visible;
};

// The control table in creation order.
const Expected kExpected[] = {
    {"BevelButton1", -1, "BevelButton", 369, 10, 60, 22, "prev file", true},
    {"BevelButton2", -1, "BevelButton", 433, 10, 60, 22, "next file", true},
    {"BevelButton3", -1, "BevelButton", 962, 331, 60, 22, "window2", false},
    {"BevelButton4", -1, "BevelButton", 960, 365, 60, 22, "window4", false},
    {"CheckBox1", -1, "CheckBox", 850, 458, 152, 20, "COMBIN00DOT29", false},
    {"CheckBox2", -1, "CheckBox", 123, 84, 241, 20, "Scale Mov frames to output size", true},
    {"fpsfield", -1, "TextField", 14, 36, 80, 22, "", true},
    {"Label1", -1, "Label", 14, 10, 100, 20, "FPS", true},
    {"gettingthere", -1, "TextField", 169, 226, 80, 22, "100", true},
    {"Label2", -1, "Label", 169, 198, 100, 20, "gettingthere", true},
    {"greedCheckbox1", -1, "CheckBox", 850, 426, 139, 20, "greedsoftens", false},
    {"GroupBox1", -1, "GroupBox", 885, 537, 128, 49, "drop mov for FPS", false},
    {"haivy", -1, "TextField", 169, 281, 80, 22, "25", true},
    {"Label3", -1, "Label", 169, 255, 100, 20, "Fading", true},
    {"HField", -1, "TextField", 14, 147, 80, 22, "", true},
    {"Label4", -1, "Label", 14, 121, 100, 20, "Output Height", true},
    {"isaybackwards", -1, "CheckBox", 850, 482, 187, 20, "I say backwards", false},
    {"mycolor101didsee", -1, "Rectangle", 573, 65, 79, 38, "", true},
    {"Label5", -1, "Label", 573, 37, 100, 20, "file color", true},
    {"PushButton1", -1, "PushButton", 14, 336, 150, 20, "Start Processing", true},
    {"surething", -1, "PopupMenu", 875, 224, 86, 20, "24\r25\r30", false},
    {"passf", 0, "Window1.passf", 52, 199, 97, 22, "", true},
    {"passf", 1, "Window1.passf", 52, 226, 97, 22, "", true},
    {"passf", 2, "Window1.passf", 52, 254, 97, 22, "", true},
    {"passf", 3, "Window1.passf", 52, 281, 97, 22, "", true},
    {"passflabel", 0, "Window1.passflabel", 14, 198, 35, 20, "p1", true},
    {"palindromeb", -1, "CheckBox", 850, 399, 100, 20, "palindromeb", false},
    {"wwfield", -1, "TextField", 14, 89, 80, 22, "", true},
    {"Label8", -1, "Label", 14, 66, 100, 20, "Output Width", true},
    {"popdownmandatory", -1, "PopupMenu", 864, 511, 109, 20, "", false},
    {"fileeditprinttoscreen", -1, "Label", 502, 9, 150, 20, "fileeditprinttoscreen", true},
    {"vitrin", -1, "TextField", 850, 309, 80, 22, "", false},
    {"Label9", -1, "Label", 850, 287, 100, 20, "video track index", false},
    {"ruutukentta", -1, "TextField", 207, 601, 133, 22, "", true},
    {"TextField1", -1, "TextField", 850, 365, 80, 22, "", false},
    {"Label11", -1, "Label", 850, 339, 100, 20, "tapped BPM:", false},
    {"Label12", -1, "Label", 261, 226, 46, 21, "100", true},
    {"Label13", -1, "Label", 261, 282, 46, 20, "100", true},
    {"Label14", -1, "Label", 844, 254, 210, 20, "DEVELOPMENT CONTROLS:", false},
    {"Label15", -1, "Label", 688, 37, 121, 20, "file gettingthere", true},
    {"Label16", -1, "Label", 711, 97, 121, 20, "file gettingthere 2", true},
    {"passflabel", 1, "Window1.passflabel", 14, 225, 35, 20, "p2", true},
    {"passflabel", 2, "Window1.passflabel", 14, 254, 35, 20, "p3", true},
    {"passflabel", 3, "Window1.passflabel", 14, 281, 35, 20, "p4", true},
    {"incrementwithotherb", -1, "checkboxand", 608, 175, 245, 20, "increment with other Mov", true},
    {"gettingthereforfile", 0, "Window1.gettingthereforfile", 688, 65, 80, 22, "", true},
    {"gettingthereforfile", 1, "Window1.gettingthereforfile", 711, 121, 80, 22, "", true},
    {"BevelButton5", -1, "BevelButton", 14, 601, 140, 22, "Stretch Durations", true},
    {"processlabel", -1, "Label", 13, 363, 221, 20, "-----", true},
    {"Label17", -1, "Label", 207, 576, 179, 20, "Cancel after num frames:", true},
    {"extensionsf", -1, "TextField", 433, 601, 172, 22, "mov,mp4", true},
    {"Label18", -1, "Label", 433, 569, 179, 20, "file extension (comma,list)", true},
    {"fileupb", -1, "BevelButton", 706, 7, 46, 22, "up", true},
    {"filedownb", -1, "BevelButton", 655, 7, 46, 22, "down", true},
    {"qtp1", -1, "qtp", 309, 218, 278, 107, "", true},
    {"BevelButton6", -1, "BevelButton", 309, 163, 40, 22, "Cue", true},
    {"BevelButton7", -1, "BevelButton", 354, 163, 40, 22, "> ||", true},
    {"BevelButton8", -1, "BevelButton", 400, 163, 40, 22, "Set", true},
    {"BevelButton9", -1, "BevelButton", 451, 163, 40, 22, "< F", true},
    {"filedownb1", -1, "BevelButton", 757, 7, 60, 22, "remove", true},
    {"timeline1", -1, "timeline", 309, 192, 252, 17, "", true},
    {"Timer1", -1, "Window1.Timer1", 0, 0, 0, 0, "", true},
    {"filedurationf", -1, "TextField", 466, 89, 84, 22, "", true},
    {"Label19", -1, "Label", 466, 66, 84, 20, "File Dur", true},
    {"Label20", -1, "Label", 376, 66, 84, 20, "File start", true},
    {"filestartf", -1, "TextField", 376, 89, 84, 22, "", true},
    {"Canvas1", -1, "canvasand", 309, 339, 278, 113, "", true},
    {"BevelButton11", -1, "BevelButton", 477, 133, 60, 22, "test", true},
    {"BevelButton10", -1, "BevelButton", 495, 163, 40, 22, ">F", true},
    {"bpmfield", -1, "TextField", 52, 444, 80, 22, "", true},
    {"Label21", -1, "Label", 138, 444, 46, 20, "BPM ->", true},
    {"bpmsecfield", -1, "TextField", 192, 444, 80, 22, "", true},
    {"BevelButton12", -1, "BevelButton", 192, 418, 26, 22, "/2", true},
    {"BevelButton13", -1, "BevelButton", 246, 418, 26, 22, "*2", true},
    {"BevelButton14", -1, "BevelButton", 275, 10, 60, 22, "?", true},
    {"BevelButton15", -1, "BevelButton", 315, 123, 97, 22, "Clear files", true},
    {"BevelButton16", -1, "BevelButton", 346, 601, 77, 22, "from seconds", true},
    {"Label22", -1, "Label", 169, 305, 134, 20, "Equal Fade Duration", true},
    {"haivy1", -1, "TextField", 169, 331, 80, 22, "0", true},
    {"Label23", -1, "Label", 261, 333, 42, 20, "frames", true},
    {"Label24", -1, "Label", 14, 631, 275, 20, "(Hold Ctrl and . (dot) to cancel processing)", true},
    {"BevelButton17", -1, "BevelButton", 131, 478, 60, 22, "tap", true},
    {"BevelButton18", -1, "BevelButton", 246, 394, 26, 22, "*3", true},
    {"BevelButton19", -1, "BevelButton", 192, 394, 26, 22, "/3", true},
    {"filewhfps", -1, "Label", 369, 37, 192, 20, "Untitled", true},
    {"bslider", -1, "sliderand", 628, 252, 181, 16, "", true},
    {"Label25", -1, "Label", 628, 221, 117, 20, "Brightness", true},
    {"Label26", -1, "Label", 628, 282, 124, 20, "Contrast", true},
    {"cslider", -1, "sliderand", 628, 309, 181, 16, "", true},
    {"logb", -1, "BevelButton", 138, 7, 46, 22, "log", true},
    {"Label27", -1, "Label", 628, 345, 117, 20, "Zoom %", true},
    {"zoomf", -1, "textFieldand", 628, 375, 80, 22, "", true},
    {"Label28", -1, "Label", 628, 409, 117, 20, "X Y 0-100 %", true},
    {"zoomxfield", -1, "textFieldand", 628, 434, 80, 22, "50", true},
    {"zoomyfield", -1, "textFieldand", 715, 434, 80, 22, "50", true},
    {"Label29", -1, "Label", 159, 602, 36, 20, "<0-100", true},
    {"logb1", -1, "BevelButton", 188, 8, 46, 22, "opn", true},};

// The text a control shows: its caption, text or rows; "" for controls without one.
std::string TextOf(platform::Control& control) {
  // Only the first matching cast is used, so a type that also derives from a later one reports its
  // own text.
  if (auto* field = dynamic_cast<platform::TextField*>(&control)) return field->Text();
  if (auto* label = dynamic_cast<platform::Label*>(&control)) return label->Text();
  if (auto* box = dynamic_cast<platform::CheckBox*>(&control)) return box->Caption();
  if (auto* button = dynamic_cast<platform::Button*>(&control)) return button->Caption();
  if (auto* group = dynamic_cast<platform::GroupBox*>(&control)) return group->Caption();
  if (auto* popup = dynamic_cast<platform::PopupMenu*>(&control)) {
    std::string rows;
    // Rows are joined with a carriage return and no trailing one. For example, rows 24, 25 and 30
    // give "24\r25\r30", which is the surething row. A pop-up with no rows gives "".
    for (int i = 0; i < popup->ListCount(); ++i) rows += (i ? "\r" : "") + popup->List(i);
    return rows;
  }
  // The rectangle, movie, timeline, canvas, slider and timer controls reach this line, and their
  // table text is "".
  return "";
}

// What the widget itself displays must be the text, or the text cut short with an ellipsis.
void ExpectShownText(platform::RectControl& control, const std::string& text) {
  // This compares what the underlying Qt widget holds, not what the wrapper stores. A widget may
  // show a shortened text, but only as a true prefix of the stored text.
  QWidget* widget = platform::WidgetOf(control);
  QString shown;
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) shown = button->text();
  else if (auto* label = qobject_cast<QLabel*>(widget)) shown = label->text();
  else if (auto* edit = qobject_cast<QLineEdit*>(widget)) shown = edit->text();
  else if (auto* group = qobject_cast<QGroupBox*>(widget)) shown = group->title();
  else return;
  // An exact match needs no ellipsis.
  const QString full = QString::fromStdString(text);
  if (shown == full) return;
  // U+2026 is the single-character horizontal ellipsis. Because ASSERT is used here, a failure
  // leaves only this helper, and the calling test goes on with the next control.
  ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  // chopped(1) drops the ellipsis. For example, a shown "Scale Mov…" passes only if the full text
  // begins with "Scale Mov".
  EXPECT_TRUE(full.startsWith(shown.chopped(1))) << shown.toStdString();
}

TEST_F(WindowTest, EveryControlMatchesTheControlTable) {
  const auto& controls = window->Controls();
  // The size is asserted first so that kExpected[i] below can never read past the table. Rows are
  // matched by position, so the table must follow creation order.
  ASSERT_EQ(controls.size(), std::size(kExpected));
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Expected& row = kExpected[i];
    platform::Control& control = *controls[i];
    // Array members share a name, so the index is part of the trace, for example "passf(2)".
    SCOPED_TRACE(std::string(row.name) + "(" + std::to_string(row.index) + ")");
    EXPECT_EQ(control.Name(), row.name);
    EXPECT_EQ(control.Index(), row.index);
    EXPECT_EQ(ClassOf(control), row.cls);
    EXPECT_EQ(TextOf(control), row.text);
    auto* rect = dynamic_cast<platform::RectControl*>(&control);
    // Only rectangle controls have a widget, geometry and visibility. The timer is still checked
    // above for name, index, class and text.
    if (rect == nullptr) continue;  // the timer has no place
    const QWidget* widget = platform::WidgetOf(*rect);
    // Every widget sits directly on the content widget, so the geometry below is relative to it.
    EXPECT_EQ(widget->parentWidget(), &window->Internals().Content());
    EXPECT_EQ(widget->geometry(), QRect(row.left, row.top, row.width, row.height));
    EXPECT_EQ(!widget->isHidden(), row.visible);
    EXPECT_EQ(rect->Visible(), row.visible);
    // No control in the table starts disabled.
    EXPECT_TRUE(rect->Enabled());
    ExpectShownText(*rect, row.text);
  }
}

// Fourteen rows in kExpected have visible false, and every one of them lies at x 844 or more. The
// window is 837 pixels wide, so these controls sit outside it.
TEST_F(WindowTest, HiddenControlsAreTheFourteenBeyondTheVisibleWidth) {
  int hidden = 0;
  for (const auto& control : window->Controls()) {
    auto* rect = dynamic_cast<platform::RectControl*>(control.get());
    if (rect == nullptr) continue;
    SCOPED_TRACE(control->Name());
    // The two bounds leave no overlap. A hidden control must start beyond the window's 837-pixel
    // width (Label14 at 844 is the lowest), and a visible one must start inside it.
    if (!rect->Visible()) {
      ++hidden;
      EXPECT_GE(rect->Left(), 844);
    } else {
      EXPECT_LT(rect->Left(), 837);
    }
  }
  EXPECT_EQ(hidden, 14);
}

TEST_F(WindowTest, DefaultsAreInPlace) {
  Window1& w = *window;
  // The static_casts turn textFieldand references into the platform::TextField base, so the braced
  // list has a single element type.
  for (platform::TextField* field :
       {&w.fpsfield(), &w.wwfield(), &w.HField(), &w.passf(0), &w.passf(1), &w.passf(2), &w.passf(3),
        &w.bpmfield(), &w.bpmsecfield(), &w.ruutukentta(), &w.filestartf(), &w.filedurationf(),
        static_cast<platform::TextField*>(&w.gettingthereforfile(0)),
        static_cast<platform::TextField*>(&w.gettingthereforfile(1)), static_cast<platform::TextField*>(&w.zoomf())})
    EXPECT_EQ(field->Text(), "") << field->Name();
  EXPECT_EQ(w.gettingthere().Text(), "100");
  EXPECT_EQ(w.haivy().Text(), "25");
  EXPECT_EQ(w.haivy1().Text(), "0");
  EXPECT_EQ(w.extensionsf().Text(), "mov,mp4");
  EXPECT_EQ(w.zoomxfield().Text(), "50");
  EXPECT_EQ(w.zoomyfield().Text(), "50");
  EXPECT_EQ(w.processlabel().Text(), "-----");
  // Both sliders start centred at 0 in a range of -100 to 100 and do not report while they are
  // being dragged.
  for (sliderand* slider : {&w.bslider(), &w.cslider()}) {
    EXPECT_EQ(slider->Value(), 0);
    EXPECT_EQ(slider->Minimum(), -100);
    EXPECT_EQ(slider->Maximum(), 100);
    EXPECT_EQ(slider->LineStep(), 1);
    EXPECT_EQ(slider->PageStep(), 20);
    EXPECT_FALSE(slider->LiveScroll());
    EXPECT_FALSE(slider->nochange);
  }
  EXPECT_FALSE(w.CheckBox2().Value());
  EXPECT_FALSE(w.incrementwithotherb().Value());
  EXPECT_FALSE(w.CheckBox1().Value());
  EXPECT_FALSE(w.isaybackwards().Value());
  EXPECT_FALSE(w.palindromeb().Value());
  // greedCheckbox1 is the only check box that starts checked.
  EXPECT_TRUE(w.greedCheckbox1().Value());
  // -1 means no row is selected, even though surething holds three rows.
  EXPECT_EQ(w.surething().ListIndex(), -1);
  EXPECT_EQ(w.popdownmandatory().ListCount(), 0);
  EXPECT_EQ(w.popdownmandatory().ListIndex(), -1);
  // 0xFFFFFF is white in RGB.
  EXPECT_EQ(w.mycolor101didsee().FillColor(), platform::ColorFromRgb(0xFFFFFF));
  EXPECT_EQ(w.Timer1().Mode(), platform::Timer::kModeMultiple);
  EXPECT_EQ(w.Timer1().Period(), 60);
  // The timer keeps a pointer back to the window that made it.
  EXPECT_EQ(dynamic_cast<Window1Classes::Timer1&>(w.Timer1()).Window(), &w);

  // filedurationf is the only field the user cannot edit.
  for (const auto& control : w.Controls()) {
    if (auto* field = dynamic_cast<platform::TextField*>(control.get())) {
      // Each text field is checked, so a new field is expected to be editable unless this line is
      // changed too.
      EXPECT_EQ(field->ReadOnly(), field->Name() == "filedurationf") << field->Name();
    }
  }

  // These flags are expected to be false after building.
  for (textFieldand* field : {&w.zoomf(), &w.zoomxfield(), &w.zoomyfield(), &w.gettingthereforfile(0),
                              &w.gettingthereforfile(1)})
    EXPECT_FALSE(field->notextchange);
  EXPECT_FALSE(w.incrementwithotherb().noaction);
}

// Sizes are pixels whatever the screen's dpi; the system's size, every other control's, is 11.
TEST_F(WindowTest, TextStyleAsStored) {
  struct Style {
    int pixels;
    bool bold;
  };
  // Only these controls store their own size. Every other rectangle control is expected at 11
  // pixels and not bold.
  const std::map<std::string, Style> stored{
      {"fileeditprinttoscreen", {10, false}}, {"vitrin", {1, false}},    {"BevelButton14", {14, true}},
      {"BevelButton16", {10, false}},         {"filewhfps", {11, false}}, {"Label29", {9, false}}};
  for (const auto& control : window->Controls()) {
    auto* rect = dynamic_cast<platform::RectControl*>(control.get());
    if (rect == nullptr) continue;
    SCOPED_TRACE(control->Name() + "(" + std::to_string(control->Index()) + ")");
    const auto found = stored.find(control->Name());
    const Style style = found != stored.end() ? found->second : Style{11, false};
    const QFont font = platform::WidgetOf(*rect)->font();
    EXPECT_EQ(font.pixelSize(), style.pixels);
    // pixelSize() is the size that was asked for. QFontInfo reports the size the font actually
    // resolved to, so both must agree.
    EXPECT_EQ(QFontInfo(font).pixelSize(), style.pixels);
    EXPECT_EQ(font.bold(), style.bold);
  }
  // Label24, the cancel hint, is drawn in grey rather than the palette's default text colour.
  const QColor grey = platform::WidgetOf(window->Label24())->palette().color(QPalette::WindowText);
  EXPECT_EQ(grey, QColor(0x66, 0x66, 0x66));
}

TEST_F(WindowTest, WindowPropertiesAndState) {
  Window1& w = *window;
  // 837 is the width the hidden-controls test uses as its bound.
  EXPECT_EQ(w.Width(), 837);
  EXPECT_EQ(w.Height(), 671);
  EXPECT_EQ(w.Title(), "Kovrel");
  QMainWindow& top = w.Internals().Widget();
  // adjustSize lets the layout settle before the minimum and maximum are compared. Equal sizes
  // mean the window cannot be resized.
  top.adjustSize();
  EXPECT_EQ(top.minimumSize(), top.maximumSize()) << "the window must not be resizable";
  EXPECT_FALSE(top.windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(w.AcceptsFileDrop());

  EXPECT_TRUE(w.fft.empty());
  EXPECT_TRUE(w.movs.empty());
  EXPECT_TRUE(w.taps.empty());
  EXPECT_TRUE(w.filewidthsforscalingtest.empty());
  EXPECT_EQ(w.curfile, 0);
  EXPECT_FALSE(w.filewidthsforscalingtestcheckedoff);
  // This is an assert because the next two lines dereference the pointer.
  ASSERT_NE(w.lastbrightnesscontrast, nullptr);
  EXPECT_EQ(w.lastbrightnesscontrast->filepath, "");
  EXPECT_EQ(w.lastbrightnesscontrast->brightness, 0);
}

TEST_F(WindowTest, ControlArraysHoldTheirMembers) {
  // passflabel members are captioned from 1, so index i shows "p" followed by i+1, for example
  // index 0 shows "p1".
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(window->passf(i).Index(), i);
    EXPECT_EQ(window->passflabel(i).Text(), "p" + std::to_string(i + 1));
  }
  EXPECT_EQ(window->gettingthereforfile(0).Index(), 0);
  EXPECT_EQ(window->gettingthereforfile(1).Index(), 1);
  // passf has members 0 to 3 and gettingthereforfile has 0 and 1. Asking for one past the end
  // throws instead of returning a reference.
  EXPECT_THROW(window->passf(4), platform::NilObjectException);
  EXPECT_THROW(window->gettingthereforfile(2), platform::NilObjectException);
}

// SetUp's callback records every handler the window runs from construction on. Only GroupBox1_Open
// appears, so no change handler ran while the defaults were set.
TEST_F(WindowTest, BuildingTheWindowRanOnlyTheGroupBoxOpenHandler) {
  // Stored texts, slider values and check marks were in place before any connection existed.
  EXPECT_EQ(Names(), std::vector<std::string>{"GroupBox1_Open"});
}

// These are the values the ModuleFlagsRestored fixture puts back.
TEST_F(WindowTest, BuildingTheWindowLeavesTheModuleFlagsAlone) {
  EXPECT_TRUE(Module1::greedsoftensstones);
  EXPECT_FALSE(Module1::COMBIN00DOT29);
}

TEST_F(WindowTest, TabMovesThroughTheVisibleFieldsInTabIndexOrder) {
  const std::vector<std::string> expected = {
      "fpsfield", "wwfield", "HField", "passf0", "passf1", "passf2", "passf3", "gettingthere", "haivy",
      "haivy1", "bpmfield", "bpmsecfield", "ruutukentta", "extensionsf", "filestartf", "filedurationf",
      "gettingthereforfile0", "gettingthereforfile1", "zoomf", "zoomxfield", "zoomyfield"};
  // Each widget is named as its control, with the index appended for array members. For example,
  // passf index 2 becomes "passf2", while index -1 adds nothing.
  std::map<const QWidget*, std::string> names;
  for (const auto& control : window->Controls())
    if (auto* rect = dynamic_cast<platform::RectControl*>(control.get()))
      names[platform::WidgetOf(*rect)] = control->Name() + (control->Index() >= 0 ? std::to_string(control->Index()) : "");
  std::vector<std::string> order;
  QWidget* widget = platform::WidgetOf(window->fpsfield());
  // The focus chain is circular, so the walk is capped at 400 steps. It stops early once 21 names,
  // the length of expected, have been collected.
  for (std::size_t step = 0; step < 400 && order.size() < expected.size(); ++step) {
    // Widgets that are not controls, controls that are hidden, and controls without tab focus are
    // passed over without ending the walk.
    if (names.count(widget) && !widget->isHidden() && widget->focusPolicy() & Qt::TabFocus)
      order.push_back(names[widget]);
    widget = widget->nextInFocusChain();
  }
  EXPECT_EQ(order, expected);
}

TEST_F(WindowTest, OnlyTextFieldsTakeTheFocus) {
  for (const auto& control : window->Controls()) {
    auto* rect = dynamic_cast<platform::RectControl*>(control.get());
    if (rect == nullptr) continue;
    const bool field = dynamic_cast<platform::TextField*>(rect) != nullptr;
    // Labels, buttons and other non-field controls must never take focus, and every text field
    // must take some.
    EXPECT_EQ(platform::WidgetOf(*rect)->focusPolicy() != Qt::NoFocus, field) << control->Name();
  }
}

TEST_F(WindowTest, MenuTreeWithTextsAndShortcuts) {
  struct Item {
    const char* menu;
    const char* text;
    const char* shortcut;  // "-" marks a separator
  };
  const std::vector<Item> expected = {
      {"&File", "&Quit", "Ctrl+Q"},  {"&Edit", "&Undo", "Ctrl+Z"},  {"&Edit", "-", ""},
      {"&Edit", "Cu&t", "Ctrl+X"},   {"&Edit", "&Copy", "Ctrl+C"},  {"&Edit", "&Paste", "Ctrl+V"},
      {"&Edit", "&Delete", ""},      {"&Edit", "-", ""},            {"&Edit", "Select &All", "Ctrl+A"},
  };
  std::vector<Item> found;
  std::vector<std::string> storage;
  // Each menu item pushes three strings, so the nine items need 27. Reserving 64 keeps the vector
  // from reallocating, which would move the strings and invalidate the c_str pointers kept in
  // found.
  storage.reserve(64);
  QMenuBar* bar = window->Internals().Widget().menuBar();
  std::vector<std::string> menus;
  for (QAction* menuAction : bar->actions()) {
    menus.push_back(menuAction->text().toStdString());
    for (QAction* action : menuAction->menu()->actions()) {
      storage.push_back(menuAction->text().toStdString());
      const char* menu = storage.back().c_str();
      // Separators have no text, so they are recorded as "-" with an empty shortcut.
      storage.push_back(action->isSeparator() ? "-" : action->text().toStdString());
      const char* text = storage.back().c_str();
      // PortableText gives forms such as "Ctrl+Q" independent of the platform's native key names.
      storage.push_back(action->shortcut().toString(QKeySequence::PortableText).toStdString());
      found.push_back({menu, text, storage.back().c_str()});
    }
  }
  // Menu titles are checked separately, because a menu with no items would add nothing to found.
  EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit"}));
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(found[i].menu, expected[i].menu);
    EXPECT_STREQ(found[i].text, expected[i].text);
    EXPECT_STREQ(found[i].shortcut, expected[i].shortcut);
  }
  // The Quit item is made as its own class, and the Delete item is what EditClear refers to.
  EXPECT_EQ(std::string(window->FileQuit().cls), "QuitMenuItem");
  EXPECT_EQ(std::string(window->EditClear().text), "&Delete");
}

// The Command key is Ctrl here: no caption or help line tells the user to hold "cmd".
TEST_F(WindowTest, CaptionsAndHelpNameCtrlNeverTheCommandKey) {
  // The help window's text is checked along with every label, check box, button and group caption
  // of the main window.
  std::vector<std::string> texts{HelpText()};
  for (const auto& control : window->Controls()) {
    if (auto* label = dynamic_cast<const platform::Label*>(control.get())) texts.push_back(label->Text());
    if (auto* box = dynamic_cast<const platform::CheckBox*>(control.get())) texts.push_back(box->Caption());
    if (auto* button = dynamic_cast<const platform::Button*>(control.get())) texts.push_back(button->Caption());
    if (auto* group = dynamic_cast<const platform::GroupBox*>(control.get())) texts.push_back(group->Caption());
  }
  // The word boundaries match "cmd" or "command" only as whole words, in any case. The alternative
  // also catches the U+2318 place-of-interest sign drawn on that key.
  const QRegularExpression commandKey("\\b(cmd|command)\\b|\u2318", QRegularExpression::CaseInsensitiveOption);
  for (const std::string& text : texts) {
    // The trace is cut to 60 characters because the help text is long.
    SCOPED_TRACE(text.substr(0, 60));
    EXPECT_FALSE(commandKey.match(QString::fromStdString(text)).hasMatch());
  }
  // The cancel hint must name Ctrl.
  EXPECT_EQ(window->Label24().Text(), "(Hold Ctrl and . (dot) to cancel processing)");
}

// This test uses a plain TEST, not the fixture. Instance() returns the same window each time,
// IfOpen() sees it until ReleaseInstance(), and afterwards IfOpen() returns null.
TEST(WindowInstance, TheImplicitInstanceIsOneWindow) {
  Window1& first = Window1::Instance();
  Window1& second = Window1::Instance();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(Window1::IfOpen(), &first);
  Window1::ReleaseInstance();
  EXPECT_EQ(Window1::IfOpen(), nullptr);
}

}  // namespace
