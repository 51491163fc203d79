#pragma once
// The Qt side of the main window, for app/ and editor/ code that needs the widgets.
#include <QMainWindow>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/window1.h"

// The window's content area: the controls' parent, the target of drops and of clicks on the
// window's background.
class Window1Content : public QWidget {
public:
  explicit Window1Content(Window1& owner);
  void Detach() { owner_ = nullptr; }
  // Files dragged onto the control's widget are dropped on the window instead: a text field
  // would take a drag that also offers text as text to paste.
  void TakeFileDropsOf(QWidget& widget);
  // The window's drop of the event's files, whichever widget it reached.
  void DropFiles(QDropEvent& event);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

private:
  Window1* owner_;
  QObject* fileDrops_;  // the filter on the controls' widgets; a child of this widget
};

class Window1Widget : public QMainWindow {
public:
  explicit Window1Widget(Window1& owner);
  Window1Content& Content() const { return *content_; }
  void Detach();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  Window1* owner_;
  Window1Content* content_;  // owned by the window
};

struct Window1::Private {
  HandlerTrace trace;
  std::vector<std::unique_ptr<platform::Control>> controls;
  std::map<std::pair<std::string, int>, platform::Control*> byName;
  std::unique_ptr<Window1Widget> window;
  bool closed = false;

  QMainWindow& Widget() { return *window; }
  QWidget& Content() { return window->Content(); }
};
