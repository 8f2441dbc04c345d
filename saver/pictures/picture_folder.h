// The pictures of the user's own folder, in shuffled rounds: every picture once before any comes
// again, the folder looked at again when a round ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "platform/random.h"

namespace qm::saver {

// How far one walk of a folder goes: far above any real collection of photographs, far below
// what a link to the root of the file system reaches. A larger or deeper tree is read only so far.
struct WalkLimits {
  int maxDepth = 64;                 // levels of folders below the root
  std::size_t maxPictures = 100000;  // the first ones in walk order
  std::size_t maxFolders = 20000;    // folders looked into, the root included
};

// What the walk found where the root should be.
enum class RootState { kMissing, kNotAFolder, kUnreadable, kReadable };

// Picture files in walk order: a folder's pictures by name (byte by byte), then each of its
// subfolders by name, with everything below it. Each is kept as its path relative to the root,
// in the program's spelling of names and the platform's separator, in blocks of characters that
// are never moved nor copied as the list grows: a hundred thousand take a few megabytes, and a
// second list made beside the first costs no more than itself.
class PictureList {
 public:
  std::size_t Size() const { return starts_.size(); }
  bool Empty() const { return starts_.empty(); }
  std::string_view Relative(std::size_t i) const {
    return {blocks_[starts_[i] >> kBlockBits].get() + (starts_[i] & (kBlock - 1)), lengths_[i]};
  }
  // `folder` relative to the root ("" for the root itself), `name` the file's.
  void Add(std::string_view folder, std::string_view name);
  // Keeps the pictures whose entry in `keep` is true, in their order.
  void Keep(const std::vector<bool>& keep);
  // Gives back what the list of places grew beyond its size.
  void Shrink() {
    starts_.shrink_to_fit();
    lengths_.shrink_to_fit();
  }
  // The memory it holds.
  std::size_t Bytes() const {
    return blocks_.size() * kBlock + blocks_.capacity() * sizeof(blocks_[0]) +
           starts_.capacity() * sizeof(std::uint32_t) + lengths_.capacity() * sizeof(std::uint16_t);
  }

 private:
  static constexpr int kBlockBits = 16;
  static constexpr std::size_t kBlock = std::size_t{1} << kBlockBits;  // far above a path's length
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t used_ = 0;               // of the last block
  std::vector<std::uint32_t> starts_;  // block number and place in it
  std::vector<std::uint16_t> lengths_;
};

// One walk of a folder.
struct FolderScan {
  struct Folder {
    std::string relative;                       // "" for the root
    std::filesystem::file_time_type changed{};  // its time, read before it was listed
    bool listed = false;                        // false: it could not be read
    bool recent = false;  // changed too lately to tell a later change by its time
  };
  RootState root = RootState::kMissing;
  PictureList pictures;
  std::vector<Folder> folders;  // every folder looked into, in walk order
  bool cut = false;             // a limit ended the walk: more pictures may lie beyond
};

// Every picture file under `root` (by the platform's extensions, any case), in walk order.
// Folders are followed through symbolic links, each real folder once, so a link loop ends, and a
// file reached both directly and through a link, or through two links, counts once. Folders that
// cannot be read are passed over, and so are hidden names (a leading "."), which hold thumbnails
// and other programs' files rather than the user's pictures, and the system's own folders
// (platform::IsSystemFolder) wherever a link leads. Within `limits`; a stop ends it early.
FolderScan ScanPictureFolder(const std::filesystem::path& root, std::stop_token stop = {},
                             const WalkLimits& limits = {});

// True while a new walk would find what `scan` found: the root is as it was, every folder still
// has the time it had (a file added, removed or renamed changes its folder's time), none that
// could not be read can be now, and none had changed too lately to trust its time. One look at
// each folder, no listing. False on a stop.
bool ScanStillHolds(const std::filesystem::path& root, const FolderScan& scan,
                    std::stop_token stop = {});

class PictureFolder {
 public:
  // Rounds are shuffled with `random`, which the folder uses on its caller's thread only.
  PictureFolder(std::filesystem::path root, platform::Random& random, WalkLimits limits = {});

  // The next picture, its full name as the program keeps names. When a round ends the folder is
  // looked at again (walked again only when it changed) and shuffled, and a new round never
  // starts with the picture that ended the last one (when it has more than one). Empty when the
  // folder holds nothing to show: missing, unreadable, no picture file, or all refused.
  std::optional<std::string> Next(std::stop_token stop = {});

  // The file (a name Next gave) could not be shown: it is left out of every later round until
  // its size or time changes (a file being copied in gets another chance once it is complete).
  // Each new round looks again at as many of the refused files as it has pictures to show (at
  // least 64), in turn, so that a folder of many broken files costs little at every round.
  void Refuse(const std::string& file);

  const std::filesystem::path& Root() const { return root_; }
  // How the last look at the folder went, for the message when nothing is left to show.
  RootState State() const { return scan_.root; }
  bool HadPictureFiles() const { return !scan_.pictures.Empty(); }
  // Rounds started so far.
  std::size_t Rounds() const { return rounds_; }
  // The memory held for the folder's names, rounds and refusals.
  std::size_t Bytes() const;

 private:
  struct Stamp {
    bool found = false;
    std::uintmax_t size = 0;
    std::int64_t time = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  struct Refusal {
    std::uint32_t index;  // into scan_.pictures
    Stamp stamp;
  };
  Stamp StampOf(std::size_t index) const;
  std::string FullName(std::size_t index) const;
  void StartRound(std::stop_token stop);
  // The refusals of the last walk for the same files in `fresh`.
  void CarryRefusals(const FolderScan& fresh);
  void LookAgainAtRefusals();

  std::filesystem::path root_;
  std::string rootName_;  // with its separator at the end
  platform::Random& random_;
  WalkLimits limits_;
  FolderScan scan_;
  bool scanned_ = false;
  std::vector<std::uint32_t> round_;  // indices into scan_.pictures
  std::size_t position_ = 0;
  std::size_t rounds_ = 0;
  std::optional<std::uint32_t> lastIndex_;  // of the picture given last, in scan_
  std::string last_;                        // its relative name, kept across walks
  std::vector<Refusal> refused_;            // sorted by index
  std::size_t nextLook_ = 0;                // the refusal the next round looks at first
};

}  // namespace qm::saver
