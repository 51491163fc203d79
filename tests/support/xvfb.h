#pragma once
// A private X server for tests that run the real program.
#include <QProcess>
#include <chrono>
#include <string>
#include <vector>

class QPoint;
class QWidget;

#include "tests/support/support.h"

namespace testsupport {

// True when every one of `programs` is on the PATH.
bool ProgramsInstalled(const std::vector<std::string>& programs);

// Xvfb on a display it picks itself, so that tests running side by side never collide.
class XvfbServer {
public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;
  bool Ready() const { return !name_.empty(); }
  const std::string& Name() const { return name_; }  // ":N"

private:
  QProcess server_;
  std::string output_;
  std::string name_;
};

// openbox managing the windows of a server, for tests whose fault shows only under a window
// manager (focus handed around as on a desktop). Ready once openbox has announced itself.
class WindowManager {
public:
  explicit WindowManager(const XvfbServer& server);
  ~WindowManager();
  WindowManager(const WindowManager&) = delete;
  WindowManager& operator=(const WindowManager&) = delete;
  bool Ready() const { return ready_; }

private:
  QProcess manager_;
  bool ready_ = false;
};

// A test that needs this process's own widgets on a real X server (real pointer and key events
// through the X server) runs again in a copy of its test program, on the given server with Qt's
// xcb platform; the copy runs that one test only. True inside such a copy.
bool InsideXvfbCopy();
// Runs the current test in such a copy: its exit status (0 when the test passed) and its output.
CommandResult RunCurrentTestUnderXvfb(const XvfbServer& server);

// Starts `binary` as a user's session would, on `server` with Qt's xcb platform; true once it runs.
bool StartOnServer(QProcess& program, const XvfbServer& server, const QString& binary);

// Waits up to `limit` for a program asked to quit to end; when it is still running, kills it and
// answers false.
bool EndsWithin(QProcess& program, std::chrono::milliseconds limit);

// xdotool with `args`, on `server` when given, else on this process's DISPLAY.
CommandResult Xdotool(std::vector<std::string> args, const XvfbServer* server = nullptr);
// Moves the real pointer to a point of one of this process's widgets and clicks there `clicks`
// times; 0 on success.
int ClickAt(const QWidget& widget, QPoint at, int clicks = 1);

}  // namespace testsupport
