// The earlier renderer variant, which no command reaches.
#include "app/window1.h"
#include "engine/earlier_renderer.h"
#include "platform/ui/events.h"

void Window1::ThisfunctionOLD(int32_t) {
  platform::RenderRunningScope running;
  ClipFilesHeldForRender files;
  EarlierRenderer render(*this);
  render.Run();
}
