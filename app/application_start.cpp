#include "app/application_start.h"

#include <unistd.h>

#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace {

// What the platform was asked to open, for the one line.
std::string Tried() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') return std::string("QT_QPA_PLATFORM=") + platform;
  const char* display = std::getenv("DISPLAY");
  if (display != nullptr && *display != '\0') return std::string("DISPLAY=") + display;
  return "DISPLAY is not set";
}

// A Qt message held back while the application is made.
struct HeldMessage {
  QtMsgType type;
  std::string file, function, category;
  int line;
  QString text;
};

// Qt's own threads may report while the application is made.
std::mutex heldLock;
std::vector<HeldMessage>* held = nullptr;

// Qt's messages that say the platform found no display to open.
bool SaysNoDisplay(const std::vector<HeldMessage>& messages) {
  return std::any_of(messages.begin(), messages.end(), [](const HeldMessage& message) {
    return message.text.contains(QLatin1String("could not connect to display")) ||
           message.text.contains(QLatin1String("Failed to create wl_display"));
  });
}

// A message as Qt prints it, on lines of its own.
std::string Printed(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  std::string line = qFormatLogMessage(type, context, text).toStdString();
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line + "\n";
}

// What the start says when Qt cannot go on: the one line where no display could be opened, else
// Qt's own reason after the messages that led to it.
std::string FailedStart(const std::vector<HeldMessage>& before, const QMessageLogContext& context,
                        const QString& reason) {
  if (SaysNoDisplay(before))
    return "kovrel: no display could be opened (" + Tried() +
           "): run it in a graphical session, or with QT_QPA_PLATFORM=offscreen for scripts\n";
  std::string text;
  for (const HeldMessage& message : before) {
    const QMessageLogContext held(message.file.c_str(), message.line, message.function.c_str(),
                                  message.category.c_str());
    text += Printed(message.type, held, message.text);
  }
  return text + "kovrel: the program could not start: " + Printed(QtFatalMsg, context, reason);
}

// Qt aborts once a fatal message's handler returns: a fatal while the application is made is the
// platform failing to start, so this handler ends the process itself, saying why.
void HoldOrEnd(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    std::vector<HeldMessage> before;
    {
      const std::lock_guard<std::mutex> lock(heldLock);
      if (held != nullptr) before = *held;
    }
    const std::string said = FailedStart(before, context, text);
    std::fputs(said.c_str(), stderr);
    std::fflush(stderr);
    _exit(1);
  }
  auto copy = [](const char* text) { return std::string(text != nullptr ? text : ""); };
  {
    const std::lock_guard<std::mutex> lock(heldLock);
    if (held != nullptr) {
      held->push_back({type, copy(context.file), copy(context.function), copy(context.category), context.line, text});
      return;
    }
  }
  // A thread's message just after the start, once the usual handler is back.
  qt_message_output(type, context, text);
}

// Holds Qt's messages for its lifetime; a run that goes on prints them afterwards as Qt would have.
class MessagesHeld {
public:
  MessagesHeld() {
    const std::lock_guard<std::mutex> lock(heldLock);
    held = &messages_;
    previous_ = qInstallMessageHandler(HoldOrEnd);
  }
  ~MessagesHeld() {
    qInstallMessageHandler(previous_);
    {
      const std::lock_guard<std::mutex> lock(heldLock);
      held = nullptr;
    }
    for (const HeldMessage& message : messages_) {
      const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                       message.category.c_str());
      qt_message_output(message.type, context, message.text);
    }
  }
  MessagesHeld(const MessagesHeld&) = delete;
  MessagesHeld& operator=(const MessagesHeld&) = delete;

private:
  QtMessageHandler previous_ = nullptr;
  std::vector<HeldMessage> messages_;
};

}  // namespace

std::unique_ptr<AppEventLoop> StartApplication(int& argc, char** argv) {
  MessagesHeld messages;
  return std::make_unique<AppEventLoop>(argc, argv);
}
