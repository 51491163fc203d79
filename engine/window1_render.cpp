// The earlier renderer variant, which no command reaches.
#include "app/window1.h"

void Window1::ThisfunctionOLD(int32_t) {}
