#pragma once
// Makes the program's Qt application. Where Qt cannot start its platform (no DISPLAY over ssh or
// in a container, an X server that does not answer), Qt would abort the process; instead the
// process ends with status 1 and one line on stderr that says how to run the program.
#include <memory>

#include "app/app_event_loop.h"

// `argc` must outlive the application, as Qt requires.
std::unique_ptr<AppEventLoop> StartApplication(int& argc, char** argv);
