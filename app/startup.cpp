#include "app/startup.h"

#include <cstdio>
#include <exception>
#include <memory>

#include "app/app.h"
#include "app/app_event_loop.h"
#include "app/application_start.h"
#include "app/file_types.h"
#include "app/window1.h"
#include "engine/module1.h"
#include "platform/ui/dialogs.h"
#include "platform/core/open_files.h"
#include "platform/core/process_memory.h"

void SetUpProcess() {
  platform::RaiseOpenFileLimit();  // every clip of a render keeps its file open
  platform::GiveLargeBlocksBackWhenFreed();
}

int RunKovrel(int argc, char** argv) {
  SetUpProcess();
  // Module1's variables hold their initial values from the program's load on.
  FileTypes1::_Initialize();
  int status = 0;
  {
    const std::unique_ptr<AppEventLoop> application = StartApplication(argc, argv);
    // Installed before anything asks, so the writer's compression request has its dialog.
    platform::SetDialogs(std::make_unique<platform::QtDialogs>());
    App::Instance();
    App::InstallUnhandledErrorPolicy();
    try {
      Window1::Instance();  // builds, opens and shows the main window
      status = application->exec();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "kovrel: %s\n", error.what());
      status = 1;
    } catch (...) {
      std::fprintf(stderr, "kovrel: unknown error\n");
      status = 1;
    }
    // Widgets go before the application that made them.
    Window1::ReleaseInstance();
  }
  FileTypes1::Release();
  Module1::ReleaseObjects();
  return status;
}
