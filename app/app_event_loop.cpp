#include "app/app_event_loop.h"

#include "app/app.h"

AppEventLoop::AppEventLoop(int& argc, char** argv) : QApplication(argc, argv) {}

bool AppEventLoop::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    try {
      App::Instance().Event_UnhandledException();
    } catch (...) {
      // Nothing is left to report a failing policy to.
    }
    return false;
  }
}
