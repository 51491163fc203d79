#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <map>
#include <string>

#include "app/menubar1.h"
#include "app/menubar1_qt.h"
#include "platform/controls.h"
#include "platform/events.h"

namespace {

// What an Edit item does to the focused text widget; nothing when no text has the focus.
template <class Edit>
bool ApplyEdit(QWidget* focus, const std::string& item) {
  auto* edit = qobject_cast<Edit*>(focus);
  if (edit == nullptr) return false;
  if (item == "EditUndo") edit->undo();
  if (item == "EditCut") edit->cut();
  if (item == "EditCopy") edit->copy();
  if (item == "EditPaste") edit->paste();
  if (item == "EditSelectAll") edit->selectAll();
  if (item == "EditClear") {
    if constexpr (std::is_same_v<Edit, QLineEdit>)
      edit->del();
    else
      edit->textCursor().removeSelectedText();
  }
  return true;
}

void EditFocused(const std::string& item) {
  QWidget* focus = QApplication::focusWidget();
  ApplyEdit<QLineEdit>(focus, item) || ApplyEdit<QPlainTextEdit>(focus, item) ||
      ApplyEdit<QTextEdit>(focus, item);
}

}  // namespace

namespace MenuBar1 {

void Build(QMenuBar& bar) {
  std::map<std::string, QMenu*> menus;
  for (const MenuItemSpec& item : Items()) {
    if (*item.menu == '\0') {
      QMenu* menu = bar.addMenu(QString::fromUtf8(item.text));
      menu->setObjectName(item.name);
      menus[item.name] = menu;
      continue;
    }
    QMenu* menu = menus.at(item.menu);
    if (std::string(item.text) == "-") {
      menu->addSeparator()->setObjectName(item.name);
      continue;
    }
    QAction* action = menu->addAction(QString::fromUtf8(item.text));
    action->setObjectName(item.name);
    if (item.shortcut != nullptr) action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
    const std::string name = item.name;
    if (std::string(item.cls) == "QuitMenuItem") {
      action->setMenuRole(QAction::QuitRole);
      action->setShortcutContext(Qt::ApplicationShortcut);
      QObject::connect(action, &QAction::triggered, &bar, [] { platform::RequestQuit(); });
    } else {
      QObject::connect(action, &QAction::triggered, &bar,
                       [name] { platform::RunEventHandler([&] { EditFocused(name); }); });
    }
  }
}

}  // namespace MenuBar1
