// Text fields, labels, buttons, check boxes, pop-up menus, sliders, group boxes and rectangles
// over Qt's own widgets. Captions that do not fit their stored size are elided, never resized.
// Only text fields take the keyboard focus, so that Tab moves between fields and a click on a
// button leaves the keys to the window.
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

#include "platform/ui/controls.h"
#include "platform/ui/controls_qt.h"
#include "platform/ui/events.h"

namespace platform {

namespace {

// The cast assumes the widget has the type the control's constructor made; each accessor below
// names the class its control was built with.
template <class W>
W& As(RectControl& control) {
  return static_cast<W&>(*WidgetOf(control));
}
template <class W>
const W& As(const RectControl& control) {
  return static_cast<const W&>(*WidgetOf(control));
}

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Elided(const QWidget& widget, const std::string& text, int available) {
  // A negative available width is treated as 0.
  return widget.fontMetrics().elidedText(Q(text), Qt::ElideRight, std::max(available, 0));
}

// No label is wide enough to show more than this many bytes of text; Qt lays out whatever it
// is given, so a 4 MB clip name would cost seconds and hundreds of megabytes to draw.
constexpr std::size_t kLongestShownText = 4096;

// The start of `text` a label can show, cut between UTF-8 sequences and ending in an ellipsis.
std::string ShownPart(const std::string& text) {
  if (text.size() <= kLongestShownText) return text;
  std::size_t end = kLongestShownText;
  while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end) + "\xE2\x80\xA6";  // an ellipsis
}

// The width the style really draws a caption in, inside the control's frame and margins.
int CaptionWidth(const QToolButton& button) {
  // Asks the style for the tool button's content rectangle as drawn with text only, then takes the
  // frame width off both sides.
  QStyleOptionToolButton option;
  option.initFrom(&button);
  option.subControls = QStyle::SC_ToolButton;
  option.toolButtonStyle = Qt::ToolButtonTextOnly;
  const QStyle& style = *button.style();
  const int frame = style.pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
  return style.subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, &button).width() -
         2 * frame;
}

int CaptionWidth(const QAbstractButton& button, QStyle::SubElement contents) {
  QStyleOptionButton option;
  option.initFrom(&button);
  return button.style()->subElementRect(contents, &option, &button).width();
}

// A label whose text is cut with an ellipsis where it does not fit.
class ElidedLabel : public QLabel {
public:
  using QLabel::QLabel;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    // Elides on every paint against the current contents width, so a resized label re-elides
    // without a new setText.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
  }
};

class RectangleWidget : public QWidget {
public:
  QColor fill = Qt::white;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), fill);
    painter.setPen(Qt::black);
    // The -1 keeps the outline's right and bottom edges inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

class DropGroupBox : public QGroupBox {
public:
  std::function<void(std::vector<FolderItemPtr>, int)> dropped;

protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    // Any drag carrying URLs is accepted on entry; whether they are local files is looked at only
    // on drop.
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    std::vector<FolderItemPtr> files = DroppedFiles(*event->mimeData());
    // A drop with no URLs, or with no handler set, is left unaccepted.
    if (files.empty() || !dropped) return;
    event->acceptProposedAction();
    dropped(std::move(files), int(event->dropAction()));
  }
};

template <class W>
std::unique_ptr<ControlImpl> Make(W* widget) {
  return std::make_unique<ControlImpl>(widget);
}

// Raises a control's event for a change the user made.
template <class F>
void FromUser(F&& raise) {
  // Runs inside RunEventHandler, so an exception from the handler ends there rather than in Qt,
  // and under ContextualClickScope(false) for the handler's whole run.
  RunEventHandler([&] {
    ContextualClickScope plain(false);
    raise();
  });
}

}  // namespace

std::vector<FolderItemPtr> DroppedFiles(const QMimeData& data) {
  std::vector<FolderItemPtr> files;
  for (const QUrl& url : data.urls())
    files.push_back(url.isLocalFile() ? FolderItem::FromPath(url.toLocalFile().toStdString()) : nullptr);
  return files;
}

// ---- TextField

TextField::TextField() : RectControl(Make(new QLineEdit)) {
  auto& edit = As<QLineEdit>(*this);
  // textChanged reaches here only for the user's edits: SetText blocks it and raises the event
  // itself.
  QObject::connect(&edit, &QLineEdit::textChanged, &edit,
                   [this](const QString&) { FromUser([this] { Event_TextChange(); }); });
}

