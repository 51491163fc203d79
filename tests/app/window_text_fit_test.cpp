// Every caption and label of the main window, and the texts of the done and help windows, drawn
// whole: each stored text measured in the font its widget really uses against the area the style
// really draws that widget's text in (inside frames, indicators and margins).
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextEdit>
#include <QToolButton>
#include <set>

#include "app/control_table.h"
#include "app/done_window.h"
#include "app/help_window.h"
#include "platform/ui/controls.h"
#include "tests/app/window_fixture.h"

namespace {

// The rectangle a widget's text is drawn in, found from its style; empty for a widget that draws
// no text of its own.
QRect ToolButtonTextArea(const QToolButton& button) {
  QStyleOptionToolButton option;
  option.initFrom(&button);
  option.subControls = QStyle::SC_ToolButton;
  option.toolButtonStyle = button.toolButtonStyle();
  option.text = button.text();
  const QStyle& style = *button.style();
  const int frame = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
  const QRect bevel = style.subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, &button);
  return bevel.adjusted(frame, frame, -frame, -frame);
}

QRect ButtonTextArea(const QAbstractButton& button, QStyle::SubElement contents) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  return button.style()->subElementRect(contents, &option, &button);
}

QRect LineEditTextArea(const QLineEdit& edit) {
  QStyleOptionFrame option;
  option.initFrom(&edit);
  option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
  const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
  const QMargins margins = edit.textMargins();
  // QLineEdit keeps two pixels on each side and one above and below inside its contents.
  return contents.marginsRemoved(margins).adjusted(2, 1, -2, -1);
}

QRect ComboTextArea(const QComboBox& combo) {
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.editable = combo.isEditable();
  option.frame = combo.hasFrame();
  return combo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo);
}

QRect GroupTitleArea(const QGroupBox& group) {
  QStyleOptionGroupBox option;
  option.initFrom(&group);
  option.text = group.title();
  option.textAlignment = group.alignment();
  option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  const QRect title = group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
  // The title's rectangle is made to the text's width; what limits it is the box.
  return title.intersected(group.rect());
}

QRect TextArea(const QWidget& widget) {
  if (auto* button = qobject_cast<const QToolButton*>(&widget)) return ToolButtonTextArea(*button);
  if (auto* button = qobject_cast<const QPushButton*>(&widget))
    return ButtonTextArea(*button, QStyle::SE_PushButtonContents);
  if (auto* box = qobject_cast<const QCheckBox*>(&widget))
    return ButtonTextArea(*box, QStyle::SE_CheckBoxContents);
  if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->contentsRect();
  if (auto* edit = qobject_cast<const QLineEdit*>(&widget)) return LineEditTextArea(*edit);
  if (auto* combo = qobject_cast<const QComboBox*>(&widget)) return ComboTextArea(*combo);
  if (auto* group = qobject_cast<const QGroupBox*>(&widget)) return GroupTitleArea(*group);
  return {};
}

// Fails with the text, its size and the room it had when the text does not fit in the area.
void ExpectFits(const QString& text, const QFont& font, const QRect& area) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(text);
  EXPECT_LE(width, area.width()) << "\"" << text.toStdString() << "\" at " << QFontInfo(font).pixelSize()
                                 << " px in " << QFontInfo(font).family().toStdString();
  EXPECT_LE(metrics.height(), area.height()) << "\"" << text.toStdString() << "\"";
}

}  // namespace

TEST_F(WindowTest, EveryCaptionFitsTheAreaItsControlDrawsItIn) {
  const auto rows = ControlTable();
  const auto& controls = window->Controls();
  ASSERT_EQ(controls.size(), rows.size());
  std::set<std::string> withoutText;
  int measured = 0;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlRow& row = rows[i];
    SCOPED_TRACE(std::string(row.name) + "(" + std::to_string(row.index) + ")");
    auto* rect = dynamic_cast<platform::RectControl*>(controls[i].get());
    const QWidget* widget = rect != nullptr ? platform::WidgetOf(*rect) : nullptr;
    const QRect area = widget != nullptr ? TextArea(*widget) : QRect();
    if (area.isNull()) {
      withoutText.insert(row.name);
      continue;
    }
    ++measured;
    EXPECT_TRUE(widget->rect().contains(area)) << "the text area leaves the control";
    // A pop-up's rows are each shown alone in its field.
    for (const QString& text : QString::fromUtf8(row.text).split('\r'))
      ExpectFits(text, widget->font(), area);
    // Nothing was cut short on the way to the widget either.
    if (auto* button = qobject_cast<const QAbstractButton*>(widget)) {
      EXPECT_EQ(button->text().toStdString(), row.text);
    }
  }
  EXPECT_EQ(measured, 90);
  EXPECT_EQ(withoutText, (std::set<std::string>{"mycolor101didsee", "qtp1", "timeline1", "Timer1", "Canvas1",
                                                "bslider", "cslider"}));
}

class OtherWindowsTextTest : public ::testing::Test {
protected:
  void TearDown() override {
    if (auto* done = DoneWindowIfOpen()) done->close();
    if (auto* help = HelpWindowIfOpen()) help->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
};

TEST_F(OtherWindowsTextTest, DoneAndHelpTextsAreDrawnWholeAtTheirSizesInPixels) {
  ShowDoneWindow();
  ShowHelpWindow();
  ASSERT_NE(DoneWindowIfOpen(), nullptr);
  ASSERT_NE(HelpWindowIfOpen(), nullptr);
  QLabel* done = DoneWindowIfOpen()->Label1();
  EXPECT_EQ(QFontInfo(done->font()).pixelSize(), 33);
  ExpectFits(done->text(), done->font(), done->contentsRect());

  helpwindow* help = HelpWindowIfOpen();
  EXPECT_EQ(QFontInfo(help->TextArea1()->font()).pixelSize(), 12);
  for (QPushButton* button : {help->BevelButton1(), help->BevelButton2(), help->BevelButton3()}) {
    SCOPED_TRACE(button->text().toStdString());
    EXPECT_EQ(QFontInfo(button->font()).pixelSize(), 11);  // the system's size
    ExpectFits(button->text(), button->font(), TextArea(*button));
  }
  // "-" and "+" step in pixels too.
  help->BevelButton3()->click();
  EXPECT_EQ(QFontInfo(help->TextArea1()->font()).pixelSize(), 13);
  help->SetTextSize(kLargestHelpTextSize);
  EXPECT_EQ(QFontInfo(help->TextArea1()->font()).pixelSize(), kLargestHelpTextSize);
}
