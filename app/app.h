#pragma once
// The application object: its one flag and the program's only error policy. Qt-free so that the
// renderer can reach App::Instance().exceptional; the Qt application that runs the event loop
// is AppEventLoop (app_event_loop.h), which hands every escaped exception to this policy.
class App {
public:
  // The one application object, alive for the whole run.
  static App& Instance();

  bool exceptional = false;

  // The unhandled-error policy: the main window's status label reads "Error occured" (a main
  // window is opened first when none is); the program goes on. Answers true.
  bool Event_UnhandledException();

  // Routes every exception that escapes an event handler to the policy.
  static void InstallUnhandledErrorPolicy();
};
