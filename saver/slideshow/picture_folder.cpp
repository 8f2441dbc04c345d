// Finding the pictures and dealing them out in rounds.
#include "saver/slideshow/picture_folder.h"

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>

#include "platform/path_name.h"
#include "platform/picture.h"

namespace qm::saver {

namespace fs = std::filesystem;

namespace {

// Far below what a file system allows, far above any real photo collection: a tree deeper or
// larger than this is read only so far.
constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxFiles = 100000;

bool Hidden(const fs::path& p) {
  const std::string name = platform::NameOfPath(p.filename());
  return !name.empty() && name.front() == '.';
}

}  // namespace

std::vector<fs::path> FindPictureFiles(const fs::path& root, std::stop_token stop,
                                       bool* rootReadable) {
  std::vector<fs::path> found;
  std::set<fs::path> visited;  // real (canonical) folders already listed
  std::vector<std::pair<fs::path, int>> pending{{root, 0}};
  if (rootReadable) *rootReadable = false;
  while (!pending.empty() && found.size() < kMaxFiles && !stop.stop_requested()) {
    auto [dir, depth] = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    const fs::path real = fs::canonical(dir, ec);
    if (ec || !visited.insert(real).second) continue;

    fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    if (ec) continue;
    if (depth == 0 && rootReadable) *rootReadable = true;
    std::vector<fs::path> subfolders;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const fs::path& p = it->path();
      if (Hidden(p)) continue;
      std::error_code sec;
      const fs::file_status st = it->status(sec);  // through links
      if (sec) continue;
      if (fs::is_directory(st)) {
        if (depth < kMaxDepth) subfolders.push_back(p);
      } else if (fs::is_regular_file(st) &&
                 platform::IsPictureFileName(platform::NameOfPath(p.filename()))) {
        found.push_back(p);
      }
    }
    // Listed in reverse so that the first subfolder by name is read first: the same tree gives
    // the same files whatever order the file system lists them in.
    std::sort(subfolders.begin(), subfolders.end());
    for (auto s = subfolders.rbegin(); s != subfolders.rend(); ++s)
      pending.emplace_back(*s, depth + 1);
  }
  if (found.size() > kMaxFiles) found.resize(kMaxFiles);
  std::sort(found.begin(), found.end());
  return found;
}

PictureFolder::PictureFolder(fs::path root, platform::Random& random)
    : root_(std::move(root)), random_(random) {}

std::optional<PictureFolder::Stamp> PictureFolder::StampOf(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  if (ec) return std::nullopt;
  const fs::file_time_type time = fs::last_write_time(file, ec);
  if (ec) return std::nullopt;
  return Stamp{size, static_cast<std::int64_t>(time.time_since_epoch().count())};
}

void PictureFolder::Refuse(const fs::path& file) {
  if (const auto stamp = StampOf(file)) refused_[file] = *stamp;
}

void PictureFolder::StartRound(std::stop_token stop) {
  round_ = FindPictureFiles(root_, stop, &rootReadable_);
  hadFiles_ = !round_.empty();
  position_ = 0;
  // Refused files stay out while unchanged; a changed or vanished one is forgotten.
  std::map<fs::path, Stamp> stillRefused;
  std::erase_if(round_, [&](const fs::path& p) {
    const auto r = refused_.find(p);
    if (r == refused_.end()) return false;
    if (StampOf(p) != r->second) return false;
    stillRefused.insert(*r);
    return true;
  });
  refused_ = std::move(stillRefused);

  const int n = static_cast<int>(round_.size());
  for (int i = n - 1; i > 0; --i) {
    const int j = random_.R(i + 1);
    std::swap(round_[static_cast<std::size_t>(i)], round_[static_cast<std::size_t>(j)]);
  }
  // The picture that ended the last round would otherwise stay on screen for two turns.
  if (n > 1 && last_ && round_.front() == *last_)
    std::swap(round_.front(), round_[static_cast<std::size_t>(1 + random_.R(n - 1))]);
}

std::optional<fs::path> PictureFolder::Next(std::stop_token stop) {
  if (position_ >= round_.size()) StartRound(stop);
  if (position_ >= round_.size()) return std::nullopt;
  last_ = round_[position_++];
  return last_;
}

}  // namespace qm::saver
