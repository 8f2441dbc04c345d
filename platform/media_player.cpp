// The check of a song, the same for every player: the file's size before anything is read, then
// one pass over its chunks and events, and the events' instants sorted to find the busiest second.
//
// The instants come from the ticks through the tempo map (the tempo changes of every track, as a
// synthesizer's player applies them) or, for a division in SMPTE frames, through the frame rate.
// Times are in seconds as doubles: a tick sum times a tempo can pass 2^64 microseconds.
#include "platform/media_player.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace qm::platform {

namespace {

constexpr std::uint32_t kDefaultTempo = 500'000;  // microseconds per quarter note: 120 a minute

// Reads a song's bytes from the front; every read is checked against the end.
class Bytes {
 public:
  explicit Bytes(std::string_view bytes) : bytes_(bytes) {}

  std::size_t Left() const { return bytes_.size() - at_; }
  std::size_t At() const { return at_; }
  bool Byte(std::uint8_t& out) {
    if (Left() < 1) return false;
    out = static_cast<std::uint8_t>(bytes_[at_++]);
    return true;
  }
  bool Skip(std::size_t n) {
    if (Left() < n) return false;
    at_ += n;
    return true;
  }
  bool BigEndian(int size, std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < size; ++i) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      out = (out << 8) | b;
    }
    return true;
  }
  // A variable-length quantity: at most four bytes of seven bits.
  bool Quantity(std::uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      out = (out << 7) | (b & 0x7Fu);
      if ((b & 0x80u) == 0) return true;
    }
    return false;
  }
  std::string_view Take(std::size_t n) {
    const std::string_view part = bytes_.substr(at_, n);
    at_ += n;
    return part;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

struct TempoChange {
  std::uint64_t tick;
  std::uint32_t tempo;  // microseconds per quarter note
};

// What the tracks hold, for the timing: every event's tick, and the tempo changes.
struct SongEvents {
  std::vector<std::uint64_t> ticks;
  std::vector<TempoChange> tempos;
};

// The data bytes that follow a channel message's status byte.
int DataBytesOf(std::uint8_t status) {
  const std::uint8_t kind = status & 0xF0u;
  return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// One track chunk's events, appended to `events`; false for bytes that are no events or for
// more events than the song may hold.
bool ReadTrack(std::string_view chunk, SongEvents& events) {
  Bytes track(chunk);
  std::uint64_t tick = 0;
  std::uint8_t running = 0;  // the status that data bytes without one of their own continue
  while (track.Left() > 0) {
    std::uint32_t delta = 0;
    if (!track.Quantity(delta)) return false;
    tick += delta;
    if (events.ticks.size() >= kMaxSongEvents) return false;
    events.ticks.push_back(tick);

    std::uint8_t status = 0;
    if (!track.Byte(status)) return false;
    if (status < 0x80) {
      // Running status: this byte is the first data byte of the message.
      if (running == 0) return false;
      const int more = DataBytesOf(running) - 1;
      for (int i = 0; i < more; ++i) {
        std::uint8_t data = 0;
        if (!track.Byte(data) || data >= 0x80) return false;
      }
      continue;
    }
    if (status < 0xF0) {
      running = status;
      for (int i = 0; i < DataBytesOf(status); ++i) {
        std::uint8_t data = 0;
        if (!track.Byte(data) || data >= 0x80) return false;
      }
      continue;
    }
    if (status == 0xFF) {
      std::uint8_t type = 0;
      std::uint32_t length = 0;
      if (!track.Byte(type) || !track.Quantity(length) || track.Left() < length) return false;
      const std::string_view data = track.Take(length);
      if (type == 0x2F) return true;  // the end of the track: anything after it is never read
      if (type == 0x51 && length == 3) {
        const auto b = [&](std::size_t i) { return std::uint32_t{std::uint8_t(data[i])}; };
        events.tempos.push_back({tick, (b(0) << 16) | (b(1) << 8) | b(2)});
      }
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      std::uint32_t length = 0;
      if (!track.Quantity(length) || !track.Skip(length)) return false;
      continue;
    }
    return false;  // a system message that has no place in a file
  }
  return true;
}

// The most events that fall within one second of the song.
std::size_t BusiestSecond(SongEvents& events, double secondsPerTick, bool fixedRate,
                          std::uint32_t division) {
  std::vector<std::uint64_t>& ticks = events.ticks;
  std::sort(ticks.begin(), ticks.end());
  std::stable_sort(events.tempos.begin(), events.tempos.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });

  // Each tick's instant, in place of the tick, walking the tempo map alongside.
  std::vector<double> seconds(ticks.size());
  std::size_t next = 0;
  std::uint64_t mark = 0;  // the tick of the last tempo change passed
  double markSeconds = 0;
  double perTick = fixedRate ? secondsPerTick : kDefaultTempo / 1e6 / division;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    if (!fixedRate) {
      while (next < events.tempos.size() && events.tempos[next].tick <= ticks[i]) {
        markSeconds += static_cast<double>(events.tempos[next].tick - mark) * perTick;
        mark = events.tempos[next].tick;
        perTick = events.tempos[next].tempo / 1e6 / division;
        ++next;
      }
    }
    seconds[i] = markSeconds + static_cast<double>(ticks[i] - mark) * perTick;
  }

  std::size_t busiest = 0;
  std::size_t first = 0;
  for (std::size_t last = 0; last < seconds.size(); ++last) {
    while (seconds[last] - seconds[first] >= 1.0) ++first;
    busiest = std::max(busiest, last - first + 1);
  }
  return busiest;
}

}  // namespace

