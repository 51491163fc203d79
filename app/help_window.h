#pragma once
// The help window: the built-in help text in an editable, scrolling text area, with buttons that
// change its font ("FONT") and size ("-", "+").
#include <QWidget>

class QPushButton;
class QTextEdit;

class helpwindow : public QWidget {
  Q_OBJECT

public:
  helpwindow();

  QTextEdit* TextArea1() const;
  QPushButton* BevelButton1() const;
  QPushButton* BevelButton2() const;
  QPushButton* BevelButton3() const;

  // "FONT": picks an installed font by the clock, so clicks within one 2.5-second slot agree.
  void BevelButton1_Action();
  void PickFontAt(double totalSeconds);
  // "-" and "+".
  void BevelButton2_Action();
  void BevelButton3_Action();

  double TextSize() const;
  // In pixels, as every text size of the program.
  void SetTextSize(double size);
  QString TextFont() const;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void Layout();
  void CreateControls();
  QPushButton* MakeButton(const char* name, const char* caption, int left);
};

// The help window's one instance: made when none is open, then shown and brought to the front.
void ShowHelpWindow();
// The open help window, or nullptr.
helpwindow* HelpWindowIfOpen();

// The built-in help text, UTF-8.
const char* HelpText();

// Seconds since 1904-01-01 00:00 local time, the origin the font pick counts from.
double DateTotalSeconds();
// The number of the font "FONT" picks at that time among fontCount fonts; -1 when there is none.
int HelpFontNumber(double totalSeconds, int fontCount);
// The largest size "+" gives. Beyond it laying out the help text grows costly, and takes minutes
// at a few thousand; a character at this size already fills much of the text area.
constexpr int kLargestHelpTextSize = 236;
// The sizes "-" and "+" give for a size: at least one pixel apart, "-" never below 2, "+" never
// above the largest size.
int SmallerTextSize(double size);
int LargerTextSize(double size);
