/*
 * Shows the built-in help text in an editable text area that follows the window's size, under a
 * row of three buttons that change the whole text's font family and pixel size. ShowHelpWindow
 * keeps one window in a guarded pointer. It builds a window when the pointer is empty and
 * otherwise brings the existing one forward. Closing the window clears the pointer before the
 * window deletes itself. The font and size rules are free functions of plain numbers; the button
 * slots read the text area's font, pass one value through them and set the result back.
 */
#include "app/help_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <algorithm>
#include <cstdlib>

#include "platform/core/numbers.h"
#include "platform/ui/controls.h"

namespace {

// Becomes null by itself once the window is deleted, and closeEvent clears it earlier.
QPointer<helpwindow> openHelpWindow;

constexpr int kTextLeft = 7;
// Below the button row, which runs from 7 to 29 pixels down.
constexpr int kTextTop = 38;
// The text area keeps these margins to the right and bottom edges as the window is resized.
constexpr int kTextRightMargin = 538 - 7 - 524;
// Both margins follow from the starting layout: 20 pixels below the text area, and 7 to its right,
// the same as its left inset.
constexpr int kTextBottomMargin = 515 - 38 - 457;
constexpr double kDefaultTextSize = 12;

// Seconds from 1904-01-01 to 1970-01-01.
constexpr double kSecondsFrom1904To1970 = 2082844800.0;

}  // namespace

// Gives local wall-clock seconds: the UTC offset is added to the Unix time before the origin is
// shifted, so at the Unix epoch in a zone two hours ahead of UTC the result is 2082844800 + 7200.
double DateTotalSeconds() {
  const QDateTime now = QDateTime::currentDateTime();
  return static_cast<double>(now.toMSecsSinceEpoch()) / 1000.0 + now.offsetFromUtc() +
         kSecondsFrom1904To1970;
}

int HelpFontNumber(double totalSeconds, int fontCount) {
  // A zero or negative count gets -1, which PickFontAt takes as nothing to pick; it also keeps the
  // modulo below from dividing by zero.
  if (fontCount <= 0) return -1;
  // For example, 100 seconds gives n = 40, and among 30 fonts the pick is 40 % 30 = 10.
  int32_t n = platform::DoubleToInt(totalSeconds * 0.4);
  // Taking the absolute value keeps the remainder from going negative, since % takes the sign of
  // n.
  n = platform::DoubleToInt(std::abs(static_cast<double>(n)));
  return n % fontCount;
}

int SmallerTextSize(double size) {
  const int32_t s = platform::DoubleToInt(size);
  int32_t n = platform::DoubleToInt(s * 0.9);
  // When the 10% step converts back to the same whole size, as it can for small sizes, the step is
  // forced to one pixel; a size of 20 simply gives 18.
  if (n == s) n = s - 1;
  // A size of 2 therefore stays 2, whichever way 1.8 converts.
  if (n < 2) n = 2;
  return n;
}

int LargerTextSize(double size) {
  const int32_t s = platform::DoubleToInt(size);
  int32_t n = platform::DoubleToInt(s * 1.1);
  // The same one-pixel floor applies on the way up; a size of 10 gives 11.
  if (n == s) n = s + 1;
  // For example, 230 gives 236 instead of 253, and "+" at the cap leaves the size as it is.
  return std::min(n, kLargestHelpTextSize);
}

// Built as a top-level window with no parent; only the listed title-bar buttons appear, so there
// is no maximize button.
helpwindow::helpwindow()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint) {
  // Because closing deletes the window, a later ShowHelpWindow builds a fresh one with the default
  // font and size.
  setAttribute(Qt::WA_DeleteOnClose);
  Layout();
  CreateControls();
}

void helpwindow::Layout() {
  setObjectName("helpwindow");
  setWindowTitle("Kovrel");
  resize(538, 515);
  setMinimumSize(64, 64);
  setMaximumSize(32000, 32000);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centres the window on the primary screen's usable area, using the size set above; with no
    // primary screen the window keeps the system's placement.
    move(screen->availableGeometry().center() - rect().center());
  }
}

