// Standard MIDI files for the internal songs: a small score model, arrangement helpers and the
// format-1 writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::media {

inline constexpr int kTicksPerQuarter = 480;
inline constexpr int kTicksPer16th = kTicksPerQuarter / 4;

struct Note {
  int tick, length, key, velocity;
};

struct Part {
  std::string name;
  int channel = 0;  // 9 is the General MIDI percussion channel
  int program = 0;  // General MIDI program 0 ... 127
  int volume = 100;
  int pan = 64;
  int reverb = 50;
  std::vector<Note> notes;
};

struct TempoChange {
  int tick;
  double bpm;
};

struct Score {
  std::string title;
  int beatsPerBar = 4;  // quarter-note beats
  std::vector<TempoChange> tempo;
  std::vector<Part> parts;
};

// "C", "Am", "G7", "F#m", "Bb", "Dm7", "Gsus4": a root pitch class and the chord's intervals.
struct Chord {
  int root = 0;
  std::vector<int> intervals;
};
Chord ParseChord(const std::string& symbol);

// A tune written as "E5:4 E5:4 F5:4 G5:4 R:4 ..." (pitch and length in sixteenths; R a rest;
// a trailing '~' on the length ties into the next note of the same pitch).
struct TuneNote {
  int key;  // MIDI key, -1 for a rest
  int sixteenths;
};
std::vector<TuneNote> ParseTune(const std::string& text);
int TuneLength(const std::vector<TuneNote>& tune);  // in sixteenths

// Places the tune at `startTick`, transposed by `transpose` semitones, with a gently shaped
// velocity (stronger on the beats, phrase swells). Returns the tick after its end.
int AddTune(Part& part, const std::vector<TuneNote>& tune, int startTick, int transpose,
            int velocity, int beatsPerBar, double legato = 0.92);

// Chord progression: one symbol per `sixteenthsEach`.
struct Progression {
  std::vector<std::string> chords;
  int sixteenthsEach;
};

// Accompaniment styles over a progression starting at `startTick`.
void AddPad(Part& part, const Progression& p, int startTick, int low, int velocity);
void AddArpeggio(Part& part, const Progression& p, int startTick, int low, int velocity,
                 int stepSixteenths, const std::vector<int>& pattern);
void AddBass(Part& part, const Progression& p, int startTick, int low, int velocity,
             int beatsPerBar, bool walking);
// Drum pattern repeated over `bars`: each string is one instrument, one character per sixteenth
// ('x' hit, 'o' soft hit, '.' rest), for example {36, "x.......x......."}.
struct DrumLine {
  int key;
  std::string steps;
};
void AddDrums(Part& part, const std::vector<DrumLine>& pattern, int startTick, int bars,
              int velocity);

// A second voice under the tune: for each note the nearest tone of the chord sounding then that
// lies at least a minor third below it. `offset` is where the tune starts relative to the
// progression, in sixteenths (negative for a pickup).
std::vector<TuneNote> HarmonyUnder(const std::vector<TuneNote>& tune, const Progression& p,
                                   int offset);

// The whole file (format 1, one conductor track and one track per part).
std::vector<std::uint8_t> WriteMidi(const Score& score);

// Length of the score in seconds, from its tempo map and its last note.
double ScoreSeconds(const Score& score);

}  // namespace qm::media
