/*
 * Builds four complete arrangements as note data. ComposeSong picks a builder by number; each
 * builder parses its melodies from text, sets chord progressions against them, makes its parts,
 * fills them section by section through shared helpers and ends with a tempo list. Sections meet
 * only because tune, progression and bar offsets agree in length, so a change to one needs the
 * others changed too. Tunes and progressions count in sixteenths, while start positions and
 * hand-written notes count in ticks.
 */
#include "songs.h"

#include <stdexcept>

namespace qm::media {

namespace {

// General MIDI programs and drum keys used here.
enum Program {
  // Programs count from 0, as in a MIDI program change message, so each is one below its place in
  // General MIDI lists that start at 1.
  kPiano = 0,
  kNylonGuitar = 24,
  kSteelGuitar = 25,
  kAcousticBass = 32,
  kFingerBass = 33,
  kFretlessBass = 35,
  kViolin = 40,
  kViola = 41,
  kCello = 42,
  kContrabass = 43,
  kHarp = 46,
  kTimpani = 47,
  kStrings = 48,
  kSlowStrings = 49,
  kChoir = 52,
  kTrumpet = 56,
  kFrenchHorn = 60,
  kOboe = 68,
  kFlute = 73,
  kRecorder = 74,
  kPanFlute = 75,
};
// On the percussion channel a key selects an instrument instead of a pitch, so these values go
// where other parts have note numbers.
enum DrumKey {
  kKick = 36,
  kSideStick = 37,
  kSnare = 38,
  kClosedHat = 42,
  kOpenHat = 46,
  kRide = 51,
  kTambourine = 54,
  kCrash = 49,
  kShaker = 70,
  kLowTom = 45,
};

// Bars count from 0, so the result is the tick where that bar starts, and also the length of that
// many bars: Bar(4, 3) is 12 quarters.
constexpr int Bar(int bar, int beatsPerBar) {
  return bar * beatsPerBar * kTicksPerQuarter;
}

// The part starts without notes. Program, volume and pan act on a whole MIDI channel, so parts of
// one song need different channels.
Part MakePart(const std::string& name, int channel, int program, int volume, int pan,
              int reverb = 60) {
  Part p;
  p.name = name;
  p.channel = channel;
  p.program = program;
  p.volume = volume;
  p.pan = pan;
  p.reverb = reverb;
  return p;
}

// Works on its own copy, so the caller's tune keeps its pitches.
std::vector<TuneNote> Transpose(std::vector<TuneNote> tune, int semitones) {
  // Negative keys stay as they are; shifted up, -1 plus 2 would become the real key 1.
  for (TuneNote& t : tune)
    if (t.key >= 0) t.key += semitones;
  return tune;
}

// The chord length carries over, so the result lasts `times` times as long; a count of zero or
// less gives no chords.
Progression Repeat(const Progression& p, int times) {
  Progression out{{}, p.sixteenthsEach};
  for (int i = 0; i < times; ++i)
    out.chords.insert(out.chords.end(), p.chords.begin(), p.chords.end());
  return out;
}

// 1. Ode to Joy (Beethoven), in D major: piano, then flute with a band, then brass and strings.
Score OdeToJoy() {
  Score s;
  s.title = "Ode to Joy";
  s.beatsPerBar = 4;
  const int bpb = 4;
  // Written in C, played in D.
  const auto tune = Transpose(
      ParseTune(
          "E5:4 E5:4 F5:4 G5:4 | G5:4 F5:4 E5:4 D5:4 | C5:4 C5:4 D5:4 E5:4 | E5:6 D5:2 D5:8 |"
          "E5:4 E5:4 F5:4 G5:4 | G5:4 F5:4 E5:4 D5:4 | C5:4 C5:4 D5:4 E5:4 | D5:6 C5:2 C5:8 |"
          "D5:4 D5:4 E5:4 C5:4 | D5:4 E5:2 F5:2 E5:4 C5:4 | D5:4 E5:2 F5:2 E5:4 D5:4 | C5:4 D5:4 "
          "G4:8 |"
          "E5:4 E5:4 F5:4 G5:4 | G5:4 F5:4 E5:4 D5:4 | C5:4 C5:4 D5:4 E5:4 | D5:6 C5:2 C5:8 |"),
      2);
  // Two chords a bar.
  const Progression verse{
      {"D", "D", "A", "A", "D", "A",   "A",  "A", "D", "D", "A", "A", "D", "A", "A", "D",
       "A", "D", "A", "D", "A", "F#m", "Bm", "A", "D", "D", "A", "A", "D", "A", "A", "D"},
      8};
  // Four chords of 16 sixteenths fill four bars of four-four, which is why the first verse starts
  // at Bar(4).
  const Progression intro{{"D", "G", "D", "A"}, 16};
  Part lead1 = MakePart("Piano melody", 0, kPiano, 104, 58);
  Part lead2 = MakePart("Flute", 1, kFlute, 100, 70);
  Part lead3 = MakePart("Trumpet", 2, kTrumpet, 92, 60);
  Part horn = MakePart("French horn", 3, kFrenchHorn, 84, 44);
  Part pad = MakePart("Strings", 4, kStrings, 78, 40, 80);
  Part arp = MakePart("Piano", 5, kPiano, 80, 80);
  Part bass = MakePart("Bass", 6, kFingerBass, 96, 64, 20);
  // Channel 9, counted from 0, is General MIDI's percussion channel; the program is left at 0
  // because the keys choose the drums.
  Part drums = MakePart("Drums", 9, 0, 88, 64, 30);

  // Each verse is 16 bars: the tune has 16, and 32 chords of 8 sixteenths make 256 sixteenths,
  // also 16 bars. Hence the starts at 4, 20 and 36 and the end at 52.
  const int v1 = Bar(4, bpb), v2 = Bar(20, bpb), v3 = Bar(36, bpb), end = Bar(52, bpb);
  AddPad(pad, intro, 0, 57, 58);
  // Eight steps of 2 sixteenths span one 16-sixteenth chord, so the figure starts afresh with each
  // chord. The verses change chord every 8 sixteenths and so use four steps.
  AddArpeggio(arp, intro, 0, 50, 62, 2, {0, 1, 2, 3, 4, 3, 2, 1});
  AddBass(bass, intro, 0, 38, 80, bpb, false);

  AddTune(lead1, tune, v1, 0, 88, bpb);
  AddPad(pad, verse, v1, 57, 50);
  AddBass(bass, verse, v1, 38, 84, bpb, false);

  AddTune(lead2, tune, v2, 12, 90, bpb);
  AddArpeggio(arp, verse, v2, 50, 60, 2, {0, 2, 1, 3});
  AddPad(pad, verse, v2, 57, 42);
  AddBass(bass, verse, v2, 38, 88, bpb, true);
  // A pattern has one character per sixteenth, 16 to a bar here, and is repeated for 16 bars to
  // cover the verse.
  AddDrums(
      drums,
      {{kKick, "x.......x.x....."}, {kSnare, "....x.......x..."}, {kClosedHat, "x.o.x.o.x.o.x.o."}},
      v2, 16, 84);

  AddTune(lead3, tune, v3, 0, 96, bpb);
  // The horn line is derived from the melody and the verse chords, so it follows edits to either.
  AddTune(horn, HarmonyUnder(tune, verse, 0), v3, 0, 80, bpb);
  AddPad(pad, verse, v3, 62, 60);
  AddArpeggio(arp, verse, v3, 50, 58, 2, {0, 2, 1, 3});
  AddBass(bass, verse, v3, 38, 92, bpb, true);
  // The crash belongs to the first bar of the verse only, so that bar gets its own one-bar call.
  AddDrums(drums,
           {{kCrash, "x..............."},
            {kKick, "x.....x.x.x....."},
            {kSnare, "....x.......x..o"},
            {kOpenHat, "..x...x...x...x."},
            {kClosedHat, "x...x...x...x..."}},
           v3, 1, 92);
  // The same groove without the crash fills the other 15 bars, starting one bar later; 1 + 15
  // keeps the verse at 16.
  AddDrums(drums,
           {{kKick, "x.....x.x.x....."},
            {kSnare, "....x.......x..o"},
            {kOpenHat, "..x...x...x...x."},
            {kClosedHat, "x...x...x...x..."}},
           v3 + Bar(1, bpb), 15, 92);

  // Ending: a last D major chord under a crash, slowing down.
  const Progression last{{"D", "D"}, 16};
  AddPad(pad, last, end, 57, 70);
  AddArpeggio(arp, {{"D"}, 16}, end, 50, 64, 2, {0, 1, 2, 3, 4, 5, 4, 3});
  // Hand-written notes give start, length, key and velocity. Trumpet 74, horn 66 and bass 38 are
  // D, F sharp and D, and stopping 60 ticks short of two bars leaves a small gap at the end.
  lead3.notes.push_back({end, Bar(2, bpb) - 60, 74, 96});
  horn.notes.push_back({end, Bar(2, bpb) - 60, 66, 84});
  bass.notes.push_back({end, Bar(2, bpb) - 60, 38, 96});
  drums.notes.push_back({end, kTicksPerQuarter, kCrash, 96});
  drums.notes.push_back({end, kTicksPerQuarter, kKick, 96});
  // Each entry is a tick and the tempo from there on, in rising order: the slowing begins two bars
  // before the final chord.
  s.tempo = {{0, 112}, {end - Bar(2, bpb), 106}, {end - Bar(1, bpb), 98}, {end, 80}};
  // The list copies the parts, so notes must be added before this line to be in the score.
  s.parts = {lead1, lead2, lead3, horn, pad, arp, bass, drums};
  return s;
}

// 2. Greensleeves (traditional), in A minor, three-four: recorder and guitar, then strings.
Score Greensleeves() {
  Score s;
  s.title = "Greensleeves";
  s.beatsPerBar = 3;
  const int bpb = 3;
  // The tune starts with a one-beat pickup and ends one beat short, so rounds join seamlessly.
  const auto tune = ParseTune(
      "A4:4 | C5:8 D5:4 | E5:6 F5:2 E5:4 | D5:8 B4:4 | G4:6 A4:2 B4:4 | C5:8 A4:4 | A4:6 G#4:2 "
      "A4:4 | B4:8 G#4:4 | E4:8 A4:4 |"
      "C5:8 D5:4 | E5:6 F5:2 E5:4 | D5:8 B4:4 | G4:6 A4:2 B4:4 | C5:6 B4:2 A4:4 | G#4:6 F#4:2 "
      "G#4:4 | A4:12 | A4:12 |"
      "G5:12 | G5:6 F#5:2 E5:4 | D5:8 B4:4 | G4:6 A4:2 B4:4 | C5:8 A4:4 | A4:6 G#4:2 A4:4 | B4:8 "
      "G#4:4 | E4:12 |"
      "G5:12 | G5:6 F#5:2 E5:4 | D5:8 B4:4 | G4:6 A4:2 B4:4 | C5:6 B4:2 A4:4 | G#4:6 F#4:2 G#4:4 | "
      "A4:12 | A4:8");
  // One chord a bar for 32 bars. The tune matches: a pickup of 4, 31 bars of 12 and a last 8 make
  // 384 sixteenths, or 32 x 12.
  const Progression round{
      {"Am", "C",  "G", "Em", "Am", "E", "E", "E", "Am", "C",  "G", "Em", "Am", "E", "Am", "Am",
       "C",  "Em", "G", "Em", "Am", "E", "E", "E", "C",  "Em", "G", "Em", "Am", "E", "Am", "Am"},
      12};
  const Progression intro{{"Am", "E", "Am", "E"}, 12};
  Part recorder = MakePart("Recorder", 0, kRecorder, 100, 60);
  Part violin = MakePart("Violin", 1, kViolin, 100, 70, 80);
  Part flute = MakePart("Flute", 2, kFlute, 82, 40, 80);
  Part guitar = MakePart("Guitar", 3, kNylonGuitar, 100, 50);
  Part strings = MakePart("Strings", 4, kSlowStrings, 76, 80, 90);
  Part bass = MakePart("Cello", 5, kCello, 92, 56);
  Part perc = MakePart("Percussion", 9, 0, 76, 64, 40);

  const std::vector<int> arpPattern = {0, 2, 4, 3, 2, 1};  // six eighths a bar
  const int r1 = Bar(4, bpb), r2 = Bar(36, bpb), end = Bar(68, bpb);
  AddArpeggio(guitar, intro, 0, 45, 70, 2, arpPattern);
  AddBass(bass, intro, 0, 33, 70, bpb, false);

  // Starting a quarter early puts the pickup before the bar line and the first full bar on r1,
  // together with its chord. The round then ends a beat before r2, just where the violin's pickup
  // begins.
  AddTune(recorder, tune, r1 - kTicksPerQuarter, 0, 86, bpb, 0.9);
  AddArpeggio(guitar, round, r1, 45, 66, 2, arpPattern);
  AddBass(bass, round, r1, 33, 74, bpb, false);
  // Percussion enters halfway through the first round, at bar 20, and its 16 bars end exactly at
  // r2.
  AddDrums(perc, {{kLowTom, "x..........."}, {kShaker, "o.o.o.o.o.o."}}, r1 + Bar(16, bpb), 16, 70);

  AddTune(violin, tune, r2 - kTicksPerQuarter, 0, 88, bpb, 0.97);
  // The -4 is the pickup in sixteenths: the tune begins that far ahead of the first chord, and
  // without it the harmony would be matched against chords a beat out of step.
  AddTune(flute, HarmonyUnder(tune, round, -4), r2 - kTicksPerQuarter, 12, 70, bpb, 0.95);
  AddArpeggio(guitar, round, r2, 45, 64, 2, arpPattern);
  AddPad(strings, round, r2, 52, 52);
  AddBass(bass, round, r2, 33, 80, bpb, true);
  AddDrums(perc,
           {{kLowTom, "x.......o..."}, {kTambourine, "....x...x..."}, {kShaker, "o.o.o.o.o.o."}},
           r2, 32, 74);

  // Ending: the A minor chord held, slowing.
  AddArpeggio(guitar, {{"Am", "Am"}, 12}, end, 45, 64, 2, {0, 1, 2, 3, 4, 5});
  // One chord of 24 sixteenths sounds for both closing bars without being struck again, while the
  // guitar above splits the same span into two chords of 12.
  AddPad(strings, {{"Am"}, 24}, end, 52, 58);
  violin.notes.push_back({end, Bar(2, bpb) - 40, 69, 82});
  bass.notes.push_back({end, Bar(2, bpb) - 40, 33, 86});
  s.tempo = {{0, 92}, {end - Bar(1, bpb), 84}, {end, 70}};
  s.parts = {recorder, violin, flute, guitar, strings, bass, perc};
  return s;
}

// 3. Canon in D (Pachelbel): three violins in canon over the ground bass, harp and timpani.
Score CanonInD() {
  Score s;
  s.title = "Canon in D";
  s.beatsPerBar = 4;
  const int bpb = 4;
  // Eight chords of 8 sixteenths make 64, or four bars, the length of each line below and of
  // `cycle`. That equal length lets any line sound over any other.
  const Progression ground{{"D", "A", "Bm", "F#m", "G", "D", "G", "A"}, 8};
  const std::vector<std::vector<TuneNote>> lines = {
      ParseTune("F#5:8 E5:8 | D5:8 C#5:8 | B4:8 A4:8 | B4:8 C#5:8"),
      ParseTune("D5:4 F#5:4 A5:4 G5:4 | F#5:4 D5:4 F#5:4 E5:4 | D5:4 B4:4 D5:4 A4:4 | G4:4 B4:4 "
                "A4:4 G4:4"),
      ParseTune(
          "D5:2 C#5:2 D5:2 D4:2 C#4:2 A4:2 E4:2 F#4:2 | D4:2 D5:2 C#5:2 B4:2 C#5:2 F#5:2 A5:2 B5:2 "
          "|"
          "G5:2 F#5:2 E5:2 G5:2 F#5:2 E5:2 D5:2 C#5:2 | B4:2 A4:2 G4:2 F#4:2 E4:2 G4:2 F#4:2 E4:2"),
      ParseTune("F#5:4 A5:4 E5:4 A5:4 | D5:4 F#5:4 C#5:4 E5:4 | B4:4 D5:4 A4:4 D5:4 | B4:4 D5:4 "
                "C#5:4 E5:4"),
  };
  // Indexes into `lines`. All three voices take the same order, so the canon comes from their
  // staggered starts alone.
  const std::vector<int> order = {0, 1, 2, 3, 1, 2};
  const int cycle = Bar(4, bpb);
  Part v1 = MakePart("Violin I", 0, kViolin, 100, 36, 90);
  Part v2 = MakePart("Violin II", 1, kViolin, 96, 92, 90);
  Part v3 = MakePart("Viola", 2, kViola, 94, 64, 90);
  Part cello = MakePart("Cello", 3, kCello, 100, 54, 80);
  Part contra = MakePart("Contrabass", 4, kContrabass, 84, 70, 80);
  Part harp = MakePart("Harp", 5, kHarp, 86, 76, 80);
  Part pad = MakePart("Strings", 6, kSlowStrings, 64, 64, 100);
  Part timp = MakePart("Timpani", 7, kTimpani, 84, 64, 70);

  // One cycle of bass alone, two more for the later entries of the second and third voice, and six
  // for the lines in `order` give 9. A longer order needs a larger count.
  constexpr int kCycles = 9;
  AddBass(cello, Repeat(ground, kCycles), 0, 38, 84, bpb, false);
  // The repeat count drops by the number of cycles the part waits, so contrabass and harp finish
  // together with the cello.
  AddBass(contra, Repeat(ground, kCycles - 1), cycle, 26, 76, bpb, false);
  AddPad(pad, Repeat(ground, kCycles), 0, 57, 44);
  AddArpeggio(harp, Repeat(ground, kCycles - 2), cycle * 2, 50, 60, 2, {0, 1, 2, 3});
  // Pointers, so that the loop adds notes to the parts themselves and not to copies.
  Part* voices[] = {&v1, &v2, &v3};
  for (int v = 0; v < 3; ++v) {
    for (std::size_t i = 0; i < order.size(); ++i) {
      // Voice v enters one cycle after the voice before it. The viola (v = 2) plays its last line
      // (i = 5) in cycle 8, which ends exactly at `end`.
      const int start = cycle * (1 + v + static_cast<int>(i));
      AddTune(*voices[v], lines[static_cast<std::size_t>(order[i])], start, v == 2 ? -12 : 0,
              80 + 2 * static_cast<int>(i), bpb, 0.97);
    }
  }
  // Timpani mark each bar once the three voices play, on the tonic and dominant.
  for (int c = 3; c < kCycles; ++c) {
    for (int bar = 0; bar < 4; ++bar) {
      // D sits in every chord that opens a bar of the ground; A answers on the A major chords.
      timp.notes.push_back(
          {cycle * c + Bar(bar, bpb), kTicksPerQuarter, 38, 70 + (bar == 0 ? 10 : 0)});
      // In bars 0 and 3 the second chord is A, so key 45, an A, falls on the third beat. Bars 1
      // and 2 have F#m and D there and get no second stroke.
      if (bar == 0 || bar == 3)
        timp.notes.push_back(
            {cycle * c + Bar(bar, bpb) + 2 * kTicksPerQuarter, kTicksPerQuarter, 45, 64});
    }
  }
  const int end = cycle * kCycles;
  // The ground stops on A, so this D major chord (D, F sharp, A, D) resolves it. It lies after the
  // last cycle and is written by hand in the parts.
  for (int k : {50, 54, 57, 62}) pad.notes.push_back({end, Bar(2, bpb) - 60, k, 60});
  cello.notes.push_back({end, Bar(2, bpb) - 60, 38, 90});
  contra.notes.push_back({end, Bar(2, bpb) - 60, 26, 84});
  v1.notes.push_back({end, Bar(2, bpb) - 60, 74, 84});
  v2.notes.push_back({end, Bar(2, bpb) - 60, 69, 80});
  v3.notes.push_back({end, Bar(2, bpb) - 60, 54, 80});
  harp.notes.push_back({end, Bar(2, bpb), 50, 80});
  timp.notes.push_back({end, kTicksPerQuarter * 2, 38, 90});
  s.tempo = {{0, 72}, {end - Bar(2, bpb), 68}, {end - Bar(1, bpb), 62}, {end, 52}};
  s.parts = {v1, v2, v3, cello, contra, harp, pad, timp};
  return s;
}

// 4. Amazing Grace ("New Britain"), in G, three-four: pan flute, cello, then choir and strings.
Score AmazingGrace() {
  Score s;
  s.title = "Amazing Grace";
  s.beatsPerBar = 3;
  const int bpb = 3;
  const auto tune = ParseTune(
      "D4:4 | G4:8 B4:2 G4:2 | B4:8 A4:4 | G4:8 E4:4 | D4:8 D4:4 | G4:8 B4:2 G4:2 | B4:8 A4:4 | "
      "D5:12 | D5:8 B4:4 |"
      "D5:8 B4:2 G4:2 | B4:8 A4:4 | G4:8 E4:4 | D4:8 D4:4 | G4:8 B4:2 G4:2 | B4:8 A4:4 | G4:12 | "
      "G4:8");
  // Sixteen chords of one bar each, matching the tune: a pickup of 4, 15 bars of 12 and a last 8
  // make 192 sixteenths.
  const Progression verse{
      {"G", "G", "C", "G", "G", "Em", "D", "D7", "G", "G7", "C", "G", "G", "D", "G", "G"}, 12};
  const Progression intro{{"G", "C", "G", "D"}, 12};
  Part flute = MakePart("Pan flute", 0, kPanFlute, 100, 60, 90);
  Part cello = MakePart("Cello", 1, kCello, 100, 50, 80);
  Part choir = MakePart("Choir", 2, kChoir, 100, 64, 100);
  Part oboe = MakePart("Oboe", 3, kOboe, 80, 80, 80);
  Part guitar = MakePart("Guitar", 4, kSteelGuitar, 92, 40, 60);
  Part strings = MakePart("Strings", 5, kStrings, 76, 84, 100);
  Part bass = MakePart("Bass", 6, kFretlessBass, 92, 64, 40);
  Part drums = MakePart("Drums", 9, 0, 70, 64, 50);

  const int v1 = Bar(4, bpb), v2 = Bar(20, bpb), v3 = Bar(36, bpb), end = Bar(52, bpb);
  const std::vector<int> arp = {0, 1, 2, 4, 3, 2};
  AddPad(strings, intro, 0, 55, 48);
  AddArpeggio(guitar, intro, 0, 43, 66, 2, arp);

  // As the tune ends a beat short of 16 bars, the next verse can start its own pickup a quarter
  // before v2 without overlapping this one.
  AddTune(flute, tune, v1 - kTicksPerQuarter, 12, 88, bpb, 0.95);
  AddArpeggio(guitar, verse, v1, 43, 64, 2, arp);
  AddBass(bass, verse, v1, 31, 76, bpb, false);

  AddTune(cello, tune, v2 - kTicksPerQuarter, 0, 92, bpb, 0.98);
  AddArpeggio(guitar, verse, v2, 43, 62, 2, arp);
  AddPad(strings, verse, v2, 55, 46);
  AddBass(bass, verse, v2, 31, 80, bpb, true);
  AddDrums(drums, {{kKick, "x..........."}, {kSideStick, "....o...o..."}, {kRide, "x...x...x..."}},
           v2, 16, 70);

  AddTune(choir, tune, v3 - kTicksPerQuarter, 12, 92, bpb, 1.0);
  // The oboe harmony takes the same early start as the choir, and -4 lines its notes up with the
  // verse chords.
  AddTune(oboe, HarmonyUnder(tune, verse, -4), v3 - kTicksPerQuarter, 12, 72, bpb, 0.98);
  AddPad(strings, verse, v3, 55, 56);
  AddArpeggio(guitar, verse, v3, 43, 62, 2, arp);
  AddBass(bass, verse, v3, 31, 84, bpb, true);
  AddDrums(drums, {{kKick, "x.......o..."}, {kSnare, "....o...o..."}, {kRide, "x...x...x..."}}, v3,
           16, 76);

  AddPad(strings, {{"G"}, 24}, end, 55, 60);
  AddArpeggio(guitar, {{"G", "G"}, 12}, end, 43, 62, 2, {0, 1, 2, 3, 4, 5});
  // Choir and bass hold G for two bars less 40 ticks, over the two-bar string and guitar chords.
  choir.notes.push_back({end, Bar(2, bpb) - 40, 67, 86});
  bass.notes.push_back({end, Bar(2, bpb) - 40, 31, 84});
  s.tempo = {{0, 76}, {end - Bar(1, bpb), 70}, {end, 58}};
  s.parts = {flute, cello, choir, oboe, guitar, strings, bass, drums};
  return s;
}

}  // namespace

// Builds a new score on every call; nothing is cached between calls.
Score ComposeSong(int n) {
  switch (n) {
    case 1:
      return OdeToJoy();
    case 2:
      return Greensleeves();
    case 3:
      return CanonInD();
    case 4:
      return AmazingGrace();
    default:
      // Numbers outside 1 ... 4 end here, so a caller never receives an empty score for a bad
      // number.
      throw std::runtime_error("no such song");
  }
}

}  // namespace qm::media
