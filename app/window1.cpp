// Building the main window, its one program instance, its stored properties and accessors.
#include "app/window1.h"

#include <QLayout>
#include <QMenuBar>
#include <algorithm>
#include <typeinfo>

#include "app/control_table.h"
#include "app/menubar1_qt.h"
#include "app/window1_build.h"
#include "app/window1_qt.h"
#include "platform/ui/controls_qt.h"
#include "platform/core/errors.h"

namespace {

// Built on the first call and empty until Instance makes a window; ReleaseInstance empties it
// again.
std::unique_ptr<Window1>& TheInstance() {
  static std::unique_ptr<Window1> instance;
  return instance;
}

// Windows replaced while one of their own events may still be on the stack; they go at the end.
std::vector<std::unique_ptr<Window1>>& Retired() {
  // Grows by one each time Instance replaces a closed window, and is emptied only by
  // ReleaseInstance.
  static std::vector<std::unique_ptr<Window1>> retired;
  return retired;
}

// Tab moves between the text fields in the order of their stored tab index.
void ApplyTabOrder(const std::vector<std::unique_ptr<platform::Control>>& controls) {
  // Collects only text fields; the other controls keep the toolkit's default tab order.
  std::vector<platform::TextField*> fields;
  for (const auto& control : controls)
    if (auto* field = dynamic_cast<platform::TextField*>(control.get())) fields.push_back(field);
  // The sort is stable, so fields with equal tab indexes keep the table's order: indexes 3, 1, 1
  // give the second field, then the third, then the first.
  std::stable_sort(fields.begin(), fields.end(),
                   [](auto* a, auto* b) { return a->TabIndex() < b->TabIndex(); });
  // Linking each pair chains the fields in sorted order; with fewer than two fields nothing
  // changes.
  for (std::size_t i = 1; i < fields.size(); ++i)
    QWidget::setTabOrder(platform::WidgetOf(*fields[i - 1]), platform::WidgetOf(*fields[i]));
}

}  // namespace

Window1::Window1(HandlerTrace trace) : d_(std::make_unique<Private>()) {
  d_->trace = std::move(trace);
  // Layout: the menu bar first, then the stored window properties.
  d_->window = std::make_unique<Window1Widget>(*this);
  MenuBar1::Build(*d_->window->menuBar());
  d_->window->setWindowTitle("Kovrel");
  d_->window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  // The content area has a fixed size and the layout fixes the window to it, so the user cannot
  // resize the window; SetHeight changes it later.
  d_->Content().setFixedSize(kWindowWidth, kWindowHeight);
  d_->window->layout()->setSizeConstraint(QLayout::SetFixedSize);

  // Every row is made, given its stored values and only then connected.
  for (const ControlRow& row : ControlTable()) {
    std::unique_ptr<platform::Control> control = MakeControl(row, *this);
    platform::Control& made = *control;
    d_->controls.push_back(std::move(control));
    // Keyed by name and index, so array members such as passf share a name; a repeated pair would
    // overwrite the earlier map entry, while both controls stay in controls.
    d_->byName[{row.name, row.index}] = &made;
    // Done ahead of ConnectEvents; the other way round, setting a value could raise a handler
    // while later rows do not exist yet.
    ApplyRow(made, row);
    if (auto* rect = dynamic_cast<platform::RectControl*>(&made)) {
      // Controls without a rectangle are kept and connected but not placed on the content area.
      platform::PlaceOn(*rect, &d_->Content());
      // The hidden group box keeps drops of its own; every other control's are the window's.
      if (dynamic_cast<platform::GroupBox*>(rect) == nullptr)
        d_->window->Content().TakeFileDropsOf(*platform::WidgetOf(*rect));
    }
    ConnectEvents(*this, made);
  }
  // Runs after all rows, so every text field is known when the chain is built.
  ApplyTabOrder(d_->controls);

  // Open events run only once every control exists, placed and connected, so an Open handler can
  // reach any control by name; the window's own Open comes last.
  for (const auto& control : d_->controls)
    if (auto* rect = dynamic_cast<platform::RectControl*>(control.get())) rect->RaiseOpen();
  Event_Open();
}

Window1::~Window1() {
  // Nothing may reach a handler while the window goes.
  for (const auto& control : d_->controls) {
    if (auto* rect = dynamic_cast<platform::RectControl*>(control.get())) platform::Silence(*rect);
    if (auto* timer = dynamic_cast<platform::Timer*>(control.get())) timer->SetMode(platform::Timer::kModeOff);
  }
  // The controls are released while the window widget still exists; the widget goes last.
  d_->window->Detach();
  d_->controls.clear();
  d_->window.reset();
}

