/*
 * Holds the single App and its error policy, which writes "Error occured" to Window1's
 * processlabel and answers true.
 */
#include "app/app.h"

#include "app/window1.h"
#include "platform/ui/controls.h"

App& App::Instance() {
  static App app;
  return app;
}

bool App::Event_UnhandledException() {
  Window1::Instance().processlabel().SetText("Error occured");
  return true;
}

void App::InstallUnhandledErrorPolicy() {
  platform::SetUnhandledExceptionHandler([] { App::Instance().Event_UnhandledException(); });
}
