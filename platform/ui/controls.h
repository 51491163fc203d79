#pragma once
// The framework's controls, kept free of Qt so that engine/ and settingslog/ can read and write
// them. Each control owns a Qt widget inside (see controls_qt.h); its events are std::function
// members that the window connects, and each event passes through a protected virtual
// Event_<Name> first, so that a subclass can handle the event itself as the framework allows.
//
// Setting Text, Value or ListIndex raises the change event before the setter returns, as the
// framework does, and only when the value really changes. Events that start in Qt (a click, a
// key, a timer tick) enter the program through RunEventHandler; events raised inside a setter
// do not, so an exception thrown by their handler passes back up through the setter to the
// code that called it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/folderitem.h"
#include "platform/media/picture.h"

namespace platform {

// Text sizes are pixels, as on the 72-dpi screens the stored sizes were made for: a size n is
// drawn n pixels high whatever the screen's dpi. The system's size (0) is 11: at 12, a caption
// of the main window no longer fits its control in DejaVu Sans, Debian's wide default font.
constexpr int kSystemTextSize = 11;
int TextPixelSize(double size);

// Runs code that the event loop started. An exception that escapes it is handed to the
// unhandled-exception handler (none installed: it is dropped) and ends there.
void RunEventHandler(const std::function<void()>& handler);
using UnhandledExceptionHandler = std::function<void()>;
// Installs the handler, returning the previous one.
UnhandledExceptionHandler SetUnhandledExceptionHandler(UnhandledExceptionHandler handler);

// The files of one drop: positioned on the first entry, NextItem moves on.
class DragItem {
public:
  explicit DragItem(std::vector<FolderItemPtr> items);
  FolderItemPtr FolderItem() const;  // none for an entry that is no file, or past the end
  bool NextItem();                   // false after the last entry

private:
  std::vector<FolderItemPtr> items_;
  std::size_t position_ = 0;
};

struct ControlImpl;  // platform-internal

class Control {
public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  // The member's place in its control array; -1 for a control outside an array.
  int Index() const { return index_; }
  void SetIndex(int index) { index_ = index; }

protected:
  Control() = default;

private:
  std::string name_;
  int index_ = -1;
};

// A control with a place on its window. Its widget is made with the control and placed on a
// window by the window's layout.
class RectControl : public Control {
public:
  ~RectControl() override;

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);
  void SetBounds(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const;
  void SetEnabled(bool enabled);
  // Repaints the control now, so that a change shows while a long handler runs.
  void Refresh(bool eraseBackground = true);
  // Keyboard focus.
  void SetFocus();
  bool HasFocus() const;

  // Text style for controls that show text; 0 is the system's size (see TextPixelSize).
  double TextSize() const { return textSize_; }
  void SetTextSize(double size);
  bool Bold() const { return bold_; }
  void SetBold(bool bold);
  Color TextColor() const { return textColor_; }
  void SetTextColor(Color color);

  // The stored tab index; the window orders keyboard focus by it.
  int TabIndex() const { return tabIndex_; }
  void SetTabIndex(int tabIndex) { tabIndex_ = tabIndex; }

  // While a render runs, the user's clicks on this control are ignored (a control that would
  // change the clip list or start another render).
  bool RefusedWhileRendering() const { return refusedWhileRendering_; }
  void SetRefusedWhileRendering(bool refused) { refusedWhileRendering_ = refused; }

  // Events. MouseDown answers true when it has handled the click itself. A right-click or a
  // Ctrl+click reaches it with IsContextualClick() true.
  std::function<bool(int x, int y)> MouseDown;
  std::function<void()> MouseEnter;
  std::function<void()> MouseExit;
  std::function<void()> Open;

  // Raised by the window once its controls exist.
  void RaiseOpen();

  ControlImpl& Impl() { return *impl_; }
  const ControlImpl& Impl() const { return *impl_; }

  virtual bool Event_MouseDown(int x, int y);
  virtual void Event_MouseEnter();
  virtual void Event_MouseExit();
  virtual void Event_Open();
  // A contextual click on a control whose click is an action (buttons, check boxes).
  virtual void ContextualAction() {}
  // The caption changed or the control was resized: a control that elides redoes it.
  virtual void UpdateDisplayedText() {}

protected:
  explicit RectControl(std::unique_ptr<ControlImpl> impl);

private:
  std::unique_ptr<ControlImpl> impl_;
  bool visible_ = true;
  double textSize_ = 0;
  bool bold_ = false;
  Color textColor_{};
  int tabIndex_ = 0;
  bool refusedWhileRendering_ = false;
};

class TextField : public RectControl {
public:
  TextField();
  std::string Text() const;
  void SetText(const std::string& text);  // raises TextChange when the text changes
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);
  void SelectAll();

  std::function<void()> TextChange;
  // The key as text ("\r" Return, "\x03" Enter, "\t" Tab, "\b" Backspace, arrows 28 to 31);
  // answers true to keep the key from the field.
  std::function<bool(const std::string& key)> KeyDown;
  std::function<void()> LostFocus;
  std::function<void()> GotFocus;

  virtual void Event_TextChange();
  virtual bool Event_KeyDown(const std::string& key);
  virtual void Event_LostFocus();
  virtual void Event_GotFocus();
};

class TextArea : public RectControl {
public:
  TextArea();
  std::string Text() const;
  void SetText(const std::string& text);  // raises TextChange when the text changes
  bool ReadOnly() const;
  void SetReadOnly(bool readOnly);

  std::function<void()> TextChange;
  virtual void Event_TextChange();
};

class Label : public RectControl {
public:
  Label();
  std::string Text() const { return text_; }
  void SetText(const std::string& text);
  void UpdateDisplayedText() override;

private:
  std::string text_;
};