Window1& Window1::Instance() {
  std::unique_ptr<Window1>& instance = TheInstance();
  // A closed window is not reused: it moves to Retired, since its own close may still be on the
  // stack, and a fresh window is built and shown.
  if (!instance || !instance->IsOpen()) {
    if (instance) Retired().push_back(std::move(instance));
    instance = std::make_unique<Window1>();
    instance->Show();
  }
  return *instance;
}

Window1* Window1::IfOpen() {
  Window1* window = TheInstance().get();
  // Null before the first Instance and again once the window is closed, even while the object
  // itself still lives.
  return window != nullptr && window->IsOpen() ? window : nullptr;
}

void Window1::ReleaseInstance() {
  // After this, the next Instance call builds a new window.
  TheInstance().reset();
  Retired().clear();
}

// Measured on the content area, so the menu bar and frame are not counted.
int Window1::Width() const { return d_->Content().width(); }
int Window1::Height() const { return d_->Content().height(); }

// The width is kept and a negative height becomes 0; the fixed size also sets the minimum and
// maximum.
void Window1::SetHeight(int height) { d_->Content().setFixedSize(Width(), std::max(height, 0)); }

std::string Window1::Title() const { return d_->window->windowTitle().toStdString(); }

void Window1::Show() {
  d_->window->show();
  d_->window->raise();
  d_->window->activateWindow();
}

bool Window1::IsOpen() const { return !d_->closed; }

void Window1::AcceptFileDrop(const std::string&) { d_->Content().setAcceptDrops(true); }
bool Window1::AcceptsFileDrop() const { return d_->Content().acceptDrops(); }

void Window1::TraceHandler(const char* handler, const platform::Control& sender) const {
  // Does nothing while no trace is set.
  if (d_->trace) d_->trace(handler, sender);
}

void Window1::SetHandlerTrace(HandlerTrace trace) { d_->trace = std::move(trace); }

// Looks up an exact name-and-index pair; an unknown pair throws platform::NilObjectException
// rather than returning null.
platform::Control& Window1::ControlByName(const std::string& name, int index) {
  auto found = d_->byName.find({name, index});
  if (found == d_->byName.end()) throw platform::NilObjectException();
  return *found->second;
}

const std::vector<std::unique_ptr<platform::Control>>& Window1::Controls() const { return d_->controls; }

template <class T>
T& Window1::Find(const char* name, int index) {
  // A control of another type under that name throws the same exception as a missing one, so an
  // accessor never returns a wrongly typed reference.
  auto* control = dynamic_cast<T*>(&ControlByName(name, index));
  if (control == nullptr) throw platform::NilObjectException();
  return *control;
}

