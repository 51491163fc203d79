#include "platform/media/decode_runner.h"

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/media/ffmpeg_util.h"

namespace platform {
namespace {

// A reading thread's runner, shared with its thread: one left behind lives on with that thread.
struct Runner {
  std::mutex mutex;
  std::condition_variable wake, done;
  std::function<bool(AVFrame*)> decode;  // the one asked for, until taken
  bool finished = false, found = false, stop = false, leftBehind = false;
  std::exception_ptr error;
  ff::Frame frame = ff::MakeFrame();  // the runner's: a reader that stopped waiting may be gone
  std::thread thread;
};

void Serve(std::shared_ptr<Runner> runner) {
  std::unique_lock lock(runner->mutex);
  for (;;) {
    runner->wake.wait(lock, [&runner] { return runner->decode || runner->stop; });
    if (!runner->decode) return;
    auto decode = std::exchange(runner->decode, nullptr);
    lock.unlock();
    av_frame_unref(runner->frame.get());
    bool found = false;
    std::exception_ptr error;
    try {
      found = decode(runner->frame.get());
    } catch (...) {
      error = std::current_exception();
    }
    decode = nullptr;  // what it holds goes before a reader may need it again
    lock.lock();
    if (runner->leftBehind) {
      NoteDecodeThreadBack();
      return;
    }
    runner->found = found;
    runner->error = error;
    runner->finished = true;
    runner->done.notify_one();
  }
}

// The calling thread's runner, made when it first decodes and stopped when the thread ends.
class ThreadRunner {
public:
  ~ThreadRunner() {
    if (!runner_) return;
    {
      std::lock_guard lock(runner_->mutex);
      runner_->stop = true;
    }
    runner_->wake.notify_one();
    runner_->thread.join();
  }

  // None when no thread can be made: the caller decodes itself.
  std::shared_ptr<Runner> Get() {
    if (runner_) return runner_;
    auto runner = std::make_shared<Runner>();
    if (!runner->frame) return nullptr;
    try {
      runner->thread = std::thread(Serve, runner);
    } catch (const std::system_error&) {
      return nullptr;
    }
    runner_ = std::move(runner);
    return runner_;
  }

  // With the runner's mutex held: it never joins, and frees itself if its decode ever returns.
  void LeaveBehind() {
    runner_->leftBehind = true;
    runner_->thread.detach();
    NoteDecodeThreadLeft();
    runner_.reset();
  }

private:
  std::shared_ptr<Runner> runner_;
};

thread_local ThreadRunner threadRunner;

}  // namespace

std::optional<bool> RunDecodeOffThread(std::function<bool(AVFrame*)> decode, const DecodeWatch& watch, AVFrame* out) {
  std::shared_ptr<Runner> runner = threadRunner.Get();
  if (!runner) return decode(out);
  std::unique_lock lock(runner->mutex);
  runner->decode = std::move(decode);
  runner->finished = false;
  runner->wake.notify_one();
  while (!runner->done.wait_for(lock, DecodeStallCheck(), [&runner] { return runner->finished; })) {
    if (watch.Stalled()) {
      threadRunner.LeaveBehind();
      return std::nullopt;
    }
  }
  if (runner->error) std::rethrow_exception(std::exchange(runner->error, nullptr));
  if (!runner->found) return false;
  av_frame_unref(out);
  av_frame_move_ref(out, runner->frame.get());
  return true;
}

}  // namespace platform