class CheckBox : public RectControl {
public:
  CheckBox();
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  bool Value() const;
  void SetValue(bool value);  // raises Action when the value changes

  std::function<void()> Action;
  virtual void Event_Action();
  void ContextualAction() override;
  void UpdateDisplayedText() override;

private:
  std::string caption_;
};

// A push button and a bevel button differ in look and focus only.
class Button : public RectControl {
public:
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // A click: raises Action unless the control is disabled or refused during a render.
  void Push();

  std::function<void()> Action;
  virtual void Event_Action();
  void ContextualAction() override;
  void UpdateDisplayedText() override;

protected:
  explicit Button(std::unique_ptr<ControlImpl> impl);

private:
  std::string caption_;
};

class PushButton : public Button {
public:
  PushButton();
};

class BevelButton : public Button {
public:
  BevelButton();
};

class GroupBox : public RectControl {
public:
  GroupBox();
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // From now on files dropped on the box raise DropObject. The type name admits any file.
  void AcceptFileDrop(const std::string& fileTypeName);
  bool AcceptsFileDrop() const;

  std::function<void(DragItem& item, int action)> DropObject;
  virtual void Event_DropObject(DragItem& item, int action);
};

class Rectangle : public RectControl {
public:
  Rectangle();
  Color FillColor() const { return fillColor_; }
  void SetFillColor(Color color);

private:
  Color fillColor_{255, 255, 255};
};

class PopupMenu : public RectControl {
public:
  PopupMenu();
  void AddRow(const std::string& item);
  void DeleteAllRows();
  int ListCount() const;
  std::string List(int row) const;  // "" outside the list
  int ListIndex() const;            // -1: no row selected
  void SetListIndex(int index);     // raises Change when the selection changes
  std::string Text() const;         // the selected row's text, "" when none

  std::function<void()> Change;
  virtual void Event_Change();
};

class Slider : public RectControl {
public:
  Slider();
  int Value() const;
  void SetValue(int value);  // clamped to the range; raises ValueChanged when it changes
  int Minimum() const;
  int Maximum() const;
  void SetMinimum(int minimum);
  void SetMaximum(int maximum);
  int LineStep() const;
  void SetLineStep(int step);
  int PageStep() const;
  void SetPageStep(int step);
  // False: a drag raises ValueChanged once, when the mouse is released.
  bool LiveScroll() const;
  void SetLiveScroll(bool live);

  std::function<void()> ValueChanged;
  virtual void Event_ValueChanged();
};

// A drawing surface. What is drawn through Graphics() stays until drawn over; the backdrop is
// drawn onto the surface when it is set. Paint is raised whenever the canvas is shown again.
class Canvas : public RectControl {
public:
  Canvas();
  ~Canvas() override;
  PicturePtr Backdrop() const { return backdrop_; }
  void SetBackdrop(PicturePtr picture);
  // The canvas's own drawing surface, at the canvas's size; drawing through it shows on screen
  // at the next repaint, which the call schedules.
  platform::Graphics& Graphics();
  // What the canvas shows now (for tests and for copying).
  PicturePtr Surface();

  std::function<void(platform::Graphics& g)> Paint;
  // MouseDrag and MouseUp follow a MouseDown that answered true, as in the framework.
  std::function<void(int x, int y)> MouseDrag;
  std::function<void(int x, int y)> MouseUp;

  virtual void Event_Paint(platform::Graphics& g);
  virtual void Event_MouseDrag(int x, int y);
  virtual void Event_MouseUp(int x, int y);

private:
  void EnsureSurface();
  PicturePtr backdrop_;
  PicturePtr surface_;
};

struct MoviePlayerState;

// A movie player without a controller: it shows the frame at Position, scaled to its size, and
// plays in real time from a timer at the movie's frame rate. Frames are decoded through the
// movie reader, only when the sample shown changes.
//
// Contract:
// - Position is in seconds, clamped to 0..Duration; Duration is 0 without a movie.
// - Play starts from Position and raises the Play event; it does nothing without a movie or
//   while playing. Playing stops by itself at the end (Position = Duration).
// - Stop raises the Stop event when the player was playing, and only then.
// - SetMovie stops playback (raising Stop when it was playing) and goes to position 0.
class MoviePlayer : public RectControl {
public:
  MoviePlayer();
  ~MoviePlayer() override;
  MoviePtr Movie() const { return movie_; }
  void SetMovie(MoviePtr movie);

  double Position() const;
  void SetPosition(double seconds);
  double Duration() const;
  bool IsPlaying() const;
  void Play();
  void Stop();

  // The picture shown now (at the movie's base size); none without a movie or a frame.
  PicturePtr FrameShown();
  // Distinct frames brought on screen since the player was made (for measuring playback).
  uint64_t FramesShown() const;

  // The framework's Play and Stop events (the methods of those names start and stop it).
  std::function<void()> PlayEvent;
  std::function<void()> StopEvent;
  virtual void Event_Play();
  virtual void Event_Stop();

private:
  void Tick();
  void ShowFrameAtPosition();

  MoviePtr movie_;
  std::unique_ptr<MoviePlayerState> state_;
};

struct TimerImpl;

class Timer : public Control {
public:
  enum Modes { kModeOff = 0, kModeSingle = 1, kModeMultiple = 2 };
  Timer();
  ~Timer() override;
  int Mode() const { return mode_; }
  void SetMode(int mode);  // off stops it; single and multiple (re)start it
  int Period() const { return period_; }
  void SetPeriod(int milliseconds);
  void Reset();  // restarts the period

  std::function<void()> Action;
  virtual void Event_Action();

private:
  void Apply();
  std::unique_ptr<TimerImpl> impl_;
  int mode_ = kModeMultiple;
  int period_ = 1000;
};

}  // namespace platform
