// The earlier renderer variant, which no command reaches.
#include "app/window1.h"
#include "engine/earlier_renderer.h"
#include "platform/events.h"

void Window1::ThisfunctionOLD(int32_t) {
  platform::RenderRunningScope running;
  struct KeepEditorInList {
    Window1& window;
    // Clips may have been removed by the render: the editor's index stays inside the list.
    ~KeepEditorInList() {
      const auto last = int32_t(window.fft.size()) - 1;
      if (window.curfile > last) window.curfile = last < 0 ? 0 : last;
    }
  } keepEditorInList{*this};
  EarlierRenderer render(*this);
  render.Run();
}
