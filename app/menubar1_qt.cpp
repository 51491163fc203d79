/*
 * Turns MenuBar1's item table into Qt menus and actions. Quit is wired to a quit request, and each
 * Edit item to the text widget focused in the bar's window. Describe reduces that widget to a few
 * flags, and CanAct decides from them whether an item can act. Both the enabling done each time
 * the Edit menu opens and the action itself go through that same check. ApplyEdit then tries the
 * line, plain-text and rich-text editor types in turn until one matches the widget.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <map>
#include <string>

#include "app/menubar1.h"
#include "app/menubar1_qt.h"
#include "platform/ui/controls.h"
#include "platform/ui/events.h"

namespace {

// What the focused text widget offers the Edit items.
struct FocusedText {
  bool present = false;
  bool editable = false;
  bool selection = false;
  bool undo = false;
  // The defaults describe no text widget, so every Edit item is disabled.
  bool empty = true;
};

FocusedText Describe(const QLineEdit& edit) {
  return {true, !edit.isReadOnly(), edit.hasSelectedText(), edit.isUndoAvailable(), edit.text().isEmpty()};
}

template <class Edit>
FocusedText DescribeDocument(const Edit& edit) {
  return {true, !edit.isReadOnly(), edit.textCursor().hasSelection(), edit.document()->isUndoAvailable(),
          edit.document()->isEmpty()};
}

// qobject_cast gives null for a null focus or for any other widget type, so such a widget falls
// through to the defaults.
FocusedText Describe(QWidget* focus) {
  if (auto* line = qobject_cast<QLineEdit*>(focus)) return Describe(*line);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) return DescribeDocument(*plain);
  if (auto* rich = qobject_cast<QTextEdit*>(focus)) return DescribeDocument(*rich);
  return {};
}

bool ClipboardHoldsText() {
  const QClipboard* clipboard = QApplication::clipboard();
  return clipboard != nullptr && !clipboard->text().isEmpty();
}

// An Edit item is enabled only when it would change or copy something.
bool CanAct(const std::string& item, const FocusedText& text) {
  if (!text.present) return false;
  if (item == "EditUndo") return text.editable && text.undo;
  if (item == "EditCut" || item == "EditClear") return text.editable && text.selection;
  // Copy needs only a selection, so it stays enabled in read-only text.
  if (item == "EditCopy") return text.selection;
  if (item == "EditPaste") return text.editable && ClipboardHoldsText();
  // Select All needs only some text, editable or not.
  if (item == "EditSelectAll") return !text.empty;
  return false;
}

template <class Edit>
bool ApplyEdit(QWidget* focus, const std::string& item) {
  auto* edit = qobject_cast<Edit*>(focus);
  // Returns true for any widget of this type, even when no branch runs, so the chain in
  // EditFocused stops at the first type that matches.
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

// The field the user left to open the menu: the window's own focus widget. The application's
// focus is the open menu's, or none while a window manager hands the keyboard around.
QWidget* FieldOf(const QMenuBar& bar) { return bar.window()->focusWidget(); }

// The item acts on the focused text widget, and only where it can: Delete without a selection
// would otherwise take the character right of the cursor.
void EditFocused(QWidget* focus, const std::string& item) {
  // Checked again here because the enabled states are refreshed only when the Edit menu opens,
  // while a shortcut can fire with the menu closed.
  if (!CanAct(item, Describe(focus))) return;
  ApplyEdit<QLineEdit>(focus, item) || ApplyEdit<QPlainTextEdit>(focus, item) ||
      ApplyEdit<QTextEdit>(focus, item);
}

void RefreshEditItems(QMenu& menu, QWidget* focus) {
  const FocusedText text = Describe(focus);
  for (QAction* action : menu.actions())
    if (!action->isSeparator()) action->setEnabled(CanAct(action->objectName().toStdString(), text));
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
    // Each menu must come before its items in the table: at throws std::out_of_range for a menu
    // name not yet seen.
    QMenu* menu = menus.at(item.menu);
    if (std::string(item.text) == "-") {
      menu->addSeparator()->setObjectName(item.name);
      continue;
    }
    QAction* action = menu->addAction(QString::fromUtf8(item.text));
    action->setObjectName(item.name);
    // A null shortcut leaves the toolkit's default in place; an empty string sets an empty key
    // sequence, which removes any shortcut.
    if (item.shortcut != nullptr) action->setShortcut(QKeySequence(QString::fromUtf8(item.shortcut)));
    const std::string name = item.name;
    if (std::string(item.cls) == "QuitMenuItem") {
      // QuitRole lets the toolkit move the item to the platform's application menu. The
      // application-wide context keeps Ctrl+Q working from any window of the program, the help
      // window included.
      action->setMenuRole(QAction::QuitRole);
      action->setShortcutContext(Qt::ApplicationShortcut);
      QObject::connect(action, &QAction::triggered, &bar, [] { platform::RequestQuit(); });
    } else {
      // The name is copied into the lambda, while the bar is captured by reference. The bar is
      // also the connection's context, so the handler cannot outlive it.
      QObject::connect(action, &QAction::triggered, &bar,
                       [name, &bar] { platform::RunEventHandler([&] { EditFocused(FieldOf(bar), name); }); });
    }
  }
  // at throws if the table has no EditMenu.
  QMenu* edit = menus.at("EditMenu");
  // Runs just before the menu appears, so the states follow the focus and the clipboard of that
  // moment.
  QObject::connect(edit, &QMenu::aboutToShow, edit, [edit, &bar] { RefreshEditItems(*edit, FieldOf(bar)); });
}

}  // namespace MenuBar1
