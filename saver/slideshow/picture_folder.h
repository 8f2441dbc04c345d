// The pictures of the user's own folder, in shuffled rounds: every picture once before any comes
// again, the folder read again when a round ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stop_token>
#include <vector>

#include "platform/random.h"

namespace qm::saver {

// Every picture file under `root` (by the platform's extensions, any case), sorted by path.
// Folders are followed through symbolic links, each real folder once, so a link loop ends;
// folders that cannot be read are passed over, and so are hidden names (a leading "."), which
// hold thumbnails and other programs' files rather than the user's pictures. `rootReadable`, when
// given, tells whether `root` itself could be listed.
std::vector<std::filesystem::path> FindPictureFiles(const std::filesystem::path& root,
                                                    std::stop_token stop = {},
                                                    bool* rootReadable = nullptr);

class PictureFolder {
 public:
  // Rounds are shuffled with `random`, which the folder uses on its caller's thread only.
  PictureFolder(std::filesystem::path root, platform::Random& random);

  // The next picture. When a round ends the folder is read again and shuffled, and a new round
  // never starts with the picture that ended the last one (when it has more than one). Empty
  // when the folder holds nothing to show: missing, unreadable, no picture file, or all refused.
  std::optional<std::filesystem::path> Next(std::stop_token stop = {});

  // The file could not be shown: it is left out of every later round until its size or time
  // changes (a file being copied in gets another chance once it is complete).
  void Refuse(const std::filesystem::path& file);

  const std::filesystem::path& Root() const { return root_; }
  // How the last reading of the folder went, for the message when nothing is left to show.
  bool RootReadable() const { return rootReadable_; }
  bool HadPictureFiles() const { return hadFiles_; }

 private:
  struct Stamp {
    std::uintmax_t size = 0;
    std::int64_t time = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  static std::optional<Stamp> StampOf(const std::filesystem::path& file);
  void StartRound(std::stop_token stop);

  std::filesystem::path root_;
  platform::Random& random_;
  std::vector<std::filesystem::path> round_;
  std::size_t position_ = 0;
  std::optional<std::filesystem::path> last_;
  std::map<std::filesystem::path, Stamp> refused_;
  bool rootReadable_ = false;
  bool hadFiles_ = false;
};

}  // namespace qm::saver
