#pragma once
// Event services: the background task, the cancel key, the contextual click, the keyboard.

namespace platform {

// Lets Qt process pending events (a no-op without a QApplication). While a render runs, input
// that would change the clip list or start another render is refused by the controls that
// check RenderRunning().
void RuntimeBackgroundTask();

// True while Ctrl (or Meta) and the period key are held, as seen by the key events delivered
// to the application. The tracker installs itself on first use. Also true once the program was
// asked to quit while a render runs: the render then ends as a cancel ends it.
bool UserCancelled();
// UserCancelled as the keys are at this moment: pending input is delivered first, so that a
// release made since the last events were processed is seen.
bool UserCancelledNow();
void InstallKeyTracker();

// Quit, or closing the main window: ends the event loop once the handler that runs returns.
// A render running then stops at its next frame, as a cancel stops it.
void RequestQuit();

// The system's alert sound (silent where the platform has none, as headless).
void Beep();

// Shift held now (Keyboard.AsyncShiftKey / ShiftKey).
bool ShiftKeyDown();

// True while the handler of a contextual click (right-click or Ctrl+click) runs.
bool IsContextualClick();
class ContextualClickScope {
public:
  explicit ContextualClickScope(bool contextual);
  ~ContextualClickScope();
  ContextualClickScope(const ContextualClickScope&) = delete;
  ContextualClickScope& operator=(const ContextualClickScope&) = delete;

private:
  bool previous_;
};

// Set by the renderer for the length of a render.
bool RenderRunning();
class RenderRunningScope {
public:
  RenderRunningScope();
  ~RenderRunningScope();
  RenderRunningScope(const RenderRunningScope&) = delete;
  RenderRunningScope& operator=(const RenderRunningScope&) = delete;

private:
  bool previous_;
};

// Test hook: pretend the cancel keys are held (or released).
void SetCancelKeysHeldForTesting(bool held);

}  // namespace platform