namespace {

// The header chunk of a Standard MIDI File: "MThd", its length (six or more), the format (0, 1
// or 2), the number of tracks (one or more) and the division (not 0).
constexpr std::size_t kHeaderBytes = 14;
bool IsSongHeader(std::string_view header) {
  Bytes b(header);
  std::uint32_t magic = 0, length = 0, format = 0, tracks = 0, division = 0;
  return b.BigEndian(4, magic) && magic == 0x4D546864 /* "MThd" */ && b.BigEndian(4, length) &&
         length >= 6 && b.BigEndian(2, format) && format <= 2 && b.BigEndian(2, tracks) &&
         tracks > 0 && b.BigEndian(2, division) && division != 0;
}

// The first `readAtMost` bytes of a file that may be a song, after MayBeSongFile's checks.
std::optional<FileStart> SongFileStart(const std::string& path, std::size_t readAtMost) {
  if (path.empty()) return std::nullopt;
  std::optional<FileStart> start = ReadRegularFile(path, kMaxSongBytes, readAtMost);
  if (!start || start->size < kHeaderBytes || start->bytes.size() < kHeaderBytes ||
      !IsSongHeader(std::string_view(start->bytes).substr(0, kHeaderBytes)))
    return std::nullopt;
  return start;
}

}  // namespace

bool MayBeSongFile(const std::string& path) {
  return SongFileStart(path, kHeaderBytes).has_value();
}

std::optional<std::string> ReadSongFile(const std::string& path) {
  // One byte more than the limit: a file that grew past it since it was opened is seen to have.
  std::optional<FileStart> song = SongFileStart(path, kMaxSongBytes + 1);
  if (!song || song->bytes.size() > kMaxSongBytes) return std::nullopt;
  return std::move(song->bytes);
}

bool IsPlayableSong(std::string_view song, const std::function<bool()>& stop) {
  if (song.size() < kHeaderBytes || !IsSongHeader(song.substr(0, kHeaderBytes))) return false;
  Bytes file(song);
  std::uint32_t length = 0, division = 0;
  file.Skip(4);
  file.BigEndian(4, length);
  if (file.Left() < length) return false;
  file.Skip(4);  // the format and the number of tracks, checked with the header
  file.BigEndian(2, division);
  file.Skip(length - 6);

  // Ticks per quarter note, or SMPTE frames: the high byte the negative frame rate (24, 25, 29
  // for 29.97, 30), the low one the ticks per frame.
  bool fixedRate = false;
  double secondsPerTick = 0;
  if ((division & 0x8000u) != 0) {
    const int fps = 256 - static_cast<int>(division >> 8);
    const int perFrame = static_cast<int>(division & 0xFFu);
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0) return false;
    fixedRate = true;
    secondsPerTick = 1.0 / ((fps == 29 ? 29.97 : fps) * perFrame);
  }

  SongEvents events;
  bool anyTrack = false;
  while (file.Left() >= 8) {
    if (stop && stop()) return false;
    std::uint32_t type = 0, size = 0;
    file.BigEndian(4, type);
    file.BigEndian(4, size);
    if (file.Left() < size) return false;
    const std::string_view chunk = file.Take(size);
    if (type != 0x4D54726B /* "MTrk" */) continue;  // chunks of other kinds are passed over
    if (!ReadTrack(chunk, events)) return false;
    anyTrack = true;
  }
  if (!anyTrack) return false;
  return BusiestSecond(events, secondsPerTick, fixedRate, division) <= kMaxSongEventsPerSecond;
}

}  // namespace qm::platform
