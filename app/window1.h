#pragma once
// The main window: its working state, one accessor per control, and every handler and method.
// The methods are defined in the folder of the subsystem they belong to: the shell's in app/,
// the renderer's in engine/, the editor's in editor/, the settings log's in settingslog/. The
// header holds no Qt: the Qt window lives behind Internals() (app/window1_qt.h).
//
// The program's one main window is reached through Window1::Instance(); tests build windows of
// their own with the constructor.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/menubar1.h"
#include "app/quiet_controls.h"
#include "app/window1_arrays.h"
#include "editor/brightnesscontrastcont.h"
#include "editor/canvasand.h"
#include "editor/qtp.h"
#include "editor/timeline.h"
#include "engine/folderitemand.h"
#include "platform/ui/controls.h"
#include "platform/core/folderitem.h"

class Window1 {
public:
  // Told the name of every handler the event wiring runs, with its control, just before the
  // handler runs. For tests and diagnostics; empty in the program.
  using HandlerTrace = std::function<void(const std::string& handler, const platform::Control& sender)>;

  // Builds the window: stored properties, controls from the control table, connections, the
  // controls' Open events, then Event_Open. The window is not shown; Show() does that.
  explicit Window1(HandlerTrace trace = nullptr);
  ~Window1();
  Window1(const Window1&) = delete;
  Window1& operator=(const Window1&) = delete;

  // The open main window; when none is open a new one is built and shown.
  static Window1& Instance();
  // The open main window, or none.
  static Window1* IfOpen();
  // Takes the main window down (at the end of the run, and between tests).
  static void ReleaseInstance();

  // ---- The window
  int Width() const;
  int Height() const;
  void SetHeight(int height);  // the window keeps a fixed size: this is its new fixed height
  std::string Title() const;
  void Show();
  bool IsOpen() const;  // false once the user has closed it
  // From now on files dropped on the window raise Event_DropObject.
  void AcceptFileDrop(const std::string& fileTypeName);
  bool AcceptsFileDrop() const;

  // ---- State
  int32_t curfile = 0;
  std::vector<folderitemandPtr> fft;
  int32_t maxduration_notsolidcolor_indexnumber = 0;
  std::vector<platform::MoviePtr> movs;
  std::vector<double> taps;
  bool samefadeduration = false;
  int32_t fadeframessame = 0;
  double lasttap = 0;
  int32_t clearfocusticks = 0;
  std::vector<int32_t> filewidthsforscalingtest;
  bool filewidthsforscalingtestcheckedoff = false;
  std::shared_ptr<brightnesscontrastcont> lastbrightnesscontrast;

