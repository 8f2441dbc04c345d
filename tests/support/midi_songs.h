// Standard MIDI Files made in tests: a track as its events, the file around its tracks, and the
// songs that the players' limits are about (the notes of a whole song on its first instant).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::test {

// The events of one track chunk, as bytes.
class MidiTrack {
 public:
  // A variable-length quantity.
  MidiTrack& Delta(std::uint32_t v) {
    unsigned char bytes[5];
    int n = 0;
    bytes[n++] = static_cast<unsigned char>(v & 0x7F);
    while ((v >>= 7) != 0) bytes[n++] = static_cast<unsigned char>(0x80 | (v & 0x7F));
    while (n > 0) bytes_.push_back(static_cast<char>(bytes[--n]));
    return *this;
  }
  MidiTrack& Bytes(std::initializer_list<int> bytes) {
    for (int b : bytes) bytes_.push_back(static_cast<char>(b));
    return *this;
  }
  // A note on and, `length` ticks later, its note off (velocity 0, running status).
  MidiTrack& Note(std::uint32_t delta, int key, std::uint32_t length) {
    Delta(delta).Bytes({0x90, key, 100});
    return Delta(length).Bytes({key, 0});
  }
  MidiTrack& Tempo(std::uint32_t delta, std::uint32_t microsecondsPerQuarter) {
    const auto t = microsecondsPerQuarter;
    return Delta(delta).Bytes({0xFF, 0x51, 0x03, static_cast<int>((t >> 16) & 0xFF),
                               static_cast<int>((t >> 8) & 0xFF), static_cast<int>(t & 0xFF)});
  }
  MidiTrack& End() { return Delta(0).Bytes({0xFF, 0x2F, 0x00}); }
  const std::string& Text() const { return bytes_; }

 private:
  std::string bytes_;
};

inline std::string BigEndian(std::uint32_t v, int size) {
  std::string out;
  for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
    out += static_cast<char>((v >> shift) & 0xFF);
  return out;
}

// A file of these track chunks; `division` is the header's (ticks per quarter note, or SMPTE).
inline std::string MidiFile(const std::vector<std::string>& tracks, std::uint16_t division = 96,
                            std::uint16_t format = 1) {
  std::string file = "MThd" + BigEndian(6, 4) + BigEndian(format, 2) +
                     BigEndian(static_cast<std::uint32_t>(tracks.size()), 2) +
                     BigEndian(division, 2);
  for (const std::string& t : tracks)
    file += "MTrk" + BigEndian(static_cast<std::uint32_t>(t.size()), 4) + t;
  return file;
}

// The track of `notes` notes of a piano, one after the other, each held `length` ticks and `gap`
// ticks apart from the end of the one before (96 ticks to the quarter note at 120 a minute: 5.2 ms
// a tick).
inline std::string MelodyTrack(int notes, std::uint32_t length = 48, std::uint32_t gap = 0) {
  MidiTrack t;
  t.Delta(0).Bytes({0xC0, 0x00});
  for (int i = 0; i < notes; ++i) t.Note(gap, 60 + i % 12, length);
  return t.End().Text();
}

// A song of that one track.
inline std::string Melody(int notes, std::uint32_t length = 48, std::uint32_t gap = 0) {
  return MidiFile({MelodyTrack(notes, length, gap)});
}

// `notes` notes that all sound on the song's first instant, then a last one half a second later.
inline std::string NotesOnTheFirstInstant(int notes) {
  MidiTrack t;
  t.Delta(0).Bytes({0xC0, 0x00});
  for (int i = 0; i < notes; ++i) t.Note(0, 36 + i % 60, 0);
  t.Note(96, 60, 96);
  return MidiFile({t.End().Text()});
}

}  // namespace qm::test