std::string TextField::Text() const { return As<QLineEdit>(*this).text().toStdString(); }

void TextField::SetText(const std::string& text) {
  auto& edit = As<QLineEdit>(*this);
  const QString value = Q(text);
  // Comparing first means that setting the same text raises no event.
  if (edit.text() == value) return;
  {
    QSignalBlocker quiet(&edit);
    edit.setText(value);
  }
  // Raised directly, outside RunEventHandler, so an exception from the handler reaches the caller
  // of SetText.
  Event_TextChange();
}

bool TextField::ReadOnly() const { return As<QLineEdit>(*this).isReadOnly(); }
void TextField::SetReadOnly(bool readOnly) { As<QLineEdit>(*this).setReadOnly(readOnly); }
void TextField::SelectAll() { As<QLineEdit>(*this).selectAll(); }

void TextField::Event_TextChange() {
  if (TextChange) TextChange();
}
bool TextField::Event_KeyDown(const std::string& key) { return KeyDown ? KeyDown(key) : false; }
void TextField::Event_LostFocus() {
  if (LostFocus) LostFocus();
}
void TextField::Event_GotFocus() {
  if (GotFocus) GotFocus();
}

// ---- TextArea

TextArea::TextArea() : RectControl(Make(new QPlainTextEdit)) {
  auto& edit = As<QPlainTextEdit>(*this);
  QObject::connect(&edit, &QPlainTextEdit::textChanged, &edit,
                   [this] { FromUser([this] { Event_TextChange(); }); });
}

std::string TextArea::Text() const { return As<QPlainTextEdit>(*this).toPlainText().toStdString(); }

void TextArea::SetText(const std::string& text) {
  auto& edit = As<QPlainTextEdit>(*this);
  const QString value = Q(text);
  // Same order as TextField::SetText: compare, set with signals blocked, then raise the event once
  // directly.
  if (edit.toPlainText() == value) return;
  {
    QSignalBlocker quiet(&edit);
    edit.setPlainText(value);
  }
  Event_TextChange();
}

bool TextArea::ReadOnly() const { return As<QPlainTextEdit>(*this).isReadOnly(); }
void TextArea::SetReadOnly(bool readOnly) { As<QPlainTextEdit>(*this).setReadOnly(readOnly); }
void TextArea::Event_TextChange() {
  if (TextChange) TextChange();
}

// ---- Label

Label::Label() : RectControl(Make(new ElidedLabel)) {}

void Label::SetText(const std::string& text) {
  // The full text is kept here; the widget gets at most kLongestShownText bytes of it, and
  // ElidedLabel cuts the rest to the width.
  text_ = text;
  UpdateDisplayedText();
}

void Label::UpdateDisplayedText() {
  auto& label = As<QLabel>(*this);
  label.setText(Q(ShownPart(text_)));
}

// ---- CheckBox

CheckBox::CheckBox() : RectControl(Make(new QCheckBox)) {
  auto& box = As<QCheckBox>(*this);
  box.setFocusPolicy(Qt::NoFocus);
  // toggled here means a user click, since SetValue blocks signals while it sets the box.
  QObject::connect(&box, &QCheckBox::toggled, &box, [this](bool) { FromUser([this] { Event_Action(); }); });
}

void CheckBox::SetCaption(const std::string& caption) {
  caption_ = caption;
  UpdateDisplayedText();
}

void CheckBox::UpdateDisplayedText() {
  auto& box = As<QCheckBox>(*this);
  box.setText(Elided(box, caption_, CaptionWidth(box, QStyle::SE_CheckBoxContents)));
  // The tooltip carries the full caption only when elision shortened it.
  box.setToolTip(box.text() == Q(caption_) ? QString() : Q(caption_));
}

bool CheckBox::Value() const { return As<QCheckBox>(*this).isChecked(); }

void CheckBox::SetValue(bool value) {
  auto& box = As<QCheckBox>(*this);
  if (box.isChecked() == value) return;
  {
    QSignalBlocker quiet(&box);
    box.setChecked(value);
  }
  Event_Action();
}

void CheckBox::Event_Action() {
  if (Action) Action();
}

