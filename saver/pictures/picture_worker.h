// The show's next picture from the user's folder, prepared on a thread of its own (the file
// chosen, decoded at the size it is shown and fitted onto a frame of the screen's size) while
// the current picture is on screen, so that no tick of the show waits for a decode.
//
// The GUI thread never waits for a preparation: a tick that finds the frame not ready yet tries
// again on the next tick. One frame is prepared ahead, and the frame the show hands back in
// exchange is reused for the one after, so memory stays at one decoded picture and two frames.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/random.h"
#include "platform/surface.h"
#include "saver/pictures/picture_fit.h"
#include "saver/pictures/picture_folder.h"

namespace qm::saver {

class PictureWorker {
 public:
  // Makes `frame` from the file (PrepareFrame in the show; tests hold it to see the waiting).
  // It looks at `stop` as it goes (the decoders between rows) and never waits on it through a
  // std::stop_callback (nor std::condition_variable_any's waits with a stop token): the end of
  // the worker requests the stop from the GUI thread, and in the Windows builds' libstdc++ the
  // removal of a callback that such a stop ran can wait forever, a wake-up missed.
  using Prepare =
      std::function<Rect(const std::string& path, const FrameRequest& request,
                         platform::Random& random, platform::Surface& frame, std::stop_token stop)>;
  // Receives each message, one line without its ending; called on the worker's thread.
  using Log = std::function<void(const std::string& line)>;

  struct Options {
    Prepare prepare = PrepareFrame;
    Log log = LogToStderr;
    // How long the end of the worker waits for its thread. A decoder sees the stop within a few
    // rows, but a read from a folder whose server went away can hang: past this bound the thread
    // is left to end on its own (it owns everything it uses), so the show still closes.
    std::chrono::milliseconds stopBound{2000};
  };

  struct Taken {
    std::string path;  // the file shown
    Rect placed;       // where the picture lies on the frame
  };

  // "quillmoor: <line>" on stderr.
  static void LogToStderr(const std::string& line);

  // Starts the thread, which begins on the first frame at once. `random` shuffles the rounds and
  // draws random positions; only the worker's thread uses it.
  PictureWorker(std::filesystem::path folder, FrameRequest request,
                std::unique_ptr<platform::Random> random);
  PictureWorker(std::filesystem::path folder, FrameRequest request,
                std::unique_ptr<platform::Random> random, Options options);
  // Stops the preparation under way and joins the thread (within Options::stopBound).
  ~PictureWorker();
  PictureWorker(const PictureWorker&) = delete;
  PictureWorker& operator=(const PictureWorker&) = delete;

  // Never waits for a preparation. When a frame is ready it is swapped into `frame`, whose old
  // content the worker keeps to make the next frame in, and the next preparation starts; otherwise
  // `frame` is left alone and nothing is returned.
  std::optional<Taken> TakeFrame(platform::Surface& frame);

  // True once the folder has nothing to show (missing, unreadable, no picture, none decodes);
  // one line has then gone to the log, and the show goes on with the embedded photographs.
  bool NoPictures() const;

  // Waits up to `bound` for a ready frame or NoPictures; false when neither came in time. For the
  // show's very first picture, before any tick, and for tests.
  bool WaitUntilSettled(std::chrono::milliseconds bound);

  // The screen changed size or placement: the frame under way or ready is made again, of the
  // same picture, for `request`.
  void SetRequest(const FrameRequest& request);

 private:
  struct Core;  // all the thread uses, shared with it
  std::shared_ptr<Core> core_;
  std::thread thread_;
};

}  // namespace qm::saver
