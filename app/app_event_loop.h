#pragma once
// The Qt application of the program. Handlers are entered through platform::RunEventHandler,
// which applies the error policy itself; notify() catches whatever still escapes a Qt event, so
// that no exception ends the process.
#include <QApplication>

class AppEventLoop : public QApplication {
public:
  AppEventLoop(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
