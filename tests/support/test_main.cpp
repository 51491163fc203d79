// Test programs run headless with one QApplication for the whole run. Dialogs answer from a
// script, so no test ever waits on a modal window.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "platform/ui/dialogs.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  platform::SetDialogs(std::make_unique<platform::ScriptedDialogs>());
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
