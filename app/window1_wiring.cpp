// The connections of the main window's control events to its handlers. The macro names each
// handler once, so the name the trace reports is always the method that runs.
#include <array>
#include <string>

#include "app/window1.h"
#include "app/window1_build.h"

namespace {

// A callable for the control's event: it reports the handler to the trace, then runs it with
// the control first and the event's own arguments after.
template <class Sender, class Declared, class R, class... Args>
auto Bind(Window1& window, Sender& sender, const char* name, R (Window1::*method)(Declared&, Args...)) {
  // Binding the sender to the handler's declared parameter type here means a macro Class that does
  // not convert to that type fails to compile, rather than failing at run time.
  Declared& typed = sender;
  // The lambda captures the window and the control by reference, so both must outlive the event
  // that holds it. Its parameters are the handler's own after the sender, such as MouseDown's x
  // and y. It returns the handler's result, such as the bool of a KeyDown, which the control then
  // sees.
  return [&window, &typed, name, method](Args... args) -> R {
    // The trace is told before the handler runs, so a handler that throws has still been reported.
    window.TraceHandler(name, typed);
    return (window.*method)(typed, args...);
  };
}

// Expands to one Connection. It holds the control, event and handler names as strings, used for
// matching and tracing. It also holds a captureless lambda, which converts to the plain function
// pointer the struct stores. The dynamic_cast to a reference throws std::bad_cast if the named
// control is of another class. The event member is named exactly as written, so spellings such as
// textChange and valuechanged must match the members of that control class.
#define KOVREL_CONNECT(Class, control, index, Event, handler)                 \
  Connection {                                                                \
    #control, index, #Event, #handler, [](Window1& w, platform::Control& c) { \
      auto& sender = dynamic_cast<Class&>(c);                                 \
      sender.Event = Bind(w, sender, #handler, &Window1::handler);            \
    }                                                                         \
  }

using platform::BevelButton;
using platform::CheckBox;
using platform::GroupBox;
using platform::Label;
using platform::PushButton;
using platform::Rectangle;
using platform::TextField;
using Window1Classes::gettingthereforfile;
using Window1Classes::Timer1;

// Entries are in connection order. The 57 must agree with the entries listed, because more entries
// fail to compile. The two gettingthereforfile entries differ only by index, so each array member
// gets its own connection to the one shared handler. A control with several events, such as
// filestartf or bslider, has one entry per event.
const std::array<Connection, 57> kConnections{{
    KOVREL_CONNECT(BevelButton, BevelButton1, -1, Action, BevelButton1_Action),
    KOVREL_CONNECT(BevelButton, BevelButton2, -1, Action, BevelButton2_Action),
    KOVREL_CONNECT(BevelButton, BevelButton3, -1, Action, BevelButton3_Action),
    KOVREL_CONNECT(BevelButton, BevelButton4, -1, Action, BevelButton4_Action),
    KOVREL_CONNECT(CheckBox, CheckBox1, -1, Action, CheckBox1_Action),
    KOVREL_CONNECT(CheckBox, CheckBox2, -1, Action, CheckBox2_Action),
    KOVREL_CONNECT(TextField, fpsfield, -1, KeyDown, fpsfield_KeyDown),
    KOVREL_CONNECT(TextField, gettingthere, -1, MouseEnter, gettingthere_MouseEnter),
    KOVREL_CONNECT(TextField, gettingthere, -1, MouseExit, gettingthere_MouseExit),
    KOVREL_CONNECT(CheckBox, greedCheckbox1, -1, Action, greedCheckbox1_Action),
    KOVREL_CONNECT(GroupBox, GroupBox1, -1, Open, GroupBox1_Open),
    KOVREL_CONNECT(GroupBox, GroupBox1, -1, DropObject, GroupBox1_DropObject),
    KOVREL_CONNECT(Rectangle, mycolor101didsee, -1, MouseDown, mycolor101didsee_MouseDown),
    KOVREL_CONNECT(Rectangle, mycolor101didsee, -1, MouseEnter, mycolor101didsee_MouseEnter),
    KOVREL_CONNECT(PushButton, PushButton1, -1, Action, PushButton1_Action),
    KOVREL_CONNECT(checkboxand, incrementwithotherb, -1, Action, incrementwithotherb_Action),
    KOVREL_CONNECT(gettingthereforfile, gettingthereforfile, 0, textChange, gettingthereforfile_TextChange),
    KOVREL_CONNECT(gettingthereforfile, gettingthereforfile, 1, textChange, gettingthereforfile_TextChange),
    KOVREL_CONNECT(BevelButton, BevelButton5, -1, Action, BevelButton5_Action),
    KOVREL_CONNECT(BevelButton, fileupb, -1, Action, fileupb_Action),
    KOVREL_CONNECT(BevelButton, filedownb, -1, Action, filedownb_Action),
    KOVREL_CONNECT(BevelButton, BevelButton6, -1, Action, BevelButton6_Action),
    KOVREL_CONNECT(BevelButton, BevelButton7, -1, Action, BevelButton7_Action),
    KOVREL_CONNECT(BevelButton, BevelButton8, -1, Action, BevelButton8_Action),
    KOVREL_CONNECT(BevelButton, BevelButton9, -1, Action, BevelButton9_Action),
    KOVREL_CONNECT(BevelButton, filedownb1, -1, Action, filedownb1_Action),
    KOVREL_CONNECT(timeline, timeline1, -1, setTime, timeline1_setTime),
    KOVREL_CONNECT(Timer1, Timer1, -1, Action, Timer1_Action),
    KOVREL_CONNECT(TextField, filestartf, -1, LostFocus, filestartf_LostFocus),
    KOVREL_CONNECT(TextField, filestartf, -1, KeyDown, filestartf_KeyDown),
    KOVREL_CONNECT(BevelButton, BevelButton11, -1, Action, BevelButton11_Action),
    KOVREL_CONNECT(BevelButton, BevelButton10, -1, Action, BevelButton10_Action),
    KOVREL_CONNECT(TextField, bpmfield, -1, TextChange, bpmfield_TextChange),
    KOVREL_CONNECT(BevelButton, BevelButton12, -1, Action, BevelButton12_Action),
    KOVREL_CONNECT(BevelButton, BevelButton13, -1, Action, BevelButton13_Action),
    KOVREL_CONNECT(BevelButton, BevelButton14, -1, Action, BevelButton14_Action),
    KOVREL_CONNECT(BevelButton, BevelButton15, -1, Action, BevelButton15_Action),
    KOVREL_CONNECT(BevelButton, BevelButton16, -1, Action, BevelButton16_Action),
    KOVREL_CONNECT(BevelButton, BevelButton17, -1, Action, BevelButton17_Action),
    KOVREL_CONNECT(BevelButton, BevelButton18, -1, Action, BevelButton18_Action),
    KOVREL_CONNECT(BevelButton, BevelButton19, -1, Action, BevelButton19_Action),
    KOVREL_CONNECT(sliderand, bslider, -1, MouseDown, bslider_MouseDown),
    KOVREL_CONNECT(sliderand, bslider, -1, valuechanged, bslider_ValueChanged),
    KOVREL_CONNECT(sliderand, bslider, -1, ValueChangedAny, bslider_ValueChangedAny),
    KOVREL_CONNECT(Label, Label25, -1, MouseDown, Label25_MouseDown),
    KOVREL_CONNECT(Label, Label26, -1, MouseDown, Label26_MouseDown),
    KOVREL_CONNECT(sliderand, cslider, -1, MouseDown, cslider_MouseDown),
    KOVREL_CONNECT(sliderand, cslider, -1, valuechanged, cslider_ValueChanged),
    KOVREL_CONNECT(sliderand, cslider, -1, ValueChangedAny, cslider_ValueChangedAny),
    KOVREL_CONNECT(BevelButton, logb, -1, Action, logb_Action),
    KOVREL_CONNECT(textFieldand, zoomf, -1, LostFocus, zoomf_LostFocus),
    KOVREL_CONNECT(textFieldand, zoomf, -1, textChange, zoomf_TextChange),
    KOVREL_CONNECT(textFieldand, zoomxfield, -1, LostFocus, zoomxfield_LostFocus),
    KOVREL_CONNECT(textFieldand, zoomxfield, -1, textChange, zoomxfield_TextChange),
    KOVREL_CONNECT(textFieldand, zoomyfield, -1, LostFocus, zoomyfield_LostFocus),
    KOVREL_CONNECT(textFieldand, zoomyfield, -1, textChange, zoomyfield_TextChange),
    KOVREL_CONNECT(BevelButton, logb1, -1, Action, logb1_Action),
}};

#undef KOVREL_CONNECT

}  // namespace

// The span views the static array, so it stays valid for the whole run.
std::span<const Connection> Connections() { return kConnections; }

// Scans every entry for each control and requires both name and index to match, so a control
// outside any array must carry index -1 to be connected. A control with several matching entries
// gets each of its events set, and one with no entry is left unconnected. Calling this twice on
// one control assigns the same events again, replacing the earlier callables.
void ConnectEvents(Window1& window, platform::Control& control) {
  for (const Connection& connection : kConnections)
    if (control.Name() == connection.control && control.Index() == connection.index)
      connection.connect(window, control);
}
