// The unhandled-error policy on the program's main window.
#include <gtest/gtest.h>

#include <QTest>
#include <stdexcept>

#include "app/app.h"
#include "app/window1.h"
#include "app/window1_qt.h"
#include "platform/ui/controls_qt.h"
#include "platform/core/errors.h"

namespace {

class ErrorPolicyTest : public ::testing::Test {
protected:
  // Whatever handler was installed is taken off and kept, the application's policy installed
  // instead, and TearDown puts the kept one back after releasing the main window.
  void SetUp() override {
    previous_ = platform::SetUnhandledExceptionHandler(nullptr);
    App::InstallUnhandledErrorPolicy();
  }
  void TearDown() override {
    Window1::ReleaseInstance();
    platform::SetUnhandledExceptionHandler(previous_);
  }

private:
  platform::UnhandledExceptionHandler previous_;
};

// A handler that throws sets the process label to "Error occured" and keeps the same main window;
// later clicks and keys still reach their handlers in order.
TEST_F(ErrorPolicyTest, AThrowingHandlerLeavesErrorOccuredAndTheNextEventIsHandled) {
  Window1& window = Window1::Instance();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window.Internals().Widget()));
  window.processlabel().SetText("Writing frame 12");
  std::vector<std::string> handled;
  window.SetHandlerTrace([&](const std::string& handler, const platform::Control&) {
    if (handler == "BevelButton1_Action") throw platform::NilObjectException();
    handled.push_back(handler);
  });
  QTest::mouseClick(platform::WidgetOf(window.BevelButton1()), Qt::LeftButton);
  EXPECT_EQ(window.processlabel().Text(), "Error occured");
  EXPECT_EQ(Window1::IfOpen(), &window);

  QTest::mouseClick(platform::WidgetOf(window.BevelButton2()), Qt::LeftButton);
  QTest::keyClicks(platform::WidgetOf(window.zoomf()), "3");
  EXPECT_EQ(handled, (std::vector<std::string>{"BevelButton2_Action", "zoomf_TextChange"}));
  EXPECT_EQ(window.zoomf().Text(), "3");
}

// An error with no main window open makes a new one with its defaults, so Fading reads 25, not the
// 60 typed into the first.
TEST_F(ErrorPolicyTest, WithTheMainWindowClosedTheErrorOpensANewOne) {
  Window1& first = Window1::Instance();
  first.haivy().SetText("60");
  first.Internals().Widget().close();
  ASSERT_EQ(Window1::IfOpen(), nullptr);
  platform::RunEventHandler([] { throw std::out_of_range("index"); });
  Window1* second = Window1::IfOpen();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, &first);
  EXPECT_EQ(second->processlabel().Text(), "Error occured");
  EXPECT_EQ(second->haivy().Text(), "25");
}

// Calling the handler directly reports the error as handled and leaves `exceptional` false.
TEST_F(ErrorPolicyTest, TheApplicationObjectStartsUnexceptional) {
  EXPECT_FALSE(App::Instance().exceptional);
  EXPECT_TRUE(App::Instance().Event_UnhandledException());
  EXPECT_EQ(Window1::Instance().processlabel().Text(), "Error occured");
  EXPECT_FALSE(App::Instance().exceptional);
}

}  // namespace
