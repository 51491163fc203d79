#pragma once
// Makes the program's Qt application. Where Qt cannot start its platform it would abort the
// process; instead the process ends with status 1. Where no display could be opened (no DISPLAY
// over ssh or in a container, an X server that does not answer) stderr gets one line that says how
// to run the program; otherwise Qt's messages of the start and its own reason.
#include <memory>

#include "app/app_event_loop.h"

// `argc` must outlive the application, as Qt requires.
std::unique_ptr<AppEventLoop> StartApplication(int& argc, char** argv);
