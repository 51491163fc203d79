// The quiet setters and their guards: what a quiet set, a plain assignment and the user's edit
// each raise, from outside and from inside the control's own handler, and the guards' state
// after a handler ends with an exception.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/quiet_controls.h"
#include "platform/ui/controls_qt.h"

namespace {

struct Recorder {
  std::vector<std::string> events;
  void operator()(const std::string& event) { events.push_back(event); }
};

class Policy {
public:
  Policy() {
    previous_ = platform::SetUnhandledExceptionHandler([this] { ++reached; });
  }
  ~Policy() { platform::SetUnhandledExceptionHandler(previous_); }
  int reached = 0;

private:
  platform::UnhandledExceptionHandler previous_;
};

TEST(QuietTextField, PlainAssignmentRaisesTextChangeAndTextaDoesNot) {
  textFieldand field;
  Recorder log;
  field.textChange = [&] { log("textChange " + field.Text()); };
  field.SetText("12");
  field.Texta("34");
  field.SetText("56");
  EXPECT_EQ(log.events, (std::vector<std::string>{"textChange 12", "textChange 56"}));
  EXPECT_EQ(field.Text(), "56");
  EXPECT_FALSE(field.notextchange);
}

TEST(QuietTextField, TextaInsideItsOwnHandlerLeavesTheTypedText) {
  textFieldand field;
  std::vector<std::string> seen;
  field.textChange = [&] {
    seen.push_back(field.Text());
    field.Texta("rewritten");  // ignored: the guard is set
    field.SetText("plain");    // changes the text, raises nothing again
  };
  QTest::keyClicks(platform::WidgetOf(field), "5");
  EXPECT_EQ(seen, std::vector<std::string>{"5"});
  EXPECT_EQ(field.Text(), "plain");
  EXPECT_FALSE(field.notextchange);
}

TEST(QuietTextField, TextaOnAnotherFieldFromAHandlerChangesItQuietly) {
  textFieldand typed, other;
  int otherRaised = 0;
  other.textChange = [&] { ++otherRaised; };
  typed.textChange = [&] { other.Texta("from " + typed.Text()); };
  QTest::keyClicks(platform::WidgetOf(typed), "50");
  EXPECT_EQ(other.Text(), "from 50");
  EXPECT_EQ(otherRaised, 0);
  EXPECT_EQ(typed.Text(), "50");
}

TEST(QuietCheckBox, QuietSetInsideItsOwnActionLeavesTheBoxAsClicked) {
  checkboxand box;
  box.SetBounds(0, 0, 120, 20);
  int actions = 0;
  box.Action = [&] {
    ++actions;
    box.valuea(!box.Value());  // ignored
  };
  QTest::mouseClick(platform::WidgetOf(box), Qt::LeftButton, {}, QPoint(6, 10));
  EXPECT_TRUE(box.Value());
  EXPECT_EQ(actions, 1);
  box.valuea(false);  // outside the handler: applies quietly
  EXPECT_FALSE(box.Value());
  EXPECT_EQ(actions, 1);
  box.SetValue(true);  // plain assignment raises Action
  EXPECT_EQ(actions, 2);
}

TEST(QuietSlider, ValueaRaisesOnlyValueChangedAnyEvenFromItsOwnHandler) {
  sliderand slider;
  slider.SetMinimum(-100);
  slider.SetMaximum(100);
  Recorder log;
  slider.ValueChangedAny = [&] { log("any " + std::to_string(slider.Value())); };
  slider.valuechanged = [&] {
    log("changed " + std::to_string(slider.Value()));
    if (slider.Value() == 10) slider.valuea(20);  // applies, though its handler runs
  };
  slider.valuea(-5);
  slider.SetValue(10);
  EXPECT_EQ(log.events, (std::vector<std::string>{"any -5", "any 10", "changed 10", "any 20"}));
  EXPECT_EQ(slider.Value(), 20);
  EXPECT_FALSE(slider.nochange);
  // A user's move afterwards runs both again, the every-change event first.
  log.events.clear();
  QTest::keyClick(platform::WidgetOf(slider), Qt::Key_Right);
  EXPECT_EQ(log.events, (std::vector<std::string>{"any 21", "changed 21"}));
}

TEST(QuietGuards, AThrowingHandlerLeavesEveryGuardCleared) {
  Policy policy;
  textFieldand field;
  checkboxand box;
  box.SetBounds(0, 0, 120, 20);
  sliderand slider;
  bool fail = true;
  int fieldRuns = 0, boxRuns = 0, sliderRuns = 0;
  field.textChange = [&] {
    ++fieldRuns;
    if (fail) throw std::runtime_error("field");
  };
  box.Action = [&] {
    ++boxRuns;
    if (fail) throw std::runtime_error("box");
  };
  slider.ValueChangedAny = [&] {
    if (fail) throw std::runtime_error("slider");
  };
  slider.valuechanged = [&] { ++sliderRuns; };

  QTest::keyClicks(platform::WidgetOf(field), "1");              // the user's edit
  QTest::mouseClick(platform::WidgetOf(box), Qt::LeftButton, {}, QPoint(6, 10));  // the user's click
  EXPECT_THROW(slider.valuea(7), std::runtime_error);            // inside a quiet set
  EXPECT_EQ(policy.reached, 2);
  EXPECT_FALSE(field.notextchange);
  EXPECT_FALSE(box.noaction);
  EXPECT_FALSE(slider.nochange);

  // The next changes are handled normally: quiet sets apply, declared events fire.
  fail = false;
  field.Texta("quiet");
  EXPECT_EQ(field.Text(), "quiet");
  field.SetText("loud");
  box.SetValue(false);
  slider.SetValue(8);
  EXPECT_EQ(fieldRuns, 2);
  EXPECT_EQ(boxRuns, 2);
  EXPECT_EQ(sliderRuns, 1);
}

TEST(QuietGuards, AnExceptionInANestedRaiseEndsTheOuterHandlerToo) {
  Policy policy;
  textFieldand outer, inner;
  bool outerFinished = false;
  inner.textChange = [] { throw std::runtime_error("inner"); };
  outer.textChange = [&] {
    inner.SetText("x");  // raises inner's handler inside this one
    outerFinished = true;
  };
  QTest::keyClicks(platform::WidgetOf(outer), "1");
  EXPECT_FALSE(outerFinished);
  EXPECT_EQ(policy.reached, 1);
  EXPECT_FALSE(outer.notextchange);
  EXPECT_FALSE(inner.notextchange);
  EXPECT_EQ(inner.Text(), "x");  // what ran before the throw stays done
}

}  // namespace
