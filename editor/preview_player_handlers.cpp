// The preview player's buttons, its timeline and timer, the "File start" field and the
// window's keys.
#include "app/window1.h"
#include "platform/media/movie.h"
#include "platform/core/numbers.h"
#include "platform/media/picture.h"

void Window1::Timer1_Action(Window1Classes::Timer1&) {
  qtp1().Timer();
  timeline1().Timer(qtp1());
}

void Window1::timeline1_setTime(timeline&, double position) { qtp1().PositionPercent(position); }

void Window1::BevelButton6_Action(platform::BevelButton&) { qtp1().Cue(); }

void Window1::BevelButton7_Action(platform::BevelButton&) { qtp1().Playpause(); }

void Window1::BevelButton8_Action(platform::BevelButton&) {
  qtp1().Set(0);
  fileeditupdateinformationtofewplaces();
}

void Window1::BevelButton9_Action(platform::BevelButton&) {
  qtp1().Prevframe();
  fileeditupdateinformationtofewplaces();
}

void Window1::BevelButton10_Action(platform::BevelButton&) {
  qtp1().Nextframe();
  fileeditupdateinformationtofewplaces();
}

void Window1::filestartf_LostFocus(platform::TextField&) {
  qtp1().Set(platform::CDbl(filestartf().Text()));
  qtp1().Cue();
}

bool Window1::filestartf_KeyDown(platform::TextField& sender, const std::string& key) {
  const int code = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  if (code == 13 || code == 3) filestartf_LostFocus(sender);
  return false;
}

// Copies the player's frame into the preview canvas's backdrop. The position is counted in
// 25000ths of a second whatever the movie's own scale. Without a movie there is nothing to copy.
void Window1::BevelButton11_Action(platform::BevelButton&) {
  const platform::MoviePtr m = qtp1().moviep;
  if (!m) return;
  const int32_t t = platform::DoubleToInt(qtp1().Position() * 25 * 1000);
  const platform::PicturePtr pic = m->MoviePictureFramesMBS(t);
  const platform::PicturePtr p = platform::NewPicture(qtp1().Width(), qtp1().Height(), 32);
  if (!pic || !p) return;
  p->Graphics()->DrawPicture(*pic, 0, 0, p->Width(), p->Height(), 0, 0, pic->Width(), pic->Height());
  Canvas1().SetBackdrop(p);
}

bool Window1::Event_KeyDown(const std::string& key) {
  if (platform::EqualsIgnoreCase(key, "t"))
    Tapbpm();
  else if (key == " ")
    qtp1().Playpause();
  return false;
}
