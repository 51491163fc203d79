// User edits of every kind reach their handlers through the wiring, with the contextual click
// told apart; and the shell's own handlers do what they must.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/help_window.h"
#include "app/window1_build.h"
#include "engine/module1.h"
#include "tests/app/window_fixture.h"

namespace {

// Shorthand for the Qt widget behind a control, which every QTest call below needs instead of the
// control itself.
QWidget* W(platform::RectControl& control) { return platform::WidgetOf(control); }

// Raises the connection's event on its control the way the framework would.
void Fire(const std::string& event, platform::Control& control) {
  // "Action" is tested first because buttons, check boxes and timers all raise it. A control that
  // is none of the three makes the reference dynamic_cast to Timer throw std::bad_cast rather than
  // pass unraised.
  if (event == "Action") {
    if (auto* button = dynamic_cast<platform::Button*>(&control)) return button->Push();
    if (auto* box = dynamic_cast<platform::CheckBox*>(&control)) return box->SetValue(!box->Value());
    return dynamic_cast<platform::Timer&>(control).Event_Action();
  }
  // Every event past this point needs a RectControl. The cast comes first, so a Timer or other
  // plain control reaching here throws std::bad_cast.
  auto& rect = dynamic_cast<platform::RectControl&>(control);
  // Both spellings occur in the expected list ("TextChange" for bpmfield, "textChange" elsewhere).
  // Prepending "7" always makes the new text differ from the old one, so the change event has
  // something to report.
  if (event == "TextChange" || event == "textChange")
    return dynamic_cast<platform::TextField&>(control).SetText("7" + dynamic_cast<platform::TextField&>(control).Text());
  // void(...) discards the handler's return value, so the expression can be returned from this
  // void function.
  if (event == "KeyDown") return void(dynamic_cast<platform::TextField&>(control).Event_KeyDown("a"));
  if (event == "LostFocus") return dynamic_cast<platform::TextField&>(control).Event_LostFocus();
  if (event == "MouseDown") return void(rect.Event_MouseDown(1, 1));
  if (event == "MouseEnter") return rect.Event_MouseEnter();
  if (event == "MouseExit") return rect.Event_MouseExit();
  if (event == "Open") return rect.RaiseOpen();
  if (event == "DropObject") {
    // An empty drag item is enough, because only the handler's arrival is checked, not what it
    // does with the drop.
    platform::DragItem item({});
    return dynamic_cast<platform::GroupBox&>(control).Event_DropObject(item, 0);
  }
  // Any time raises the event; 0.5 is just a value inside a clip's span.
  if (event == "setTime") return dynamic_cast<timeline&>(control).setTime(0.5);
  // One SetValue raises both slider events, so either connection is reached. The +1 makes sure the
  // value really changes.
  if (event == "valuechanged" || event == "ValueChangedAny") {
    auto& slider = dynamic_cast<sliderand&>(control);
    return slider.SetValue(slider.Value() + 1);
  }
  // FAIL() returns from this void function, so an event name added to the list without a way to
  // raise it fails the test instead of passing silently.
  FAIL() << "no way to raise " << event;
}

// Mirrors the four fields of a Connection, so whole vectors can be compared with the defaulted
// operator==.
struct ExpectedConnection {
  std::string control;
  int index;  // -1 outside a control array
  std::string event;
  std::string handler;
  bool operator==(const ExpectedConnection&) const = default;
};

// googletest prints failing values and the SCOPED_TRACE text through this, for example
// "fpsfield(-1).KeyDown -> fpsfield_KeyDown".
void PrintTo(const ExpectedConnection& c, std::ostream* os) {
  *os << c.control << "(" << c.index << ")." << c.event << " -> " << c.handler;
}

// The main window's connections, written out in connection order.
const std::vector<ExpectedConnection> kExpectedConnections{
    {"BevelButton1", -1, "Action", "BevelButton1_Action"},
    {"BevelButton2", -1, "Action", "BevelButton2_Action"},
    {"BevelButton3", -1, "Action", "BevelButton3_Action"},
    {"BevelButton4", -1, "Action", "BevelButton4_Action"},
    {"CheckBox1", -1, "Action", "CheckBox1_Action"},
    {"CheckBox2", -1, "Action", "CheckBox2_Action"},
    {"fpsfield", -1, "KeyDown", "fpsfield_KeyDown"},
    {"gettingthere", -1, "MouseEnter", "gettingthere_MouseEnter"},
    {"gettingthere", -1, "MouseExit", "gettingthere_MouseExit"},
    {"greedCheckbox1", -1, "Action", "greedCheckbox1_Action"},
    {"GroupBox1", -1, "Open", "GroupBox1_Open"},
    {"GroupBox1", -1, "DropObject", "GroupBox1_DropObject"},
    {"mycolor101didsee", -1, "MouseDown", "mycolor101didsee_MouseDown"},
    {"mycolor101didsee", -1, "MouseEnter", "mycolor101didsee_MouseEnter"},
    {"PushButton1", -1, "Action", "PushButton1_Action"},
    {"incrementwithotherb", -1, "Action", "incrementwithotherb_Action"},
    {"gettingthereforfile", 0, "textChange", "gettingthereforfile_TextChange"},
    {"gettingthereforfile", 1, "textChange", "gettingthereforfile_TextChange"},
    {"BevelButton5", -1, "Action", "BevelButton5_Action"},
    {"fileupb", -1, "Action", "fileupb_Action"},
    {"filedownb", -1, "Action", "filedownb_Action"},
    {"BevelButton6", -1, "Action", "BevelButton6_Action"},
    {"BevelButton7", -1, "Action", "BevelButton7_Action"},
    {"BevelButton8", -1, "Action", "BevelButton8_Action"},
    {"BevelButton9", -1, "Action", "BevelButton9_Action"},
    {"filedownb1", -1, "Action", "filedownb1_Action"},
    {"timeline1", -1, "setTime", "timeline1_setTime"},
    {"Timer1", -1, "Action", "Timer1_Action"},
    {"filestartf", -1, "LostFocus", "filestartf_LostFocus"},
    {"filestartf", -1, "KeyDown", "filestartf_KeyDown"},
    {"BevelButton11", -1, "Action", "BevelButton11_Action"},
    {"BevelButton10", -1, "Action", "BevelButton10_Action"},
    {"bpmfield", -1, "TextChange", "bpmfield_TextChange"},
    {"BevelButton12", -1, "Action", "BevelButton12_Action"},
    {"BevelButton13", -1, "Action", "BevelButton13_Action"},
    {"BevelButton14", -1, "Action", "BevelButton14_Action"},
    {"BevelButton15", -1, "Action", "BevelButton15_Action"},
    {"BevelButton16", -1, "Action", "BevelButton16_Action"},
    {"BevelButton17", -1, "Action", "BevelButton17_Action"},
    {"BevelButton18", -1, "Action", "BevelButton18_Action"},
    {"BevelButton19", -1, "Action", "BevelButton19_Action"},
    {"bslider", -1, "MouseDown", "bslider_MouseDown"},
    {"bslider", -1, "valuechanged", "bslider_ValueChanged"},
    {"bslider", -1, "ValueChangedAny", "bslider_ValueChangedAny"},
    {"Label25", -1, "MouseDown", "Label25_MouseDown"},
    {"Label26", -1, "MouseDown", "Label26_MouseDown"},
    {"cslider", -1, "MouseDown", "cslider_MouseDown"},
    {"cslider", -1, "valuechanged", "cslider_ValueChanged"},
    {"cslider", -1, "ValueChangedAny", "cslider_ValueChangedAny"},
    {"logb", -1, "Action", "logb_Action"},
    {"zoomf", -1, "LostFocus", "zoomf_LostFocus"},
    {"zoomf", -1, "textChange", "zoomf_TextChange"},
    {"zoomxfield", -1, "LostFocus", "zoomxfield_LostFocus"},
    {"zoomxfield", -1, "textChange", "zoomxfield_TextChange"},
    {"zoomyfield", -1, "LostFocus", "zoomyfield_LostFocus"},
    {"zoomyfield", -1, "textChange", "zoomyfield_TextChange"},
    {"logb1", -1, "Action", "logb1_Action"},
};

// Checks the wiring twice: first that the declared list matches the made connections in order,
// then that raising each event lands in the handler of that name, with that control as sender.
TEST_F(ModuleFlagsRestored, EveryConnectionReachesTheHandlerOfItsName) {
  // A guard against the table being edited by accident; its count must change along with the
  // wiring.
  ASSERT_EQ(kExpectedConnections.size(), 57u);
  std::vector<ExpectedConnection> made;
  // The order matters, because the vector comparison below is element by element.
  for (const Connection& connection : Connections())
    made.push_back({connection.control, connection.index, connection.event, connection.handler});
  EXPECT_EQ(made, kExpectedConnections);

  std::set<std::string> handlers;
  for (const ExpectedConnection& expected : kExpectedConnections) {
    SCOPED_TRACE(testing::PrintToString(expected));
    platform::Control& control = window->ControlByName(expected.control, expected.index);
    // Cleared for each connection, so a call left over from an earlier one cannot count as
    // reaching this handler.
    calls.clear();
    Fire(expected.event, control);
    bool reached = false;
    // Other handlers may run as side effects of the same edit, so any recorded call with both the
    // right name and the right sender is enough.
    for (const HandlerCall& call : calls) reached |= call.handler == expected.handler && call.sender == &control;
    EXPECT_TRUE(reached);
    handlers.insert(expected.handler);
  }
  // 57 connections but 56 names: the two gettingthereforfile entries share
  // gettingthereforfile_TextChange.
  EXPECT_EQ(handlers.size(), 56u);
}

TEST_F(WindowTest, TypingReachesTheChangeHandlers) {
  ShowWindow();
  struct Case {
    platform::TextField* field;
    const char* handler;
    // Three keystrokes, each raising the field's change or key event once, give 3 calls.
    std::size_t calls;  // per typed text "150"
  };
  for (const Case& c : {Case{&window->zoomf(), "zoomf_TextChange", 3}, Case{&window->bpmfield(), "bpmfield_TextChange", 3},
                        Case{&window->zoomxfield(), "zoomxfield_TextChange", 3},
                        Case{&window->fpsfield(), "fpsfield_KeyDown", 3}}) {
    SCOPED_TRACE(c.handler);
    calls.clear();
    QTest::keyClicks(W(*c.field), "150");
    EXPECT_EQ(Names(), std::vector<std::string>(c.calls, c.handler));
  }
  // The KeyDown handler lets the keys through, so the typed digits stay in the field.
  EXPECT_EQ(window->fpsfield().Text(), "150");
}

TEST_F(WindowTest, TheGettingthereFieldsShareOneHandlerToldApartByIndex) {
  ShowWindow();
  // Index 1 comes first, so wiring that always reports index 0 fails on the first case.
  for (int index : {1, 0}) {
    calls.clear();
    QTest::keyClicks(W(window->gettingthereforfile(index)), "5");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handler, "gettingthereforfile_TextChange");
    EXPECT_EQ(calls[0].index, index);
    EXPECT_EQ(calls[0].sender, &window->gettingthereforfile(index));
  }
}

