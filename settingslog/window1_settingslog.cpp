// The settings log: the "log" button writes it (a contextual click reads one), "opn" reads one.
#include "app/window1.h"

void Window1::logb_Action(platform::BevelButton&) {}

void Window1::logb1_Action(platform::BevelButton&) {}

void Window1::Readlog() {}

void Window1::Writelog() {}