  // ---- Controls, in control-table order
  platform::BevelButton& BevelButton1();
  platform::BevelButton& BevelButton2();
  platform::BevelButton& BevelButton3();
  platform::BevelButton& BevelButton4();
  platform::CheckBox& CheckBox1();
  platform::CheckBox& CheckBox2();
  platform::TextField& fpsfield();
  platform::Label& Label1();
  platform::TextField& gettingthere();
  platform::Label& Label2();
  platform::CheckBox& greedCheckbox1();
  platform::GroupBox& GroupBox1();
  platform::TextField& haivy();
  platform::Label& Label3();
  platform::TextField& HField();
  platform::Label& Label4();
  platform::CheckBox& isaybackwards();
  platform::Rectangle& mycolor101didsee();
  platform::Label& Label5();
  platform::PushButton& PushButton1();
  platform::PopupMenu& surething();
  platform::TextField& passf(int index);
  platform::Label& passflabel(int index);
  platform::CheckBox& palindromeb();
  platform::TextField& wwfield();
  platform::Label& Label8();
  platform::PopupMenu& popdownmandatory();
  platform::Label& fileeditprinttoscreen();
  platform::TextField& vitrin();
  platform::Label& Label9();
  platform::TextField& ruutukentta();
  platform::TextField& TextField1();
  platform::Label& Label11();
  platform::Label& Label12();
  platform::Label& Label13();
  platform::Label& Label14();
  platform::Label& Label15();
  platform::Label& Label16();
  checkboxand& incrementwithotherb();
  textFieldand& gettingthereforfile(int index);
  platform::BevelButton& BevelButton5();
  platform::Label& processlabel();
  platform::Label& Label17();
  platform::TextField& extensionsf();
  platform::Label& Label18();
  platform::BevelButton& fileupb();
  platform::BevelButton& filedownb();
  qtp& qtp1();
  platform::BevelButton& BevelButton6();
  platform::BevelButton& BevelButton7();
  platform::BevelButton& BevelButton8();
  platform::BevelButton& BevelButton9();
  platform::BevelButton& filedownb1();
  timeline& timeline1();
  platform::Timer& Timer1();
  platform::TextField& filedurationf();
  platform::Label& Label19();
  platform::Label& Label20();
  platform::TextField& filestartf();
  canvasand& Canvas1();
  platform::BevelButton& BevelButton11();
  platform::BevelButton& BevelButton10();
  platform::TextField& bpmfield();
  platform::Label& Label21();
  platform::TextField& bpmsecfield();
  platform::BevelButton& BevelButton12();
  platform::BevelButton& BevelButton13();
  platform::BevelButton& BevelButton14();
  platform::BevelButton& BevelButton15();
  platform::BevelButton& BevelButton16();
  platform::Label& Label22();
  platform::TextField& haivy1();
  platform::Label& Label23();
  platform::Label& Label24();
  platform::BevelButton& BevelButton17();
  platform::BevelButton& BevelButton18();
  platform::BevelButton& BevelButton19();
  platform::Label& filewhfps();
  sliderand& bslider();
  platform::Label& Label25();
  platform::Label& Label26();
  sliderand& cslider();
  platform::BevelButton& logb();
  platform::Label& Label27();
  textFieldand& zoomf();
  platform::Label& Label28();
  textFieldand& zoomxfield();
  textFieldand& zoomyfield();
  platform::Label& Label29();
  platform::BevelButton& logb1();

  // The control of that name (and array index); throws platform::NilObjectException when none.
  platform::Control& ControlByName(const std::string& name, int index = -1);
  // Every control, in control-table order.
  const std::vector<std::unique_ptr<platform::Control>>& Controls() const;