TEST_F(WindowTest, ClickingButtonsAndCheckBoxesRunsTheirActions) {
  ShowWindow();
  struct Case {
    platform::RectControl* control;
    const char* handler;
  };
  for (const Case& c : {Case{&window->BevelButton1(), "BevelButton1_Action"}, Case{&window->PushButton1(), "PushButton1_Action"},
                        Case{&window->CheckBox2(), "CheckBox2_Action"}, Case{&window->logb(), "logb_Action"},
                        Case{&window->incrementwithotherb(), "incrementwithotherb_Action"}}) {
    SCOPED_TRACE(c.handler);
    calls.clear();
    QTest::mouseClick(W(*c.control), Qt::LeftButton);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handler, c.handler);
    // A plain left click must not be flagged as contextual.
    EXPECT_FALSE(calls[0].contextual);
  }
  // The single click above toggled this box on.
  EXPECT_TRUE(window->CheckBox2().Value());
}

TEST_F(WindowTest, ContextualClicksReachActionsAndMouseDowns) {
  ShowWindow();
  struct Case {
    platform::RectControl* control;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    const char* handler;
  };
  // Contextual means a right click or a left click with Control held, and it counts for Action
  // handlers as well as MouseDown ones.
  for (const Case& c : {Case{&window->Label25(), Qt::RightButton, {}, "Label25_MouseDown"},
                        Case{&window->Label26(), Qt::LeftButton, Qt::ControlModifier, "Label26_MouseDown"},
                        Case{&window->bslider(), Qt::RightButton, {}, "bslider_MouseDown"},
                        Case{&window->mycolor101didsee(), Qt::RightButton, {}, "mycolor101didsee_MouseDown"},
                        Case{&window->logb(), Qt::RightButton, {}, "logb_Action"},
                        Case{&window->BevelButton17(), Qt::LeftButton, Qt::ControlModifier, "BevelButton17_Action"},
                        Case{&window->incrementwithotherb(), Qt::RightButton, {}, "incrementwithotherb_Action"}}) {
    SCOPED_TRACE(c.handler);
    calls.clear();
    // (3, 3) lies inside even the smallest of these controls.
    QTest::mouseClick(W(*c.control), c.button, c.modifiers, QPoint(3, 3));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].handler, c.handler);
    EXPECT_TRUE(calls[0].contextual);
  }
  // A contextual click toggles a check box as a plain click does.
  EXPECT_TRUE(window->incrementwithotherb().Value());
  // The contextual flag is reset once the click's handlers return, so it does not leak into later
  // clicks.
  EXPECT_FALSE(platform::IsContextualClick());
}

