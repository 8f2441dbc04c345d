// Finding the pictures and dealing them out in rounds.
#include "saver/pictures/picture_folder.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/path_name.h"
#include "platform/picture.h"
#include "platform/user_dirs.h"

namespace qm::saver {

namespace fs = std::filesystem;

namespace {

// A folder whose time is this close to the clock (or ahead of it) may change again within the
// same tick of its file system's clock (two seconds on FAT), unseen: it is read again next time.
constexpr auto kTrustedAge = std::chrono::seconds(2);

// Each new round looks again at this many refused files at least.
constexpr std::size_t kMinRefusalLooks = 64;

fs::path PathOf(const fs::path& root, std::string_view relative) {
  return relative.empty() ? root : root / platform::PathFromName(relative);
}

RootState StateOf(const fs::path& root) {
  std::error_code ec;
  const fs::file_status st = fs::status(root, ec);
  if (st.type() == fs::file_type::not_found) return RootState::kMissing;
  if (ec) return RootState::kUnreadable;
  if (!fs::is_directory(st)) return RootState::kNotAFolder;
  return RootState::kReadable;
}

bool Recent(fs::file_time_type changed) {
  return changed > fs::file_time_type::clock::now() - kTrustedAge;
}

// The type of a listed entry, through a link; a link costs one look at what it leads to, any
// other entry none where the listing says what it is.
fs::file_type TypeOf(const fs::directory_entry& entry, bool& link) {
  std::error_code ec;
  link = entry.is_symlink(ec);
  if (ec) return fs::file_type::none;
  if (link) {
    const fs::file_status st = entry.status(ec);
    return ec ? fs::file_type::none : st.type();
  }
  if (entry.is_directory(ec)) return fs::file_type::directory;
  if (ec) return fs::file_type::none;
  return entry.is_regular_file(ec) && !ec ? fs::file_type::regular : fs::file_type::unknown;
}

struct Entry {
  std::string name;
  bool link = false;
  friend bool operator<(const Entry& a, const Entry& b) { return a.name < b.name; }
};

// Offers `entry` to `heap`, which keeps the `cap` first entries by name of those offered (the
// last of them on top), so that listing a folder of millions of names holds no more than the
// walk can keep. `dropped` is set when an entry is left out.
void KeepFirst(std::vector<Entry>& heap, Entry entry, std::size_t cap, bool& dropped) {
  if (heap.size() < cap) {
    heap.push_back(std::move(entry));
    std::push_heap(heap.begin(), heap.end());
    return;
  }
  dropped = true;
  if (heap.empty() || !(entry < heap.front())) return;
  std::pop_heap(heap.begin(), heap.end());
  heap.back() = std::move(entry);
  std::push_heap(heap.begin(), heap.end());
}

// A file reached through a link, to be told apart from the file it leads to.
struct LinkedFile {
  std::size_t index;  // in the list
  fs::path real;      // where it leads
};

}  // namespace

void PictureList::Add(std::string_view folder, std::string_view name) {
  const std::size_t length = folder.size() + name.size() + (folder.empty() ? 0 : 1);
  if (length > std::numeric_limits<std::uint16_t>::max())
    throw std::length_error("a picture's name is too long");
  if (blocks_.empty() || used_ + length > kBlock) {
    if (blocks_.size() >= (std::size_t{1} << (32 - kBlockBits)))
      throw std::length_error("too many picture names");
    blocks_.emplace_back(new char[kBlock]);  // left as it is until written
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  at = std::copy(folder.begin(), folder.end(), at);
  if (!folder.empty()) *at++ = platform::kPathSeparator;
  std::copy(name.begin(), name.end(), at);
  starts_.push_back(static_cast<std::uint32_t>(((blocks_.size() - 1) << kBlockBits) | used_));
  lengths_.push_back(static_cast<std::uint16_t>(length));
  used_ += length;
}

void PictureList::Keep(const std::vector<bool>& keep) {
  PictureList kept;
  for (std::size_t i = 0; i < Size(); ++i)
    if (keep[i]) kept.Add("", Relative(i));
  kept.Shrink();
  *this = std::move(kept);
}

FolderScan ScanPictureFolder(const fs::path& root, std::stop_token stop, const WalkLimits& limits) {
  FolderScan scan;
  scan.root = StateOf(root);
  if (scan.root != RootState::kReadable) return scan;

  struct Pending {
    fs::path path;
    std::string relative;
    int depth;
  };
  // Next to look into at the back; the front is the last in the walk's order.
  std::deque<Pending> pending{{root, "", 0}};
  // Real folders already looked into: the first index of their pictures and the end.
  struct Range {
    std::size_t begin, end;  // of its pictures in the list
    std::size_t folder;      // in scan.folders
  };
  std::unordered_map<fs::path::string_type, Range> visited;
  std::vector<LinkedFile> linked;
  std::vector<Entry> files, subfolders;

  while (!pending.empty() && !stop.stop_requested()) {
    const Pending dir = std::move(pending.back());
    pending.pop_back();
    const bool isRoot = dir.relative.empty();
    std::error_code ec;
    const fs::path real = fs::canonical(dir.path, ec);
    if (ec) continue;
    if (!isRoot && platform::IsSystemFolder(real)) continue;
    if (visited.contains(real.native())) continue;
    if (scan.folders.size() >= limits.maxFolders) {
      scan.cut = true;
      break;
    }
    FolderScan::Folder& folder = scan.folders.emplace_back();
    folder.relative = dir.relative;
    folder.changed = fs::last_write_time(dir.path, ec);
    folder.recent = ec || Recent(folder.changed);

    fs::directory_iterator it(dir.path, ec);
    if (ec) {
      if (isRoot) scan.root = RootState::kUnreadable;
      visited.emplace(real.native(), Range{0, 0, scan.folders.size() - 1});
      continue;
    }
    folder.listed = true;
    files.clear();
    subfolders.clear();
    // No more than can still be kept: the pictures left under the limit, the folders left under
    // theirs (less those already waiting to be looked into).
    const std::size_t fileRoom =
        limits.maxPictures - std::min(limits.maxPictures, scan.pictures.Size());
    const std::size_t folderRoom =
        limits.maxFolders - std::min(limits.maxFolders, scan.folders.size());
    bool filesDropped = false, foldersDropped = false;
    for (std::size_t n = 0; it != fs::directory_iterator(); it.increment(ec), ++n) {
      if (ec) break;
      if ((n & 1023) == 1023 && stop.stop_requested()) break;
      std::string name = platform::NameOfPath(it->path().filename());
      if (name.empty() || name.front() == '.') continue;
      bool link = false;
      const fs::file_type type = TypeOf(*it, link);
      if (type == fs::file_type::directory) {
        if (dir.depth < limits.maxDepth)
          KeepFirst(subfolders, {std::move(name), link}, folderRoom, foldersDropped);
      } else if (type == fs::file_type::regular && platform::IsPictureFileName(name)) {
        KeepFirst(files, {std::move(name), link}, fileRoom, filesDropped);
      }
    }
    if (stop.stop_requested()) break;

    // Sorted before the limit is applied: which pictures a full list keeps does not depend on
    // the order in which the file system lists them.
    std::sort_heap(files.begin(), files.end());
    const std::size_t begin = scan.pictures.Size();
    std::size_t added = 0;
    for (const Entry& f : files) {
      if (scan.pictures.Size() >= limits.maxPictures) break;
      ++added;
      if (f.link) {
        const fs::path target = fs::canonical(dir.path / platform::PathFromName(f.name), ec);
        if (ec) continue;
        linked.push_back({scan.pictures.Size(), target});
      }
      scan.pictures.Add(dir.relative, f.name);
    }
    visited.emplace(real.native(), Range{begin, scan.pictures.Size(), scan.folders.size() - 1});
    if (scan.pictures.Size() >= limits.maxPictures) {
      scan.cut = filesDropped || added < files.size() || !subfolders.empty() || !pending.empty();
      break;
    }
    if (filesDropped || foldersDropped) scan.cut = true;

    // Listed in reverse so that the first subfolder by name is read first.
    std::sort_heap(subfolders.begin(), subfolders.end());
    for (auto s = subfolders.rbegin(); s != subfolders.rend(); ++s) {
      std::string relative = dir.relative;
      if (!relative.empty()) relative += platform::kPathSeparator;
      relative += s->name;
      pending.push_back(
          {dir.path / platform::PathFromName(s->name), std::move(relative), dir.depth + 1});
    }
    // Folders that could never be looked into under the limit are not kept waiting: those last
    // in the walk's order go.
    while (!pending.empty() && scan.folders.size() + pending.size() > limits.maxFolders) {
      pending.pop_front();
      scan.cut = true;
    }
  }
  scan.pictures.Shrink();
  if (linked.empty()) return scan;

  // A linked file whose target the walk also found in its own folder is that file; of several
  // links to one file outside the walk, the first counts.
  std::vector<bool> keep(scan.pictures.Size(), true);
  std::vector<bool> isLink(scan.pictures.Size(), false);
  for (const LinkedFile& l : linked) isLink[l.index] = true;
  std::unordered_set<fs::path::string_type> outside;
  bool dropped = false;
  for (const LinkedFile& l : linked) {
    bool duplicate = false;
    const auto folder = visited.find(l.real.parent_path().native());
    if (folder != visited.end()) {
      // The folder's pictures are in the list by name: the target's is looked up there.
      const Range& range = folder->second;
      std::string wanted = scan.folders[range.folder].relative;
      if (!wanted.empty()) wanted += platform::kPathSeparator;
      wanted += platform::NameOfPath(l.real.filename());
      std::size_t low = range.begin, high = range.end;
      while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (scan.pictures.Relative(mid) < wanted) {
          low = mid + 1;
        } else {
          high = mid;
        }
      }
      duplicate = low < range.end && scan.pictures.Relative(low) == wanted && !isLink[low];
    }
    if (!duplicate) duplicate = !outside.insert(l.real.native()).second;
    if (duplicate) {
      keep[l.index] = false;
      dropped = true;
    }
  }
  if (dropped) scan.pictures.Keep(keep);
  return scan;
}

bool ScanStillHolds(const fs::path& root, const FolderScan& scan, std::stop_token stop) {
  if (StateOf(root) != scan.root) return false;
  std::size_t n = 0;
  for (const FolderScan::Folder& folder : scan.folders) {
    if ((++n & 255) == 0 && stop.stop_requested()) return false;
    if (folder.recent) return false;
    const fs::path path = PathOf(root, folder.relative);
    std::error_code ec;
    if (fs::last_write_time(path, ec) != folder.changed || ec) return false;
    if (!folder.listed) {
      fs::directory_iterator it(path, ec);
      if (!ec) return false;
    }
  }
  return !stop.stop_requested();
}

PictureFolder::PictureFolder(fs::path root, platform::Random& random, WalkLimits limits)
    : root_(std::move(root)),
      rootName_(platform::NameOfPath(root_)),
      random_(random),
      limits_(limits) {
  if (!rootName_.empty() && rootName_.back() != platform::kPathSeparator)
    rootName_ += platform::kPathSeparator;
}

std::string PictureFolder::FullName(std::size_t index) const {
  return rootName_ + std::string(scan_.pictures.Relative(index));
}

PictureFolder::Stamp PictureFolder::StampOf(std::size_t index) const {
  const fs::path file = PathOf(root_, scan_.pictures.Relative(index));
  std::error_code ec;
  Stamp stamp;
  const fs::file_time_type time = fs::last_write_time(file, ec);
  if (ec) return stamp;
  stamp.time = static_cast<std::int64_t>(time.time_since_epoch().count());
  stamp.size = fs::file_size(file, ec);
  if (ec) stamp.size = 0;
  stamp.found = true;
  return stamp;
}

std::size_t PictureFolder::Bytes() const {
  std::size_t bytes = scan_.pictures.Bytes() + round_.capacity() * sizeof(std::uint32_t) +
                      refused_.capacity() * sizeof(Refusal) +
                      scan_.folders.capacity() * sizeof(FolderScan::Folder);
  for (const FolderScan::Folder& f : scan_.folders) bytes += f.relative.capacity();
  return bytes;
}

void PictureFolder::Refuse(const std::string& file) {
  std::optional<std::size_t> index;
  if (lastIndex_ && FullName(*lastIndex_) == file) {
    index = *lastIndex_;
  } else {
    for (std::size_t i = 0; i < scan_.pictures.Size() && !index; ++i)
      if (FullName(i) == file) index = i;
  }
  if (!index) return;
  const auto at = std::lower_bound(refused_.begin(), refused_.end(), *index,
                                   [](const Refusal& r, std::size_t i) { return r.index < i; });
  if (at != refused_.end() && at->index == *index) return;
  refused_.insert(at, Refusal{static_cast<std::uint32_t>(*index), StampOf(*index)});
}

void PictureFolder::CarryRefusals(const FolderScan& fresh) {
  if (refused_.empty()) return;
  std::unordered_map<std::string_view, Stamp> old;
  old.reserve(refused_.size());
  for (const Refusal& r : refused_) old.emplace(scan_.pictures.Relative(r.index), r.stamp);
  std::vector<Refusal> carried;
  for (std::size_t i = 0; i < fresh.pictures.Size() && carried.size() < old.size(); ++i) {
    const auto found = old.find(fresh.pictures.Relative(i));
    if (found != old.end()) carried.push_back({static_cast<std::uint32_t>(i), found->second});
  }
  refused_ = std::move(carried);
  // The turn goes on about where it was: the refusals keep their order.
  if (nextLook_ >= refused_.size()) nextLook_ = 0;
}

void PictureFolder::LookAgainAtRefusals() {
  if (refused_.empty()) return;
  const std::size_t showable = scan_.pictures.Size() - refused_.size();
  const std::size_t looks = std::min(refused_.size(), std::max(kMinRefusalLooks, showable));
  std::vector<bool> forget(refused_.size(), false);
  for (std::size_t k = 0; k < looks; ++k) {
    const std::size_t r = (nextLook_ + k) % refused_.size();
    forget[r] = StampOf(refused_[r].index) != refused_[r].stamp;
  }
  // The next round goes on after the last one looked at.
  const std::size_t resume = (nextLook_ + looks) % refused_.size();
  std::size_t kept = 0, cursor = 0;
  for (std::size_t r = 0; r < refused_.size(); ++r) {
    if (r == resume) cursor = kept;
    if (!forget[r]) refused_[kept++] = refused_[r];
  }
  refused_.resize(kept);
  nextLook_ = cursor < kept ? cursor : 0;
}

void PictureFolder::StartRound(std::stop_token stop) {
  ++rounds_;
  if (!scanned_ || !ScanStillHolds(root_, scan_, stop)) {
    // The round is made anew anyway: its memory goes before the walk's comes.
    std::vector<std::uint32_t>().swap(round_);
    FolderScan fresh = ScanPictureFolder(root_, stop, limits_);
    if (stop.stop_requested()) {
      round_.clear();
      position_ = 0;
      return;
    }
    CarryRefusals(fresh);
    scan_ = std::move(fresh);
    scanned_ = true;
    lastIndex_.reset();
  }
  // Refused files stay out while unchanged; a changed or vanished one is forgotten.
  LookAgainAtRefusals();

  round_.clear();
  round_.reserve(scan_.pictures.Size() - refused_.size());
  auto refusal = refused_.begin();
  for (std::size_t i = 0; i < scan_.pictures.Size(); ++i) {
    if (refusal != refused_.end() && refusal->index == i) {
      ++refusal;
      continue;
    }
    round_.push_back(static_cast<std::uint32_t>(i));
  }
  round_.shrink_to_fit();
  position_ = 0;

  const int n = static_cast<int>(round_.size());
  for (int i = n - 1; i > 0; --i) {
    const int j = random_.R(i + 1);
    std::swap(round_[static_cast<std::size_t>(i)], round_[static_cast<std::size_t>(j)]);
  }
  // The picture that ended the last round would otherwise stay on screen for two turns.
  if (n > 1 && !last_.empty() && scan_.pictures.Relative(round_.front()) == last_)
    std::swap(round_.front(), round_[static_cast<std::size_t>(1 + random_.R(n - 1))]);
}

std::optional<std::string> PictureFolder::Next(std::stop_token stop) {
  if (position_ >= round_.size()) StartRound(stop);
  if (position_ >= round_.size()) return std::nullopt;
  const std::uint32_t index = round_[position_++];
  lastIndex_ = index;
  last_ = std::string(scan_.pictures.Relative(index));
  return FullName(index);
}

}  // namespace qm::saver
