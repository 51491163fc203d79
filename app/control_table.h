#pragma once
// The main window's controls as data: one row per control, in creation order. The window makes
// each control from its row and applies every stored value before it connects any event.
#include <cstdint>
#include <span>

enum class ControlClass {
  BevelButton,
  PushButton,
  CheckBox,
  checkboxand,
  TextField,
  passf,
  textFieldand,
  gettingthereforfile,
  Label,
  passflabel,
  GroupBox,
  Rectangle,
  PopupMenu,
  sliderand,
  qtp,
  timeline,
  canvasand,
  Timer1,
};

const char* ClassName(ControlClass cls);

struct ControlRow {
  const char* name;
  ControlClass cls;
  int index = -1;  // place in its control array, -1 outside one
  int left = 0, top = 0, width = 0, height = 0;
  const char* text = "";  // caption, text, or the pop-up's rows separated by "\r"
  int tab = 0;
  const char* area = "";
  bool visible = true;
  bool checked = false;
  int listIndex = -1;
  double textSize = 0;  // 0: the system's size
  bool bold = false;
  uint32_t textColor = 0x000000;
  bool readOnly = false;
  // Ignores the user while a render runs: it would change the clip list or start a render.
  bool refusedWhileRendering = false;
};

// The 97 rows.
std::span<const ControlRow> ControlTable();

// The window's stored size.
constexpr int kWindowWidth = 837;
constexpr int kWindowHeight = 671;