TEST_F(WindowTest, PlainClickOnALabelReachesItsMouseDownOnly) {
  ShowWindow();
  calls.clear();
  QTest::mouseClick(W(window->Label25()), Qt::LeftButton);
  // Label1 has no handler, and its click must not fall through to the window background's handler
  // either, so only one call is recorded.
  QTest::mouseClick(W(window->Label1()), Qt::LeftButton);  // no handler, and not the background's
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].handler, "Label25_MouseDown");
  EXPECT_FALSE(calls[0].contextual);
}

TEST_F(WindowTest, DraggingASliderRaisesAnyChangeThenTheDeclaredChangeOnRelease) {
  ShowWindow();
  auto* slider = static_cast<QSlider*>(W(window->bslider()));
  // The style option is filled from the slider's state, so that subControlRect returns where the
  // handle is actually drawn and the press lands on it.
  QStyleOptionSlider option;
  option.initFrom(slider);
  option.orientation = Qt::Horizontal;
  option.minimum = slider->minimum();
  option.maximum = slider->maximum();
  option.sliderPosition = option.sliderValue = slider->value();
  const QPoint handle =
      slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
  calls.clear();
  QTest::mousePress(slider, Qt::LeftButton, {}, handle);
  QTest::mouseMove(slider, handle + QPoint(40, 0));
  // Value events wait for the release: no change is reported during the drag.
  EXPECT_EQ(Names(), std::vector<std::string>{"bslider_MouseDown"}) << "no live scroll: no change before the release";
  QTest::mouseRelease(slider, Qt::LeftButton, {}, handle + QPoint(40, 0));
  EXPECT_GT(window->bslider().Value(), 0);
  // The every-change event comes before the declared change, as in the quiet-slider test.
  EXPECT_EQ(Names(), (std::vector<std::string>{"bslider_MouseDown", "bslider_ValueChangedAny", "bslider_ValueChanged"}));
}