// Stringizes the accessor's name as the lookup key and passes no index, so Find's default applies:
// Label1() becomes Find<platform::Label>("Label1").
#define KOVREL_ACCESSOR(Type, name) \
  Type& Window1::name() { return Find<Type>(#name); }
// Passes the index through, so passf(2) looks up the pair "passf", 2.
#define KOVREL_ARRAY_ACCESSOR(Type, name) \
  Type& Window1::name(int index) { return Find<Type>(#name, index); }

// Each accessor searches the map on every call and throws if no control of that name and type was
// made, so the names and types here must match the control table.
KOVREL_ACCESSOR(platform::BevelButton, BevelButton1)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton2)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton3)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton4)
KOVREL_ACCESSOR(platform::CheckBox, CheckBox1)
KOVREL_ACCESSOR(platform::CheckBox, CheckBox2)
KOVREL_ACCESSOR(platform::TextField, fpsfield)
KOVREL_ACCESSOR(platform::Label, Label1)
KOVREL_ACCESSOR(platform::TextField, gettingthere)
KOVREL_ACCESSOR(platform::Label, Label2)
KOVREL_ACCESSOR(platform::CheckBox, greedCheckbox1)
KOVREL_ACCESSOR(platform::GroupBox, GroupBox1)
KOVREL_ACCESSOR(platform::TextField, haivy)
KOVREL_ACCESSOR(platform::Label, Label3)
KOVREL_ACCESSOR(platform::TextField, HField)
KOVREL_ACCESSOR(platform::Label, Label4)
KOVREL_ACCESSOR(platform::CheckBox, isaybackwards)
KOVREL_ACCESSOR(platform::Rectangle, mycolor101didsee)
KOVREL_ACCESSOR(platform::Label, Label5)
KOVREL_ACCESSOR(platform::PushButton, PushButton1)
KOVREL_ACCESSOR(platform::PopupMenu, surething)
KOVREL_ARRAY_ACCESSOR(platform::TextField, passf)
KOVREL_ARRAY_ACCESSOR(platform::Label, passflabel)
KOVREL_ACCESSOR(platform::CheckBox, palindromeb)
KOVREL_ACCESSOR(platform::TextField, wwfield)
KOVREL_ACCESSOR(platform::Label, Label8)
KOVREL_ACCESSOR(platform::PopupMenu, popdownmandatory)
KOVREL_ACCESSOR(platform::Label, fileeditprinttoscreen)
KOVREL_ACCESSOR(platform::TextField, vitrin)
KOVREL_ACCESSOR(platform::Label, Label9)
KOVREL_ACCESSOR(platform::TextField, ruutukentta)
KOVREL_ACCESSOR(platform::TextField, TextField1)
KOVREL_ACCESSOR(platform::Label, Label11)
KOVREL_ACCESSOR(platform::Label, Label12)
KOVREL_ACCESSOR(platform::Label, Label13)
KOVREL_ACCESSOR(platform::Label, Label14)
KOVREL_ACCESSOR(platform::Label, Label15)
KOVREL_ACCESSOR(platform::Label, Label16)
KOVREL_ACCESSOR(checkboxand, incrementwithotherb)
KOVREL_ARRAY_ACCESSOR(textFieldand, gettingthereforfile)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton5)
KOVREL_ACCESSOR(platform::Label, processlabel)
KOVREL_ACCESSOR(platform::Label, Label17)
KOVREL_ACCESSOR(platform::TextField, extensionsf)
KOVREL_ACCESSOR(platform::Label, Label18)
KOVREL_ACCESSOR(platform::BevelButton, fileupb)
KOVREL_ACCESSOR(platform::BevelButton, filedownb)
KOVREL_ACCESSOR(qtp, qtp1)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton6)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton7)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton8)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton9)
KOVREL_ACCESSOR(platform::BevelButton, filedownb1)
KOVREL_ACCESSOR(timeline, timeline1)
KOVREL_ACCESSOR(platform::Timer, Timer1)
KOVREL_ACCESSOR(platform::TextField, filedurationf)
KOVREL_ACCESSOR(platform::Label, Label19)
KOVREL_ACCESSOR(platform::Label, Label20)
KOVREL_ACCESSOR(platform::TextField, filestartf)
KOVREL_ACCESSOR(canvasand, Canvas1)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton11)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton10)
KOVREL_ACCESSOR(platform::TextField, bpmfield)
KOVREL_ACCESSOR(platform::Label, Label21)
KOVREL_ACCESSOR(platform::TextField, bpmsecfield)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton12)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton13)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton14)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton15)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton16)
KOVREL_ACCESSOR(platform::Label, Label22)
KOVREL_ACCESSOR(platform::TextField, haivy1)
KOVREL_ACCESSOR(platform::Label, Label23)
KOVREL_ACCESSOR(platform::Label, Label24)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton17)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton18)
KOVREL_ACCESSOR(platform::BevelButton, BevelButton19)
KOVREL_ACCESSOR(platform::Label, filewhfps)
KOVREL_ACCESSOR(sliderand, bslider)
KOVREL_ACCESSOR(platform::Label, Label25)
KOVREL_ACCESSOR(platform::Label, Label26)
KOVREL_ACCESSOR(sliderand, cslider)
KOVREL_ACCESSOR(platform::BevelButton, logb)
KOVREL_ACCESSOR(platform::Label, Label27)
KOVREL_ACCESSOR(textFieldand, zoomf)
KOVREL_ACCESSOR(platform::Label, Label28)
KOVREL_ACCESSOR(textFieldand, zoomxfield)
KOVREL_ACCESSOR(textFieldand, zoomyfield)
KOVREL_ACCESSOR(platform::Label, Label29)
KOVREL_ACCESSOR(platform::BevelButton, logb1)

#undef KOVREL_ACCESSOR
#undef KOVREL_ARRAY_ACCESSOR

#define KOVREL_MENU_ACCESSOR(name) \
  const MenuItemSpec& Window1::name() const { return MenuBar1::Lookup(#name); }

KOVREL_MENU_ACCESSOR(EditMenu)
KOVREL_MENU_ACCESSOR(EditSelectAll)
KOVREL_MENU_ACCESSOR(UntitledMenu0)
KOVREL_MENU_ACCESSOR(EditClear)
KOVREL_MENU_ACCESSOR(EditPaste)
KOVREL_MENU_ACCESSOR(EditCopy)
KOVREL_MENU_ACCESSOR(EditCut)
KOVREL_MENU_ACCESSOR(UntitledMenu1)
KOVREL_MENU_ACCESSOR(EditUndo)
KOVREL_MENU_ACCESSOR(FileMenu)
KOVREL_MENU_ACCESSOR(FileQuit)

#undef KOVREL_MENU_ACCESSOR