void CheckBox::ContextualAction() {
  // A contextual click is dropped while a render runs on a refused box; otherwise it flips the
  // value, and SetValue raises Action.
  if (RefusedWhileRendering() && RenderRunning()) return;
  SetValue(!Value());
}

// ---- Buttons

Button::Button(std::unique_ptr<ControlImpl> impl) : RectControl(std::move(impl)) {
  auto& button = As<QAbstractButton>(*this);
  // User clicks go through Push, so they obey the same enabled and render checks as
  // ContextualAction.
  QObject::connect(&button, &QAbstractButton::clicked, &button, [this] { FromUser([this] { Push(); }); });
}

void Button::SetCaption(const std::string& caption) {
  caption_ = caption;
  UpdateDisplayedText();
}

void Button::UpdateDisplayedText() {
  auto& button = As<QAbstractButton>(*this);
  const auto* bevel = qobject_cast<const QToolButton*>(&button);
  // Bevel buttons are QToolButtons and measure their caption area through the tool-button
  // overload.
  const int available = bevel != nullptr ? CaptionWidth(*bevel)
                                         : CaptionWidth(button, QStyle::SE_PushButtonContents);
  button.setText(Elided(button, caption_, available));
  button.setToolTip(button.text() == Q(caption_) ? QString() : Q(caption_));
}

void Button::Push() {
  if (!Enabled()) return;
  if (RefusedWhileRendering() && RenderRunning()) return;
  Event_Action();
}

void Button::Event_Action() {
  if (Action) Action();
}

void Button::ContextualAction() { Push(); }

PushButton::PushButton() : Button(Make(new QPushButton)) {
  As<QPushButton>(*this).setFocusPolicy(Qt::NoFocus);
  // With autoDefault off the button does not act as a dialog's default button.
  As<QPushButton>(*this).setAutoDefault(false);
}

BevelButton::BevelButton() : Button(Make(new QToolButton)) {
  auto& button = As<QToolButton>(*this);
  button.setToolButtonStyle(Qt::ToolButtonTextOnly);
  button.setFocusPolicy(Qt::NoFocus);
}

// ---- GroupBox

GroupBox::GroupBox() : RectControl(Make(new DropGroupBox)) {
  // The DragItem is built inside RunEventHandler, starts on the first dropped entry and lives only
  // for the handler's call.
  As<DropGroupBox>(*this).dropped = [this](std::vector<FolderItemPtr> files, int action) {
    RunEventHandler([&] {
      DragItem item(std::move(files));
      Event_DropObject(item, action);
    });
  };
}

std::string GroupBox::Caption() const { return As<QGroupBox>(*this).title().toStdString(); }
void GroupBox::SetCaption(const std::string& caption) { As<QGroupBox>(*this).setTitle(Q(caption)); }
// The type name is ignored: enabling drops admits whatever DropGroupBox accepts.
void GroupBox::AcceptFileDrop(const std::string&) { As<QGroupBox>(*this).setAcceptDrops(true); }
bool GroupBox::AcceptsFileDrop() const { return As<QGroupBox>(*this).acceptDrops(); }

void GroupBox::Event_DropObject(DragItem& item, int action) {
  if (DropObject) DropObject(item, action);
}

// ---- Rectangle

Rectangle::Rectangle() : RectControl(Make(new RectangleWidget)) {}

void Rectangle::SetFillColor(Color color) {
  fillColor_ = color;
  auto& widget = As<RectangleWidget>(*this);
  // The colour is set both in the stored field and on the widget, then repainted; the widget
  // starts white, matching fillColor_'s default.
  widget.fill = QColor(color.red, color.green, color.blue);
  widget.update();
}

// ---- PopupMenu

PopupMenu::PopupMenu() : RectControl(Make(new QComboBox)) {
  auto& combo = As<QComboBox>(*this);
  combo.setFocusPolicy(Qt::NoFocus);
  QObject::connect(&combo, &QComboBox::currentIndexChanged, &combo,
                   [this](int) { FromUser([this] { Event_Change(); }); });
}

void PopupMenu::AddRow(const std::string& item) {
  auto& combo = As<QComboBox>(*this);
  QSignalBlocker quiet(&combo);
  // QComboBox selects the first row added to an empty list; restoring the previous index with
  // signals blocked keeps an empty menu at -1 and raises no Change.
  const int selected = combo.currentIndex();
  combo.addItem(Q(item));
  combo.setCurrentIndex(selected);  // adding a row selects nothing
}

