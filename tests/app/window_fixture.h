#pragma once
// A main window built for one test, with a log of every handler its wiring runs.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/window1.h"
#include "engine/module1.h"
#include "app/window1_qt.h"
#include "platform/ui/controls_qt.h"
#include "platform/ui/events.h"

struct HandlerCall {
  std::string handler;
  const platform::Control* sender;
  int index;
  bool contextual;  // IsContextualClick() while the handler ran
};

class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    window = std::make_unique<Window1>([this](const std::string& handler, const platform::Control& sender) {
      calls.push_back({handler, &sender, sender.Index(), platform::IsContextualClick()});
    });
  }
  void TearDown() override { window.reset(); }

  // Shown windows get real mouse and key delivery from QtTest.
  void ShowWindow() {
    window->Show();
    QWidget& top = window->Internals().Widget();
    top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const HandlerCall& call : calls) names.push_back(call.handler);
    return names;
  }

  std::unique_ptr<Window1> window;
  std::vector<HandlerCall> calls;
};

// For tests whose handlers change Module1's flags: back to their initial values afterwards.
class ModuleFlagsRestored : public WindowTest {
protected:
  void TearDown() override {
    Module1::greedsoftensstones = true;
    Module1::COMBIN00DOT29 = false;
    Module1::scalingbeforeaddtomov = false;
    WindowTest::TearDown();
  }
};

// The class name a control was made as, the most derived first.
std::string ClassOf(const platform::Control& control);

// The text of every text field of the window, by name and index.
using FieldTexts = std::map<std::pair<std::string, int>, std::string>;
FieldTexts TextsOfFields(Window1& window);
