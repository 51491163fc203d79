// The canvas (a drawing surface kept as a picture) and the timer.
#include <QPainter>
#include <QTimer>

#include "platform/ui/controls.h"
#include "platform/ui/controls_qt.h"
#include "platform/media/picture_qt.h"

namespace platform {

namespace {

// Hands each repaint to the owning Canvas through `paint`; while `paint` is null it draws nothing,
// which the destructor relies on.
class CanvasWidget : public QWidget {
public:
  std::function<void(QPainter&)> paint;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (paint) paint(painter);
  }
};

void FillWhite(Picture& picture) {
  platform::Graphics& g = *picture.Graphics();
  g.SetForeColor(Color{255, 255, 255});
  g.FillRect(0, 0, picture.Width(), picture.Height());
}

}  // namespace

Canvas::Canvas() : RectControl(std::make_unique<ControlImpl>(new CanvasWidget)) {
  auto& widget = static_cast<CanvasWidget&>(*WidgetOf(*this));
  widget.setFocusPolicy(Qt::NoFocus);
  // Each repaint resizes the surface if needed, lets Event_Paint draw onto the kept surface, then
  // copies that surface to the widget, so Paint draws over earlier drawing rather than onto a
  // blank area.
  widget.paint = [this](QPainter& painter) {
    EnsureSurface();
    RunEventHandler([this] { Event_Paint(*surface_->Graphics()); });
    painter.drawImage(0, 0, ImageOf(*surface_));
  };
}

Canvas::~Canvas() {
  // The widget may still paint while it goes; it must not reach this object then.
  if (QWidget* widget = WidgetOf(*this)) static_cast<CanvasWidget*>(widget)->paint = nullptr;
}

void Canvas::EnsureSurface() {
  // Sizes below 1 become 1 so a picture can always be made. On a resize the old content is copied
  // to the top-left of a white picture, so growing pads with white and shrinking crops the right
  // and bottom.
  const int width = std::max(Width(), 1), height = std::max(Height(), 1);
  if (surface_ && surface_->Width() == width && surface_->Height() == height) return;
  auto fresh = std::make_shared<Picture>(width, height);
  FillWhite(*fresh);
  if (surface_) fresh->Graphics()->DrawPicture(*surface_, 0, 0);
  surface_ = std::move(fresh);
}

void Canvas::SetBackdrop(PicturePtr picture) {
  backdrop_ = std::move(picture);
  EnsureSurface();
  // The backdrop is drawn over the current surface without clearing it first; setting no backdrop
  // paints the whole surface white.
  if (backdrop_)
    surface_->Graphics()->DrawPicture(*backdrop_, 0, 0);
  else
    FillWhite(*surface_);
  WidgetOf(*this)->update();
}

platform::Graphics& Canvas::Graphics() {
  EnsureSurface();
  WidgetOf(*this)->update();
  return *surface_->Graphics();
}

PicturePtr Canvas::Surface() {
  EnsureSurface();
  return surface_->Copy();
}

void Canvas::Event_Paint(platform::Graphics& g) {
  if (Paint) Paint(g);
}
void Canvas::Event_MouseDrag(int x, int y) {
  if (MouseDrag) MouseDrag(x, y);
}
void Canvas::Event_MouseUp(int x, int y) {
  if (MouseUp) MouseUp(x, y);
}

struct TimerImpl {
  QTimer timer;
};

Timer::Timer() : impl_(std::make_unique<TimerImpl>()) {
  // Mode goes to off before the handler runs, so a handler that sets kModeSingle again arms a new
  // shot.
  QObject::connect(&impl_->timer, &QTimer::timeout, &impl_->timer, [this] {
    if (mode_ == kModeSingle) mode_ = kModeOff;  // a single shot turns itself off
    RunEventHandler([this] { Event_Action(); });
  });
  Apply();
}

Timer::~Timer() = default;

void Timer::SetMode(int mode) {
  mode_ = mode;
  Apply();
}

void Timer::SetPeriod(int milliseconds) {
  // A negative period is stored as 0.
  period_ = std::max(milliseconds, 0);
  Apply();
}

void Timer::Reset() { Apply(); }

// Stopping first makes every call restart the period from now; any other mode leaves the timer
// stopped, so Reset then does nothing.
void Timer::Apply() {
  impl_->timer.stop();
  if (mode_ != kModeSingle && mode_ != kModeMultiple) return;
  impl_->timer.setSingleShot(mode_ == kModeSingle);
  impl_->timer.start(period_);
}

void Timer::Event_Action() {
  if (Action) Action();
}

}  // namespace platform