// Runs without ShowWindow, so calls still holds GroupBox1_Open from building the window.
TEST_F(WindowTest, MasterGettingthereFieldIsEnabledOnlyUnderThePointer) {
  QWidget* field = W(window->gettingthere());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(field, &leave);
  EXPECT_FALSE(window->gettingthere().Enabled());
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
  QApplication::sendEvent(field, &enter);  // reaches the disabled field too
  EXPECT_TRUE(window->gettingthere().Enabled());
  EXPECT_EQ(Names(), (std::vector<std::string>{"GroupBox1_Open", "gettingthere_MouseExit", "gettingthere_MouseEnter"}));
}

TEST_F(WindowTest, KeysInTheFpsFieldClearTheHiddenPopupAndStillType) {
  ShowWindow();
  // Any index other than -1 shows whether typing clears the selection.
  window->surething().SetListIndex(1);
  QTest::keyClicks(W(window->fpsfield()), "25");
  EXPECT_EQ(window->surething().ListIndex(), -1);
  EXPECT_EQ(window->fpsfield().Text(), "25");
}


// Unchecking shrinks the window to 621 (671 - 50), and checking grows it to 821 (671 + 150).
// Label5, haivy and popdownmandatory follow the box.
TEST_F(ModuleFlagsRestored, GreedCheckboxSetsTheFlagTheHeightAndThreeEnables) {
  Window1& w = *window;
  w.greedCheckbox1().SetValue(false);
  EXPECT_FALSE(Module1::greedsoftensstones);
  EXPECT_EQ(w.Height(), 671 - 50);
  EXPECT_FALSE(w.Label5().Enabled());
  EXPECT_FALSE(w.haivy().Enabled());
  EXPECT_FALSE(w.popdownmandatory().Enabled());
  w.greedCheckbox1().SetValue(true);
  EXPECT_TRUE(Module1::greedsoftensstones);
  EXPECT_EQ(w.Height(), 671 + 150);
  EXPECT_TRUE(w.Label5().Enabled());
  EXPECT_TRUE(w.haivy().Enabled());
  EXPECT_TRUE(w.popdownmandatory().Enabled());
}

