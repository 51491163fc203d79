/*
 * Turns one control-table row into a live control in two steps. MakeControl picks the concrete
 * class from the row's class tag. ApplyRow then stamps the row's name, index, style, bounds and
 * values onto it. Values are dispatched by runtime type, so one row format serves every kind of
 * control, and each kind ignores the fields it has no use for.
 */
#include "app/window1_build.h"

#include <string>

#include "app/quiet_controls.h"
#include "app/window1.h"
#include "app/window1_arrays.h"
#include "editor/canvasand.h"
#include "editor/qtp.h"
#include "editor/timeline.h"
#include "platform/core/numbers.h"

namespace {

using C = ControlClass;

// A zero text size or colour, or an unset bold flag, leaves the control's own default style.
// Bounds, visibility, tab order and the rendering refusal are set from every row.
void ApplyRectangle(platform::RectControl& control, const ControlRow& row) {
  if (row.textSize > 0) control.SetTextSize(row.textSize);
  if (row.bold) control.SetBold(true);
  if (row.textColor != 0) control.SetTextColor(platform::ColorFromRgb(row.textColor));
  control.SetBounds(row.left, row.top, row.width, row.height);
  control.SetVisible(row.visible);
  control.SetTabIndex(row.tab);
  control.SetRefusedWhileRendering(row.refusedWhileRendering);
}

// An empty text adds no rows; otherwise the text is split at carriage returns, so "a\rb" gives the
// rows a and b. The list index is set after the rows exist so that it can select one of them.
void ApplyItems(platform::PopupMenu& popup, const ControlRow& row) {
  if (*row.text != '\0')
    for (const std::string& item : platform::Split(row.text, "\r")) popup.AddRow(item);
  popup.SetListIndex(row.listIndex);
}

// Every slider gets the same range whatever its row: -100 to 100, starting at 0, with steps of 1
// and 20.
void ApplySlider(platform::Slider& slider) {
  slider.SetMinimum(-100);
  slider.SetMaximum(100);
  slider.SetValue(0);
  slider.SetLineStep(1);
  slider.SetPageStep(20);
  slider.SetLiveScroll(false);
}

// The first kind that matches wins, so a class deriving from two of these kinds gets only the
// earlier branch's values. A control of none of these kinds gets nothing here.
void ApplyValues(platform::Control& control, const ControlRow& row) {
  if (auto* field = dynamic_cast<platform::TextField*>(&control)) {
    field->SetText(row.text);
    field->SetReadOnly(row.readOnly);
  } else if (auto* label = dynamic_cast<platform::Label*>(&control)) {
    label->SetText(row.text);
  } else if (auto* box = dynamic_cast<platform::CheckBox*>(&control)) {
    box->SetCaption(row.text);
    box->SetValue(row.checked);
  } else if (auto* button = dynamic_cast<platform::Button*>(&control)) {
    button->SetCaption(row.text);
  } else if (auto* group = dynamic_cast<platform::GroupBox*>(&control)) {
    group->SetCaption(row.text);
  } else if (auto* popup = dynamic_cast<platform::PopupMenu*>(&control)) {
    ApplyItems(*popup, row);
  } else if (auto* slider = dynamic_cast<platform::Slider*>(&control)) {
    ApplySlider(*slider);
  } else if (auto* rectangle = dynamic_cast<platform::Rectangle*>(&control)) {
    rectangle->SetFillColor(platform::ColorFromRgb(0xFFFFFF));
  } else if (auto* timer = dynamic_cast<platform::Timer*>(&control)) {
    // Each timer, whatever its row, repeats with a period of 60.
    timer->SetMode(platform::Timer::kModeMultiple);
    timer->SetPeriod(60);
  }
}

}  // namespace

// Array classes take the row's index at construction. Only Timer1 is told its window here. A class
// tag the switch does not cover yields nullptr.
std::unique_ptr<platform::Control> MakeControl(const ControlRow& row, Window1& window) {
  switch (row.cls) {
    case C::BevelButton: return std::make_unique<platform::BevelButton>();
    case C::PushButton: return std::make_unique<platform::PushButton>();
    case C::CheckBox: return std::make_unique<platform::CheckBox>();
    case C::checkboxand: return std::make_unique<checkboxand>();
    case C::TextField: return std::make_unique<platform::TextField>();
    case C::passf: return std::make_unique<Window1Classes::passf>(row.index);
    case C::textFieldand: return std::make_unique<textFieldand>();
    case C::gettingthereforfile: return std::make_unique<Window1Classes::gettingthereforfile>(row.index);
    case C::Label: return std::make_unique<platform::Label>();
    case C::passflabel: return std::make_unique<Window1Classes::passflabel>(row.index);
    case C::GroupBox: return std::make_unique<platform::GroupBox>();
    case C::Rectangle: return std::make_unique<platform::Rectangle>();
    case C::PopupMenu: return std::make_unique<platform::PopupMenu>();
    case C::sliderand: return std::make_unique<sliderand>();
    case C::qtp: return std::make_unique<qtp>();
    case C::timeline: return std::make_unique<timeline>();
    case C::canvasand: return std::make_unique<canvasand>();
    case C::Timer1: {
      auto timer = std::make_unique<Window1Classes::Timer1>();
      timer->_SetWindow(&window);
      return timer;
    }
  }
  return nullptr;
}

// Name and index come first; ConnectEvents matches on both. Only RectControl kinds take style and
// bounds.
void ApplyRow(platform::Control& control, const ControlRow& row) {
  control.SetName(row.name);
  control.SetIndex(row.index);
  if (auto* rect = dynamic_cast<platform::RectControl*>(&control)) ApplyRectangle(*rect, row);
  ApplyValues(control, row);
}
