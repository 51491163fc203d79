// The clip editor's edits of the current clip: the two gettingthere fields, "increment with
// other Mov", the solid colour, brightness and contrast, the zoom fields, and the scaling box.
// With no current clip nothing is stored.
#include <string>

#include "app/window1.h"
#include "engine/module1.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/events.h"
#include "platform/core/numbers.h"

void Window1::CheckBox2_Action(platform::CheckBox&) {
  Module1::scalingbeforeaddtomov = CheckBox2().Value();
  // Unchecked by hand: the redraw stops checking it until the list is cleared.
  if (!CheckBox2().Value()) filewidthsforscalingtestcheckedoff = true;
}

bool Window1::mycolor101didsee_MouseDown(platform::Rectangle&, int, int) {
  if (platform::IsContextualClick()) {
    if (folderitemandPtr clip = Fftcur()) {
      clip->hasSolidColorNo = false;
      fileeditupdateinformationtofewplaces();
    }
    return false;
  }
  platform::Color chosen = mycolor101didsee().FillColor();
  if (platform::SelectColor(chosen, "promt as string")) {
    if (folderitemandPtr clip = Fftcur()) {
      clip->solidColor_bath = chosen;
      clip->hasSolidColorNo = true;
      fileeditupdateinformationtofewplaces();
    }
  }
  return false;
}

// The redraw disables the rectangle for a clip without a colour; entering it enables it again
// so that a click still reaches it.
void Window1::mycolor101didsee_MouseEnter(platform::Rectangle&) { mycolor101didsee().SetEnabled(true); }

void Window1::incrementwithotherb_Action(checkboxand&) {
  const bool value = incrementwithotherb().Value();
  if (platform::IsContextualClick()) {
    for (std::size_t i = 0; i < fft.size(); ++i) {
      fft[i]->incrementwithothermov = value;
      platform::RuntimeBackgroundTask();
    }
    return;
  }
  if (folderitemandPtr clip = Fftcur()) {
    clip->incrementwithothermov = value;
    fileeditupdateinformationtofewplaces();
  }
}

void Window1::gettingthereforfile_TextChange(Window1Classes::gettingthereforfile& sender) {
  const int i = sender.Index();
  folderitemandPtr clip = Fftcur();
  if (!clip || i < 0 || i > 1) return;
  clip->gettingthere[std::size_t(i)] = platform::CDbl(sender.Text());
  // The field being typed in keeps its text: its quiet setter is idle while this handler runs.
  fileeditupdateinformationtofewplaces();
}

// ---- Brightness and contrast

bool Window1::bslider_MouseDown(sliderand&, int, int) {
  if (platform::IsContextualClick()) bslider().SetValue(0);
  return false;
}
bool Window1::Label25_MouseDown(platform::Label&, int, int) {
  if (platform::IsContextualClick()) bslider().SetValue(0);
  return false;
}
bool Window1::cslider_MouseDown(sliderand&, int, int) {
  if (platform::IsContextualClick()) cslider().SetValue(0);
  return false;
}
bool Window1::Label26_MouseDown(platform::Label&, int, int) {
  if (platform::IsContextualClick()) cslider().SetValue(0);
  return false;
}

void Window1::bslider_ValueChanged(sliderand&) {
  brightnesscontrastzoomupdate();
  if (folderitemandPtr clip = Fftcur()) clip->brightness = bslider().Value();
}
void Window1::cslider_ValueChanged(sliderand&) {
  brightnesscontrastzoomupdate();
  if (folderitemandPtr clip = Fftcur()) clip->contrast = cslider().Value();
}

void Window1::bslider_ValueChangedAny(sliderand&) {
  Label25().SetText("Brightness " + platform::Str(bslider().Value()));
}
void Window1::cslider_ValueChangedAny(sliderand&) {
  Label26().SetText("Contrast " + platform::Str(cslider().Value()));
}

// ---- Zoom: stored at every change, shown in the preview when the field is left

void Window1::zoomf_TextChange(textFieldand&) {
  if (folderitemandPtr clip = Fftcur()) clip->zoomv = platform::CDbl(zoomf().Text());
}
void Window1::zoomxfield_TextChange(textFieldand&) {
  if (folderitemandPtr clip = Fftcur()) clip->zoomx = platform::CDbl(zoomxfield().Text());
}
void Window1::zoomyfield_TextChange(textFieldand&) {
  if (folderitemandPtr clip = Fftcur()) clip->zoomy = platform::CDbl(zoomyfield().Text());
}

void Window1::zoomf_LostFocus(textFieldand&) { brightnesscontrastzoomupdate(); }
void Window1::zoomxfield_LostFocus(textFieldand&) { brightnesscontrastzoomupdate(); }
void Window1::zoomyfield_LostFocus(textFieldand&) { brightnesscontrastzoomupdate(); }