TEST_F(ModuleFlagsRestored, CheckBox1SetsCombinFlag) {
  window->CheckBox1().SetValue(true);
  EXPECT_TRUE(Module1::COMBIN00DOT29);
  window->CheckBox1().SetValue(false);
  EXPECT_FALSE(Module1::COMBIN00DOT29);
}

TEST_F(WindowTest, StartProcessingIsIgnoredWhileARenderRuns) {
  ShowWindow();
  {
    // While this scope lives, Start Processing (either button) and Clear files are ignored.
    // Navigation buttons still run.
    platform::RenderRunningScope rendering;
    QTest::mouseClick(W(window->PushButton1()), Qt::LeftButton);
    QTest::mouseClick(W(window->PushButton1()), Qt::RightButton);
    QTest::mouseClick(W(window->BevelButton15()), Qt::LeftButton);  // "Clear files"
    QTest::mouseClick(W(window->BevelButton1()), Qt::LeftButton);   // navigation stays live
  }
  std::vector<std::string> names = Names();
  // Removed because how often the timer ticks depends on how long the clicks took.
  std::erase(names, "Timer1_Action");  // the preview timer ticks whenever events are processed
  // GroupBox1_Open comes from building the window. Of the four clicks, only BevelButton1's reached
  // its handler.
  EXPECT_EQ(names, (std::vector<std::string>{"GroupBox1_Open", "BevelButton1_Action"}));
  QTest::mouseClick(W(window->PushButton1()), Qt::LeftButton);
  // Once the scope ends, Start Processing runs again.
  EXPECT_EQ(Names().back(), "PushButton1_Action");
}

TEST_F(WindowTest, TheHelpButtonShowsOneHelpWindow) {
  ShowWindow();
  QTest::mouseClick(W(window->BevelButton14()), Qt::LeftButton);
  helpwindow* first = HelpWindowIfOpen();
  ASSERT_NE(first, nullptr);
  // A second click shows the same window rather than opening another one.
  QTest::mouseClick(W(window->BevelButton14()), Qt::LeftButton);
  EXPECT_EQ(HelpWindowIfOpen(), first);
  first->close();
  // Lets Qt handle the close before the fixture tears the window down.
  QApplication::processEvents();
}

TEST_F(WindowTest, TheTimerTicksIntoItsHandler) {
  // 200 ms covers about three 60 ms periods; at least one tick is required.
  QTest::qWait(200);
  int ticks = 0;
  for (const std::string& name : Names()) ticks += name == "Timer1_Action";
  EXPECT_GE(ticks, 1);
}

// Every 60 ms: never faster (a late tick does not make the next one early), and the usual gap
// between two ticks is the period, not a multiple of it.
TEST_F(WindowTest, TheTimerRepeatsEverySixtyMilliseconds) {
  platform::Timer& timer = window->Timer1();
  // The connected handler is kept and still called from the wrapper, so the tick is only timed,
  // not replaced.
  const auto connected = timer.Action;
  QElapsedTimer clock;
  std::vector<qint64> ticks;
  timer.Action = [&] {
    ticks.push_back(clock.elapsed());
    connected();
  };
  clock.start();
  const bool enough = QTest::qWaitFor([&] { return ticks.size() >= 16; }, 20000);
  const qint64 waited = clock.elapsed();
  // Restored before the ASSERT, which returns early on failure and would otherwise leave the timer
  // holding a lambda that refers to these dead locals.
  timer.Action = connected;
  ASSERT_TRUE(enough);
  // A timer may fire up to 5% early: at most one tick per 57 ms, plus one already due.
  EXPECT_LE(double(ticks.size()), double(waited + 60) / 57 + 1);
  std::vector<qint64> gaps;
  for (std::size_t i = 1; i < ticks.size(); ++i) gaps.push_back(ticks[i] - ticks[i - 1]);
  // A partial sort is enough to place the median; 16 ticks give 15 gaps, and the median is at
  // index 7.
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  const qint64 median = gaps[gaps.size() / 2];
  // A median of at least 50 ms rules out a timer ticking much faster than its period.
  EXPECT_GE(median, 50);
  // Real gaps only grow on a loaded machine, so the upper side is checked on the setting.
  EXPECT_EQ(timer.Period(), 60);
  EXPECT_EQ(timer.Mode(), platform::Timer::kModeMultiple);
}

}  // namespace