void helpwindow::CreateControls() {
  auto* text = new QTextEdit(this);
  text->setObjectName("TextArea1");
  // Starts from the system's general font at the default pixel size; FONT later changes only its
  // family, and "-" and "+" change only its size.
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(platform::TextPixelSize(kDefaultTextSize));
  text->setFont(font);
  // Starts at the same 524 by 457 that the margin constants are derived from; resizeEvent keeps
  // those margins from then on.
  text->setGeometry(kTextLeft, kTextTop, 524, 457);
  text->setFrameShape(QFrame::StyledPanel);
  text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // With the vertical bar always shown and lines wrapped at the widget's width, the text never
  // needs horizontal scrolling, whatever its size.
  text->setLineWrapMode(QTextEdit::WidgetWidth);
  // Pasted text takes the area's font, so "FONT", "-" and "+" always reach the whole text.
  text->setAcceptRichText(false);
  text->setReadOnly(false);
  QPalette colours = text->palette();
  // In an inactive window the selection is painted in the area's base and text colours, so it
  // stays invisible until the window is active again.
  colours.setColor(QPalette::Inactive, QPalette::Highlight,
                   colours.color(QPalette::Inactive, QPalette::Base));
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   colours.color(QPalette::Inactive, QPalette::Text));
  text->setPalette(colours);
  text->setPlainText(QString::fromUtf8(HelpText()));

  // The buttons sit in a row at left offsets 7, 73 and 141, each 60 wide, which leaves gaps of 6
  // and 8 pixels.
  connect(MakeButton("BevelButton1", "FONT", 7), &QPushButton::clicked, this,
          &helpwindow::BevelButton1_Action);
  connect(MakeButton("BevelButton2", "-", 73), &QPushButton::clicked, this,
          &helpwindow::BevelButton2_Action);
  connect(MakeButton("BevelButton3", "+", 141), &QPushButton::clicked, this,
          &helpwindow::BevelButton3_Action);
}

QPushButton* helpwindow::MakeButton(const char* name, const char* caption, int left) {
  auto* button = new QPushButton(QString::fromUtf8(caption), this);
  button->setObjectName(name);
  // Every button has the same top and height, inside the 38-pixel band above the text area.
  button->setGeometry(left, 7, 60, 22);
  // Clicking a button leaves the keyboard focus, the caret and the selection in the text area.
  button->setFocusPolicy(Qt::NoFocus);
  QFont font = button->font();
  font.setPixelSize(platform::kSystemTextSize);
  button->setFont(font);
  return button;
}

// Children are found by object name on each call, so the names set in CreateControls and
// MakeButton must stay in step with these lookups.
QTextEdit* helpwindow::TextArea1() const { return findChild<QTextEdit*>("TextArea1"); }
QPushButton* helpwindow::BevelButton1() const { return findChild<QPushButton*>("BevelButton1"); }
QPushButton* helpwindow::BevelButton2() const { return findChild<QPushButton*>("BevelButton2"); }
QPushButton* helpwindow::BevelButton3() const { return findChild<QPushButton*>("BevelButton3"); }

// Reads back the pixel size set in CreateControls or SetTextSize, so "-" and "+" step from the
// size actually shown.
double helpwindow::TextSize() const { return TextArea1()->font().pixelSize(); }

void helpwindow::SetTextSize(double size) {
  QFont font = TextArea1()->font();
  font.setPixelSize(platform::TextPixelSize(size));
  TextArea1()->setFont(font);
}

QString helpwindow::TextFont() const { return TextArea1()->font().family(); }

// PickFontAt takes the time as an argument, so a given time always picks the same family from the
// same font list.
void helpwindow::BevelButton1_Action() { PickFontAt(DateTotalSeconds()); }

void helpwindow::PickFontAt(double totalSeconds) {
  const QStringList fonts = QFontDatabase::families();
  const int number = HelpFontNumber(totalSeconds, static_cast<int>(fonts.size()));
  // With no font installed there is nothing to pick.
  if (number < 0) return;
  // Only the family changes; the size and the other font settings are kept.
  QFont font = TextArea1()->font();
  font.setFamily(fonts.at(number));
  TextArea1()->setFont(font);
}

void helpwindow::BevelButton2_Action() { SetTextSize(SmallerTextSize(TextSize())); }

void helpwindow::BevelButton3_Action() { SetTextSize(LargerTextSize(TextSize())); }

void helpwindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps the left and top insets fixed and the right and bottom margins constant; at the 64 by 64
  // minimum the text area is 50 wide and 6 high.
  TextArea1()->setGeometry(kTextLeft, kTextTop, width() - kTextLeft - kTextRightMargin,
                           height() - kTextTop - kTextBottomMargin);
}

void helpwindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Clears the shared pointer at close, before the deferred deletion, so a ShowHelpWindow call in
  // between builds a new window instead of showing one about to be deleted; only the window the
  // pointer holds clears it.
  if (event->isAccepted() && openHelpWindow == this) openHelpWindow = nullptr;
}

void ShowHelpWindow() {
  // The pointer is empty before the first call and again after a close.
  if (!openHelpWindow) {
    openHelpWindow = new helpwindow;
    helpwindow* made = openHelpWindow;
    // A window still open when the program quits goes with it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, made, [made] { delete made; });
  }
  // Showing, raising and activating in this order puts an existing, hidden or covered window in
  // front with the keyboard focus.
  openHelpWindow->show();
  openHelpWindow->raise();
  openHelpWindow->activateWindow();
}

// Null when no window has been made or the last one was closed.
helpwindow* HelpWindowIfOpen() { return openHelpWindow; }
