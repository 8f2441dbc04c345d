/*
 * Turns short texts of chords and notes into timed notes, and a finished score into the bytes of a
 * Standard MIDI File. The parsers count in sixteenths; the Add functions convert these to ticks
 * and append notes to a Part. They may be called in any order, because WriteMidi hands each part
 * to PutTrack, which sorts the events before it encodes them. Harmony is worked out from the same
 * chord symbols as pads, arpeggios and bass, so the parts agree when given the same progression.
 */
#include "music.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

namespace qm::media {

namespace {

int PitchClass(char letter) {
  switch (letter) {
    case 'C':
      return 0;
    case 'D':
      return 2;
    case 'E':
      return 4;
    case 'F':
      return 5;
    case 'G':
      return 7;
    case 'A':
      return 9;
    case 'B':
      return 11;
    default:
      throw std::runtime_error(std::string("bad note letter ") + letter);
  }
}

// Writes seven bits per byte, highest group first, with the top bit set on each byte but the last:
// 480 becomes 83 60. The groups are found lowest first, so buf is emptied backwards; five of them
// are enough for 32 bits.
void PutVarLen(std::vector<std::uint8_t>& out, std::uint32_t v) {
  std::uint8_t buf[5];
  int n = 0;
  buf[n++] = static_cast<std::uint8_t>(v & 0x7F);
  while ((v >>= 7) != 0) buf[n++] = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
  while (n > 0) out.push_back(buf[--n]);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>((v >> s) & 0xFF));
}

struct Event {
  int tick;
  int order;  // note-offs before controllers before note-ons at the same tick
  std::vector<std::uint8_t> bytes;
};

// Times are stored as distances from the previous event, so sorting comes first. The stable sort
// keeps events of equal tick and order as they were added, which leaves a track's name ahead of
// its controllers. The body is built separately because its length is written before it.
void PutTrack(std::vector<std::uint8_t>& out, std::vector<Event> events, int endTick) {
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::vector<std::uint8_t> body;
  int last = 0;
  for (const Event& e : events) {
    PutVarLen(body, static_cast<std::uint32_t>(e.tick - last));
    body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    last = e.tick;
  }
  PutVarLen(body, static_cast<std::uint32_t>(std::max(0, endTick - last)));
  body.insert(body.end(), {0xFF, 0x2F, 0x00});
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  Put32(out, static_cast<std::uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
}

Event Meta(int tick, std::uint8_t type, const std::vector<std::uint8_t>& data) {
  Event e{tick, 1, {0xFF, type}};
  PutVarLen(e.bytes, static_cast<std::uint32_t>(data.size()));
  e.bytes.insert(e.bytes.end(), data.begin(), data.end());
  return e;
}

Event Text(int tick, std::uint8_t type, const std::string& s) {
  return Meta(tick, type, std::vector<std::uint8_t>(s.begin(), s.end()));
}

// Chord tones from `low` upwards: the chord's notes in the octave at or above `low`.
std::vector<int> Voicing(const Chord& c, int low) {
  // Folding each tone into the twelve keys from low keeps successive chords close together, often
  // as inversions: G major from 48 gives 55, 59 and 50, sorted to 50, 55, 59.
  std::vector<int> keys;
  for (int iv : c.intervals) {
    int k = c.root + iv;
    while (k < low) k += 12;
    while (k >= low + 12) k -= 12;
    keys.push_back(k);
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace

Chord ParseChord(const std::string& s) {
  Chord c;
  std::size_t i = 0;
  c.root = PitchClass(s.at(i++));
  if (i < s.size() && s[i] == '#') {
    c.root = (c.root + 1) % 12;
    ++i;
  } else if (i < s.size() && s[i] == 'b') {
    // Adding 11 modulo 12 lowers the root by one without going negative: Cb gives 11.
    c.root = (c.root + 11) % 12;
    ++i;
  }
  const std::string q = s.substr(i);
  if (q.empty())
    c.intervals = {0, 4, 7};
  else if (q == "m")
    c.intervals = {0, 3, 7};
  else if (q == "7")
    c.intervals = {0, 4, 7, 10};
  else if (q == "m7")
    c.intervals = {0, 3, 7, 10};
  else if (q == "maj7")
    c.intervals = {0, 4, 7, 11};
  else if (q == "sus4")
    c.intervals = {0, 5, 7};
  else
    throw std::runtime_error("bad chord " + s);
  return c;
}

// A token is pitch:length, with the length in sixteenths: Bb3:2 is key (3 + 1) * 12 + 11 - 1 = 58
// for two sixteenths. R is a rest, stored as key -1. A missing colon, octave or length throws.
std::vector<TuneNote> ParseTune(const std::string& text) {
  std::vector<TuneNote> tune;
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) {
    // Bar lines are only for the reader.
    while (!tok.empty() && tok.front() == '|') tok.erase(0, 1);
    while (!tok.empty() && tok.back() == '|') tok.pop_back();
    if (tok.empty()) continue;
    const auto colon = tok.find(':');
    if (colon == std::string::npos) throw std::runtime_error("bad tune token " + tok);
    const int len = std::stoi(tok.substr(colon + 1));
    const std::string pitch = tok.substr(0, colon);
    if (pitch == "R") {
      tune.push_back({-1, len});
      continue;
    }
    std::size_t i = 0;
    // Not wrapped as in ParseChord, since the octave belongs to the letter: B#4 must come out as
    // 72, the same key as C5.
    int pc = PitchClass(pitch.at(i++));
    if (pitch.at(i) == '#') {
      ++pc;
      ++i;
    } else if (pitch.at(i) == 'b') {
      --pc;
      ++i;
    }
    const int octave = std::stoi(pitch.substr(i));
    tune.push_back({(octave + 1) * 12 + pc, len});
  }
  return tune;
}

int TuneLength(const std::vector<TuneNote>& tune) {
  int n = 0;
  for (const TuneNote& t : tune) n += t.sixteenths;
  return n;
}

// Returns the tick after the last note or rest, so that tunes can be chained. Accents count bars
// from the tune's own beginning: louder on the first sixteenth of a bar, slightly louder on other
// beats, softer in between.
int AddTune(Part& part, const std::vector<TuneNote>& tune, int startTick, int transpose,
            int velocity, int beatsPerBar, double legato) {
  int pos = 0;
  const int bar16 = beatsPerBar * 4;
  const int total = TuneLength(tune);
  for (const TuneNote& t : tune) {
    if (t.key >= 0) {
      const int inBar = pos % bar16;
      int v = velocity + (inBar == 0 ? 8 : (inBar % 4 == 0 ? 2 : -5));
      // A swell to the middle of the tune and back.
      v += static_cast<int>(6 * std::sin(3.14159265358979 * pos / std::max(1, total)));
      // legato changes only how long a note sounds; the next one still starts at its written
      // place.
      const int len =
          std::max(kTicksPer16th / 2, static_cast<int>(t.sixteenths * kTicksPer16th * legato));
      part.notes.push_back(
          {startTick + pos * kTicksPer16th, len, t.key + transpose, std::clamp(v, 1, 127)});
    }
    pos += t.sixteenths;
  }
  return startTick + pos * kTicksPer16th;
}

void AddPad(Part& part, const Progression& p, int startTick, int low, int velocity) {
  int tick = startTick;
  for (const std::string& sym : p.chords) {
    const int len = p.sixteenthsEach * kTicksPer16th;
    for (int k : Voicing(ParseChord(sym), low)) part.notes.push_back({tick, len - 10, k, velocity});
    tick += len;
  }
}

void AddArpeggio(Part& part, const Progression& p, int startTick, int low, int velocity, int step,
                 const std::vector<int>& pattern) {
  int tick = startTick;
  for (const std::string& sym : p.chords) {
    const Chord c = ParseChord(sym);
    // The pattern indexes this voicing followed by its copy an octave higher, and wraps at the
    // end. A triad has six keys, 3 to 5 being the upper ones; a seventh chord has eight. pattern
    // must not be empty.
    std::vector<int> keys = Voicing(c, low);
    const std::vector<int> upper = Voicing(c, low + 12);
    keys.insert(keys.end(), upper.begin(), upper.end());
    const int steps = p.sixteenthsEach / step;
    for (int i = 0; i < steps; ++i) {
      const int idx = pattern[static_cast<std::size_t>(i) % pattern.size()];
      const int key = keys[static_cast<std::size_t>(idx) % keys.size()];
      const int v = velocity + (i == 0 ? 8 : 0) - (i % 2 ? 4 : 0);
      // Each note lasts two steps and so overlaps the next. A key that returns two steps later is
      // released and struck on the same tick, which relies on PutTrack placing note-offs first.
      part.notes.push_back({tick + i * step * kTicksPer16th, step * kTicksPer16th * 2, key, v});
    }
    tick += p.sixteenthsEach * kTicksPer16th;
  }
}

void AddBass(Part& part, const Progression& p, int startTick, int low, int velocity,
             int beatsPerBar, bool walking) {
  int tick = startTick;
  for (std::size_t i = 0; i < p.chords.size(); ++i) {
    const Chord c = ParseChord(p.chords[i]);
    int root = c.root;
    while (root < low) root += 12;
    const int fifth = root + 7;
    const int beats = p.sixteenthsEach / 4;
    if (!walking || beats < 2) {
      part.notes.push_back({tick, p.sixteenthsEach * kTicksPer16th - 20, root, velocity});
    } else {
      // Root on the first beat, fifth (or the third in three-four) later, a step towards the next
      // chord.
      for (int b = 0; b < beats; ++b) {
        // Outside three-four, C to F over four beats with low at 36 gives 36, 36, 43, 40, ending a
        // semitone below the next root. If the next root is lower, the approach is two semitones
        // above it. On a two-beat chord the fifth takes the place of the approach.
        int key = root;
        if (beatsPerBar == 3)
          key = b == 0 ? root : (b == 1 ? root + c.intervals[1] : fifth);
        else if (b == beats / 2)
          key = fifth;
        else if (b == beats - 1 && i + 1 < p.chords.size()) {
          int next = ParseChord(p.chords[i + 1]).root;
          while (next < low) next += 12;
          key = next > root ? next - 1 : (next < root ? next + 2 : root + 12 - 5);
        }
        part.notes.push_back({tick + b * kTicksPerQuarter, kTicksPerQuarter - 30, key,
                              velocity - (b == 0 ? 0 : 10)});
      }
    }
    tick += p.sixteenthsEach * kTicksPer16th;
  }
}

void AddDrums(Part& part, const std::vector<DrumLine>& pattern, int startTick, int bars,
              int velocity) {
  for (int bar = 0; bar < bars; ++bar) {
    for (const DrumLine& line : pattern) {
      // Each line takes its bar length from its own step count, so lines meant to stay together
      // need equal counts.
      const int barTicks = static_cast<int>(line.steps.size()) * kTicksPer16th;
      for (std::size_t i = 0; i < line.steps.size(); ++i) {
        const char s = line.steps[i];
        if (s == '.') continue;
        // An x is a full stroke, and any other character except a dot is a softer one. The
        // variation of -2 to +2 below comes from the step and bar numbers, so it repeats exactly:
        // step 0 gets -2 in bar 0 and +1 in bar 1.
        const int v = s == 'x' ? velocity : velocity - 28;
        part.notes.push_back(
            {startTick + bar * barTicks + static_cast<int>(i) * kTicksPer16th, kTicksPer16th,
             line.key,
             std::clamp(v + static_cast<int>((i * 7 + static_cast<std::size_t>(bar) * 3) % 5) - 2,
                        1, 127)});
      }
    }
  }
}

std::vector<TuneNote> HarmonyUnder(const std::vector<TuneNote>& tune, const Progression& p,
                                   int offset) {
  std::vector<TuneNote> out;
  int pos = offset;
  const int count = static_cast<int>(p.chords.size());
  for (const TuneNote& t : tune) {
    if (t.key < 0) {
      out.push_back(t);
    } else {
      // A negative position is an upbeat before the first chord and takes the last one; positions
      // past the end also stay on the last.
      int idx = pos >= 0 ? pos / p.sixteenthsEach : count - 1;
      idx = std::min(idx, count - 1);
      const Chord c = ParseChord(p.chords[static_cast<std::size_t>(idx)]);
      // Searches three to nine semitones below the melody. ParseChord's chords leave no gap wider
      // than five, so a tone is found: C5 (72) over C major passes 69 and 68 and stops at 67.
      int k = t.key - 3;
      for (; k > t.key - 10; --k) {
        const int pc = ((k - c.root) % 12 + 12) % 12;
        if (std::find(c.intervals.begin(), c.intervals.end(), pc) != c.intervals.end()) break;
      }
      out.push_back({k, t.sixteenths});
    }
    pos += t.sixteenths;
  }
  return out;
}

std::vector<std::uint8_t> WriteMidi(const Score& score) {
  std::vector<std::uint8_t> out{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
  const auto tracks = static_cast<std::uint16_t>(score.parts.size() + 1);
  out.push_back(static_cast<std::uint8_t>(tracks >> 8));
  out.push_back(static_cast<std::uint8_t>(tracks & 0xFF));
  out.push_back(static_cast<std::uint8_t>(kTicksPerQuarter >> 8));
  out.push_back(static_cast<std::uint8_t>(kTicksPerQuarter & 0xFF));
  int endTick = 0;
  for (const Part& p : score.parts)
    for (const Note& n : p.notes) endTick = std::max(endTick, n.tick + n.length);
  endTick += kTicksPerQuarter;  // let the last notes ring
  // Conductor track: title, metre, tempo map.
  std::vector<Event> conductor;
  conductor.push_back(Text(0, 0x03, score.title));
  conductor.push_back(Text(0, 0x02, "Arranged for Quillmoor; the melody is in the public domain."));
  conductor.push_back(Meta(0, 0x58, {static_cast<std::uint8_t>(score.beatsPerBar), 2, 24, 8}));
  for (const TempoChange& t : score.tempo) {
    // MIDI stores tempo as microseconds per quarter in three bytes: 120 beats a minute give
    // 500000, written 07 A1 20.
    const auto us = static_cast<std::uint32_t>(std::lround(60000000.0 / t.bpm));
    conductor.push_back(
        Meta(t.tick, 0x51,
             {static_cast<std::uint8_t>(us >> 16), static_cast<std::uint8_t>((us >> 8) & 0xFF),
              static_cast<std::uint8_t>(us & 0xFF)}));
  }
  PutTrack(out, conductor, endTick);
  for (const Part& p : score.parts) {
    std::vector<Event> ev;
    const auto ch = static_cast<std::uint8_t>(p.channel & 0x0F);
    ev.push_back(Text(0, 0x03, p.name));
    ev.push_back(
        {0, 1, {static_cast<std::uint8_t>(0xB0 | ch), 7, static_cast<std::uint8_t>(p.volume)}});
    ev.push_back(
        {0, 1, {static_cast<std::uint8_t>(0xB0 | ch), 10, static_cast<std::uint8_t>(p.pan)}});
    ev.push_back(
        {0, 1, {static_cast<std::uint8_t>(0xB0 | ch), 91, static_cast<std::uint8_t>(p.reverb)}});
    // Channel 9, counted from 0, is percussion in General MIDI, where the key chooses the drum, so
    // no program is sent.
    if (p.channel != 9)
      ev.push_back(
          {0, 1, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(p.program)}});
    for (const Note& n : p.notes) {
      // Data bytes must stay below 128, or they would read as status bytes. Velocity is at least 1
      // because a note-on with 0 means a note-off.
      const auto key = static_cast<std::uint8_t>(std::clamp(n.key, 0, 127));
      ev.push_back({n.tick,
                    2,
                    {static_cast<std::uint8_t>(0x90 | ch), key,
                     static_cast<std::uint8_t>(std::clamp(n.velocity, 1, 127))}});
      ev.push_back({n.tick + n.length, 0, {static_cast<std::uint8_t>(0x80 | ch), key, 64}});
    }
    PutTrack(out, ev, endTick);
  }
  return out;
}

// Adds up the stretches between tempo changes, with 120 beats a minute until the first. Four
// quarters at 120 and two at 60 last 2 + 2 seconds. The extra quarter that WriteMidi appends is
// not counted.
double ScoreSeconds(const Score& score) {
  int endTick = 0;
  for (const Part& p : score.parts)
    for (const Note& n : p.notes) endTick = std::max(endTick, n.tick + n.length);
  std::vector<TempoChange> tempo = score.tempo;
  std::sort(tempo.begin(), tempo.end(),
            [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  double seconds = 0, bpm = 120;
  int last = 0;
  for (const TempoChange& t : tempo) {
    if (t.tick >= endTick) break;
    seconds += (t.tick - last) / static_cast<double>(kTicksPerQuarter) * 60 / bpm;
    last = t.tick;
    bpm = t.bpm;
  }
  return seconds + (endTick - last) / static_cast<double>(kTicksPerQuarter) * 60 / bpm;
}

}  // namespace qm::media