  // ---- Handlers, in connection order
  void BevelButton1_Action(platform::BevelButton& sender);
  void BevelButton2_Action(platform::BevelButton& sender);
  void BevelButton3_Action(platform::BevelButton& sender);
  void BevelButton4_Action(platform::BevelButton& sender);
  void CheckBox1_Action(platform::CheckBox& sender);
  void CheckBox2_Action(platform::CheckBox& sender);
  bool fpsfield_KeyDown(platform::TextField& sender, const std::string& key);
  void gettingthere_MouseEnter(platform::TextField& sender);
  void gettingthere_MouseExit(platform::TextField& sender);
  void greedCheckbox1_Action(platform::CheckBox& sender);
  void GroupBox1_Open(platform::GroupBox& sender);
  void GroupBox1_DropObject(platform::GroupBox& sender, platform::DragItem& obj, int action);
  bool mycolor101didsee_MouseDown(platform::Rectangle& sender, int x, int y);
  void mycolor101didsee_MouseEnter(platform::Rectangle& sender);
  void PushButton1_Action(platform::PushButton& sender);
  void incrementwithotherb_Action(checkboxand& sender);
  void gettingthereforfile_TextChange(Window1Classes::gettingthereforfile& sender);
  void BevelButton5_Action(platform::BevelButton& sender);
  void fileupb_Action(platform::BevelButton& sender);
  void filedownb_Action(platform::BevelButton& sender);
  void BevelButton6_Action(platform::BevelButton& sender);
  void BevelButton7_Action(platform::BevelButton& sender);
  void BevelButton8_Action(platform::BevelButton& sender);
  void BevelButton9_Action(platform::BevelButton& sender);
  void filedownb1_Action(platform::BevelButton& sender);
  void timeline1_setTime(timeline& sender, double position);
  void Timer1_Action(Window1Classes::Timer1& sender);
  void filestartf_LostFocus(platform::TextField& sender);
  bool filestartf_KeyDown(platform::TextField& sender, const std::string& key);
  void BevelButton11_Action(platform::BevelButton& sender);
  void BevelButton10_Action(platform::BevelButton& sender);
  void bpmfield_TextChange(platform::TextField& sender);
  void BevelButton12_Action(platform::BevelButton& sender);
  void BevelButton13_Action(platform::BevelButton& sender);
  void BevelButton14_Action(platform::BevelButton& sender);
  void BevelButton15_Action(platform::BevelButton& sender);
  void BevelButton16_Action(platform::BevelButton& sender);
  void BevelButton17_Action(platform::BevelButton& sender);
  void BevelButton18_Action(platform::BevelButton& sender);
  void BevelButton19_Action(platform::BevelButton& sender);
  bool bslider_MouseDown(sliderand& sender, int x, int y);
  void bslider_ValueChanged(sliderand& sender);
  void bslider_ValueChangedAny(sliderand& sender);
  bool Label25_MouseDown(platform::Label& sender, int x, int y);
  bool Label26_MouseDown(platform::Label& sender, int x, int y);
  bool cslider_MouseDown(sliderand& sender, int x, int y);
  void cslider_ValueChanged(sliderand& sender);
  void cslider_ValueChangedAny(sliderand& sender);
  void logb_Action(platform::BevelButton& sender);
  void zoomf_LostFocus(textFieldand& sender);
  void zoomf_TextChange(textFieldand& sender);
  void zoomxfield_LostFocus(textFieldand& sender);
  void zoomxfield_TextChange(textFieldand& sender);
  void zoomyfield_LostFocus(textFieldand& sender);
  void zoomyfield_TextChange(textFieldand& sender);
  void logb1_Action(platform::BevelButton& sender);

  // ---- Menu items
  const MenuItemSpec& EditMenu() const;
  const MenuItemSpec& EditSelectAll() const;
  const MenuItemSpec& UntitledMenu0() const;
  const MenuItemSpec& EditClear() const;
  const MenuItemSpec& EditPaste() const;
  const MenuItemSpec& EditCopy() const;
  const MenuItemSpec& EditCut() const;
  const MenuItemSpec& UntitledMenu1() const;
  const MenuItemSpec& EditUndo() const;
  const MenuItemSpec& FileMenu() const;
  const MenuItemSpec& FileQuit() const;

  // ---- The window's own events
  void Event_Open();
  void Event_DropObject(platform::DragItem& obj, int action);
  bool Event_MouseDown(int x, int y);
  bool Event_KeyDown(const std::string& key);

  // ---- Working methods
  int32_t beforethisfunction();
  folderitemandPtr Fftcur();
  void fileeditnavi(int32_t d);
  void fileeditupdateinformationtofewplaces();
  void Thisfunction(int32_t mode);
  void todisplaytapbpm();
  void ThisfunctionOLD(int32_t mode);
  void DropMovForFps(platform::FolderItemPtr f);
  void ClearfileList();
  void Tapbpm();
  void brightnesscontrastzoomupdate();
  void Readlog();
  void Writelog();

  // ---- Wiring and the Qt side
  void TraceHandler(const char* handler, const platform::Control& sender) const;
  void SetHandlerTrace(HandlerTrace trace);
  struct Private;
  Private& Internals() { return *d_; }

private:
  template <class T>
  T& Find(const char* name, int index = -1);

  std::unique_ptr<Private> d_;
};
