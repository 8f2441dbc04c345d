// How many pictures a folder holds, for the settings dialog. They are counted on a thread of
// its own, so that a large or slow folder never holds up the dialog, and only once the folder
// asked for has stayed the same for a moment, so that typing its name does not start a walk at
// every key. The dialog's thread asks and takes the answers; it never waits for one, but for the
// bounded wait of OK.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "saver/pictures/picture_folder.h"

namespace qm::saver {

struct FolderCount {
  std::string folder;  // as asked
  RootState state = RootState::kMissing;
  std::size_t pictures = 0;
  bool more = false;  // the walk stopped at one of its limits: at least `pictures`
};

// The pictures of `folder` (a name as the program keeps it) as the show's walk finds them.
FolderCount CountPictures(const std::string& folder, std::stop_token stop);

class FolderCounter {
 public:
  using Count = std::function<FolderCount(const std::string& folder, std::stop_token stop)>;
  // How long a folder asked for must stay the same before it is counted.
  static constexpr std::chrono::milliseconds kQuiet{300};
  // How long the end of the counter waits for a count to see its stop.
  static constexpr std::chrono::milliseconds kStopBound{1000};

  explicit FolderCounter(std::chrono::milliseconds quiet = kQuiet, Count count = CountPictures);
  ~FolderCounter();
  FolderCounter(const FolderCounter&) = delete;
  FolderCounter& operator=(const FolderCounter&) = delete;

  // Asks for the count of `folder` ("": none), once it has stayed asked for the quiet moment; a
  // count under way of another folder is stopped and its answer dropped. Asking again for the
  // folder last asked changes nothing, unless `again` (it may have changed since). True when a
  // new count is to come.
  bool Ask(const std::string& folder, bool again = false);
  // The count of the folder last asked, once, when it has come.
  std::optional<FolderCount> Take();
  // The count of the folder last asked, at once if it has come (taken or not), else waiting up
  // to `bound` for it, without the quiet moment. Nothing for "", or when it did not come in time.
  std::optional<FolderCount> Wait(std::chrono::milliseconds bound);
  // Ends the thread: stops the count under way and waits for it within kStopBound; a walk hung
  // on a folder whose server went away is left to end on its own. Later asks are ignored.
  void Stop();

 private:
  struct Shared;  // what the thread uses, shared with it
  std::shared_ptr<Shared> shared_;
  std::thread thread_;
};

}  // namespace qm::saver