void PopupMenu::DeleteAllRows() {
  auto& combo = As<QComboBox>(*this);
  const bool hadSelection = combo.currentIndex() >= 0;
  {
    QSignalBlocker quiet(&combo);
    combo.clear();
  }
  // After clear the index is -1, so Change is raised only when a row was selected before.
  if (hadSelection) Event_Change();
}

int PopupMenu::ListCount() const { return As<QComboBox>(*this).count(); }

std::string PopupMenu::List(int row) const {
  const auto& combo = As<QComboBox>(*this);
  return row >= 0 && row < combo.count() ? combo.itemText(row).toStdString() : std::string();
}

int PopupMenu::ListIndex() const { return As<QComboBox>(*this).currentIndex(); }

void PopupMenu::SetListIndex(int index) {
  auto& combo = As<QComboBox>(*this);
  // Any out-of-range index means no selection: with 3 rows, 5 becomes -1, and if nothing was
  // selected already no Change is raised.
  if (index < -1 || index >= combo.count()) index = -1;
  if (combo.currentIndex() == index) return;
  {
    QSignalBlocker quiet(&combo);
    combo.setCurrentIndex(index);
  }
  Event_Change();
}

// currentText is empty when the index is -1.
std::string PopupMenu::Text() const { return As<QComboBox>(*this).currentText().toStdString(); }

void PopupMenu::Event_Change() {
  if (Change) Change();
}

// ---- Slider

Slider::Slider() : RectControl(Make(new QSlider(Qt::Horizontal))) {
  auto& slider = As<QSlider>(*this);
  slider.setFocusPolicy(Qt::NoFocus);
  slider.setRange(0, 100);
  // valueChanged reaches here for the user's drags and steps; with tracking off Qt emits it for a
  // drag only on release.
  QObject::connect(&slider, &QSlider::valueChanged, &slider,
                   [this](int) { FromUser([this] { Event_ValueChanged(); }); });
}

int Slider::Value() const { return As<QSlider>(*this).value(); }

void Slider::SetValue(int value) {
  auto& slider = As<QSlider>(*this);
  // The upper bound is kept at least the minimum so std::clamp's bounds stay in order; with the
  // range 0 to 100, 150 becomes 100 and -5 becomes 0.
  value = std::clamp(value, slider.minimum(), std::max(slider.minimum(), slider.maximum()));
  if (slider.value() == value) return;
  {
    QSignalBlocker quiet(&slider);
    slider.setValue(value);
  }
  Event_ValueChanged();
}

int Slider::Minimum() const { return As<QSlider>(*this).minimum(); }
int Slider::Maximum() const { return As<QSlider>(*this).maximum(); }

// Narrowing the range can move the value; that is a change like any other.
void Slider::SetMinimum(int minimum) {
  auto& slider = As<QSlider>(*this);
  const int before = slider.value();
  {
    QSignalBlocker quiet(&slider);
    slider.setMinimum(minimum);
  }
  // QSlider pulls the value into the new range; with value 5, SetMinimum(10) makes it 10 and
  // raises ValueChanged once.
  if (slider.value() != before) Event_ValueChanged();
}

void Slider::SetMaximum(int maximum) {
  auto& slider = As<QSlider>(*this);
  const int before = slider.value();
  {
    QSignalBlocker quiet(&slider);
    slider.setMaximum(maximum);
  }
  // Likewise, value 80 with SetMaximum(50) becomes 50 and raises ValueChanged once.
  if (slider.value() != before) Event_ValueChanged();
}

int Slider::LineStep() const { return As<QSlider>(*this).singleStep(); }
void Slider::SetLineStep(int step) { As<QSlider>(*this).setSingleStep(step); }
int Slider::PageStep() const { return As<QSlider>(*this).pageStep(); }
void Slider::SetPageStep(int step) { As<QSlider>(*this).setPageStep(step); }
bool Slider::LiveScroll() const { return As<QSlider>(*this).hasTracking(); }
// Tracking is Qt's name for live scrolling.
void Slider::SetLiveScroll(bool live) { As<QSlider>(*this).setTracking(live); }

void Slider::Event_ValueChanged() {
  if (ValueChanged) ValueChanged();
}

}  // namespace platform
