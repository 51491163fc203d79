// The render's closing, the last thing a render does once its step loop has ended: the output
// movie is closed whatever ended the render; a failed write is reported with what was kept,
// otherwise the finish text and the done window follow.
#include "app/done_window_show.h"
#include "app/window1.h"
#include "engine/render_math.h"
#include "engine/render_session.h"
#include "platform/ui/dialogs.h"
#include "platform/core/errors.h"
#include "platform/ui/events.h"
#include "platform/core/numbers.h"

void RenderSession::CloseOutput() {
  outputMovie_->SetSaveOnClose(true);
  if (!hiddenMode_) {
    track_->CloseTrack();
    outputMovie_->SetSaveOnClose(true);
    outputClosed_ = outputMovie_->Close();
    return;
  }
  auto temporary = secondOutputName_ ? platform::Deref(secondOutputName_->Parent()).Child("temptemp") : nullptr;
  if (temporary) {
    if (temporary->Exists()) temporary->Delete();
    if (outputMovie_->Flatten(*temporary, false, false, true)) temporary->SetName(secondOutputName_->Name());
  }
  outputMovie_->SetSaveOnClose(true);
  outputClosed_ = outputMovie_->Close();
}

bool RenderSession::ReportWriteFailure() {
  const auto failure = outputMovie_->WriteFailure();
  if (outputClosed_ && !failure.failed) return false;
  const std::string reason = failure.reason.empty() ? "unknown error" : failure.reason;
  platform::MsgBox(render::WriteFailureMessage(failure.samplesLost || writeFailed_, reason,
                                               outputMovie_->Path().string(), outputMovie_->FramesOnDisk()));
  return true;
}

// The cancel keys are asked about twice, each time as they are then, and each answer decides
// only its own part: keys released between the two questions still open the done window.
void RenderSession::Finish() {
  if (ReportWriteFailure()) return;
  if (!platform::UserCancelledNow())
    ShowStatus("Finished " + platform::Format(framesWritten_ / FieldFrameRate(), "#.#") + " seconds");
  if (!platform::UserCancelledNow()) ShowDoneWindow();
}
