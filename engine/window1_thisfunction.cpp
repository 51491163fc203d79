// Start Processing: the render of the clip list into the output movie.
#include "app/window1.h"
#include "engine/render_session.h"
#include "platform/ui/events.h"

void Window1::Thisfunction(int32_t) {
  platform::RenderRunningScope running;
  ClipFilesHeldForRender files;
  RenderSession render(*this);
  render.Run();
}
