#pragma once
// Event services: the background task, the cancel key, the contextual click, the keyboard.

namespace platform {

// Lets Qt process pending events (a no-op without a QApplication). While a render runs, input
// that would change the clip list or start another render is refused by the controls that
// check RenderRunning().
void RuntimeBackgroundTask();

// True while Ctrl (or Meta) and the period key are held, as seen by the key events delivered
// to the application. The tracker installs itself on first use.
bool UserCancelled();
void InstallKeyTracker();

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
