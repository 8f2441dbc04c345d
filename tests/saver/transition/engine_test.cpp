// The engine: composition of the frame for each placement and the flag stamp, the draw of an
// enabled entry, the plain cut when none is enabled, and a picture that does not decode.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/jpeg.h"
#include "saver/transition/transition_list.h"
#include "tests/saver/transition/engine_fixture.h"

namespace qm::test::fx {
namespace {

using platform::kBlack;
using platform::Surface;
using transition::ComposeNextFrame;
using transition::StartRandomTransition;

// Expected pixels come from the decoder, since JPEG is lossy and the file does not hold exactly
// the pixels it was written from.
Surface Decoded(const std::string& file) {
  Surface s;
  platform::DecodeJpegFile(file, s);
  return s;
}

// The first pixel of the frame that differs from `want(x, y)`, as text ("" when none).
template <typename Want>
std::string FirstDifference(const Surface& frame, Want want) {
  for (int y = 0; y < frame.Height(); ++y)
    for (int x = 0; x < frame.Width(); ++x)
      if (frame.At(x, y) != want(x, y)) return std::to_string(x) + "," + std::to_string(y);
  return "";
}

TEST(ComposeNextFrame, RandomPlacementMovesA799x599BlockUnscaled) {
  const Surface photo = Decoded(PhotoFile());
  struct Case {
    int w, h;
    std::vector<int> script;
    int x, y;
  };
  // On 1024 x 768 the ranges are 224 and 168. The last case takes the highest draws, 223 and 167:
  // the block then fills columns 223 to 1021 and rows 167 to 765, still inside the frame. On 800 x
  // 600 both ranges are 0 and the block stays at the corner.
  for (const Case& c : {Case{800, 600, {}, 0, 0}, Case{1024, 768, {100, 50}, 100, 50},
                        Case{1024, 768, {223, 167}, 223, 167}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    Show show(c.w, c.h, Placement::Random, c.script);
    ComposeNextFrame(show.e, PhotoFile());
    EXPECT_EQ(show.random.Asked(), (std::vector<int>{c.w - 800, c.h - 600}));
    const Surface& frame = show.e.surfaces.copypic;
    ASSERT_EQ(frame.Width(), c.w);
    ASSERT_EQ(frame.Height(), c.h);
    EXPECT_EQ(FirstDifference(frame,
                              [&](int x, int y) {
                                const bool in =
                                    x >= c.x && x < c.x + 799 && y >= c.y && y < c.y + 599;
                                return in ? photo.At(x - c.x, y - c.y) : kBlack;
                              }),
              "");
  }
}

TEST(ComposeNextFrame, StretchLeavesTheLastColumnAndRowBlack) {
  const Surface photo = Decoded(PhotoFile());
  Show show(1024, 768, Placement::Stretch);
  // Grey in the old frame makes a column or row that was merely left alone differ from one painted
  // black.
  show.e.surfaces.copypic.Fill({0, 0, 1024, 768}, 0x777777);  // a previous frame
  ComposeNextFrame(show.e, PhotoFile());
  EXPECT_TRUE(show.random.Asked().empty());
  const Surface& frame = show.e.surfaces.copypic;
  EXPECT_EQ(FirstDifference(frame,
                            [&](int x, int y) {
                              if (x == 1023 || y == 767) return kBlack;
                              // The photograph is scaled onto 1023 x 767, and integer division
                              // leaves x as it is up to 1022: 1022 * 1024 / 1023 is still 1022. So
                              // photograph column 1023 and row 767 are the ones dropped.
                              return photo.At(x * 1024 / 1023, y * 768 / 767);
                            }),
            "");
  // 1024 columns onto 1023: exactly one photograph column is dropped.
  EXPECT_EQ(frame.At(0, 0), photo.At(0, 0));
  EXPECT_EQ(frame.At(1022, 766), photo.At(1022, 766));
}

TEST(ComposeNextFrame, PlainPlacementMakesTheFrameThePhotograph) {
  const Surface photo = Decoded(PhotoFile());
  // The frame takes the size of the photograph on larger and smaller screens alike, while the flag
  // slot is counted from the screen's right and bottom edges.
  for (auto [w, h] : {std::pair{1024, 768}, std::pair{1280, 1024}, std::pair{800, 600}}) {
    Show show(w, h, Placement::Plain);
    show.settings.ShowFlag = true;
    show.e.surfaces.flags = FlagStrip();
    ComposeNextFrame(show.e, PhotoFile());
    const Surface& frame = show.e.surfaces.copypic;
    ASSERT_EQ(frame.Width(), 1024);
    ASSERT_EQ(frame.Height(), 768);
    EXPECT_EQ(show.e.state.FlagX, w - 220);
    EXPECT_EQ(show.e.state.FlagY, h - 150);
    if (w == 1280) {
      // The slot (1060, 874) lies outside the 1024 x 768 frame: no flag reaches it.
      EXPECT_EQ(FirstDifference(frame, [&](int x, int y) { return photo.At(x, y); }), "");
    }
  }
}

TEST(ComposeNextFrame, FlagStampIs199x115ScaledOnto200x116) {
  const Surface strip = FlagStrip();
  for (bool withPicture : {true, false}) {
    SCOPED_TRACE(withPicture ? "picture" : "empty file name");
    Show show(1024, 768, Placement::Stretch);
    show.settings.ShowFlag = true;
    show.e.surfaces.flags = strip;
    const Surface photo = Decoded(PhotoFile());
    ComposeNextFrame(show.e, withPicture ? PhotoFile() : std::string());
    EXPECT_EQ(show.e.state.FlagX, 804);
    EXPECT_EQ(show.e.state.FlagY, 618);
    const Surface& frame = show.e.surfaces.copypic;
    EXPECT_EQ(FirstDifference(frame,
                              [&](int x, int y) {
                                // The 200 x 116 slot samples strip columns 0 to 198 and rows 0 to
                                // 114. Offset 1 gives 199 / 200 = 0, so column 0 appears twice;
                                // offset 199 gives column 198.
                                if (x >= 804 && x < 1004 && y >= 618 && y < 734)
                                  return strip.At((x - 804) * 199 / 200, (y - 618) * 115 / 116);
                                if (!withPicture || x == 1023 || y == 767) return kBlack;
                                return photo.At(x * 1024 / 1023, y * 768 / 767);
                              }),
              "");
  }
}

TEST(ComposeNextFrame, FlagClearStampsNothingAndLeavesFlagPositionAlone) {
  const Surface photo = Decoded(PhotoFile());
  Show show(1024, 768);
  // Marker values, which would become 804 and 618 if a flag were placed.
  show.e.state.FlagX = 7;
  show.e.state.FlagY = 9;
  show.e.surfaces.flags = FlagStrip();
  ComposeNextFrame(show.e, PhotoFile());
  EXPECT_EQ(show.e.state.FlagX, 7);
  EXPECT_EQ(show.e.state.FlagY, 9);
  // This pixel lies inside the slot that begins at (804, 618), where a stamp would show.
  EXPECT_EQ(show.Frame(900, 700), photo.At(900 * 1024 / 1023, 700 * 768 / 767));
}

TEST(ComposeNextFrame, SmallerPictureSitsTopLeftOnBlackStaging) {
  const std::string file = PhotoFile(640, 480);
  const Surface photo = Decoded(file);
  Show show(1024, 768, Placement::Plain);
  // Grey leftovers would show right of column 639 or below row 479 if the staging picture were not
  // blackened.
  show.e.surfaces.copiedPictureFromJPEG = Surface(1024, 768, 0x777777);  // an earlier photograph
  ComposeNextFrame(show.e, file);
  EXPECT_EQ(
      FirstDifference(show.e.surfaces.copiedPictureFromJPEG,
                      [&](int x, int y) { return x < 640 && y < 480 ? photo.At(x, y) : kBlack; }),
      "");
  EXPECT_EQ(
      FirstDifference(show.e.surfaces.copypic,
                      [&](int x, int y) { return show.e.surfaces.copiedPictureFromJPEG.At(x, y); }),
      "");
}

// Which entry a start routine ran, told by the first draw it makes after the choice.
struct MaskCase {
  const char* name;
  // Character k stands for entry k and enables it unless it is '0'.
  std::string mask;
  std::vector<int> script;       // for the draw of the position, then the entry's parameters
  std::vector<int> expectAsked;  // every R(n) of the start, in order
  int activeEffect;
};

class StartRandomTransitionMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(StartRandomTransitionMask, StartsTheEnabledEntry) {
  const MaskCase& c = GetParam();
  Show show(64, 48, Placement::Stretch, c.script);
  show.settings.TransEffects = c.mask;
  StartRandomTransition(show.e, PhotoFile());
  // The draws of the position and of the entry's parameters, in order; set-ups that shuffle draw
  // further.
  const auto& asked = show.random.Asked();
  // Guards the range below, which would run past the end if fewer draws had been made.
  ASSERT_GE(asked.size(), c.expectAsked.size());
  EXPECT_EQ(
      std::vector<int>(asked.begin(), asked.begin() + static_cast<long>(c.expectAsked.size())),
      c.expectAsked);
  EXPECT_TRUE(show.e.state.EffectRunning);
  EXPECT_EQ(show.e.state.ActiveEffect, c.activeEffect);
  // Nothing is drawn before the first step.
  EXPECT_EQ(show.Screen(10, 10), kOld);
}

std::string OnlyAt(int position, char c = '1', int length = 30) {
  std::string m(static_cast<std::size_t>(length), '0');
  m[static_cast<std::size_t>(position - 1)] = c;
  return m;
}

void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << c.name;
}

// A draw d selects position d + 1, and a disabled position is drawn again. only_entry_4 takes 0,
// 1, 2 in vain, then 3 picks entry 4, whose own draws are 60 and 30. The range is the mask length,
// at most 30: "0001" asks for 4, a mask of 34 characters asks for 30. An empty mask makes no such
// draw and goes straight to entry 1, whose draws are 60, 30, 2.
INSTANTIATE_TEST_SUITE_P(
    Engine, StartRandomTransitionMask,
    ::testing::Values(
        // Draws land on disabled positions 1, 2, 3 first, then on 4.
        MaskCase{"only_entry_4", OnlyAt(4), {0, 1, 2, 3, 0, 0}, {30, 30, 30, 30, 60, 30}, 1},
        MaskCase{"only_entry_17", OnlyAt(17), {16, 0, 0}, {30, 20, 25}, 17},
        MaskCase{"a_2_enables_entry_9", OnlyAt(9, '2'), {8, 0, 0}, {30, 10, 30}, 8},
        MaskCase{"any_character_but_0_enables", OnlyAt(30, 'x'), {29, 0, 0}, {30, 20, 10}, 30},
        MaskCase{"single_1", "1", {0, 0, 0, 0}, {1, 60, 30, 2}, 1},
        MaskCase{"empty_starts_entry_1", "", {0, 0, 0}, {60, 30, 2}, 1},
        MaskCase{"positions_beyond_30_are_never_drawn",
                 std::string(29, '0') + "1" + "1111",
                 {29, 0, 0},
                 {30, 20, 10},
                 30},
        MaskCase{
            "short_mask_draws_among_its_length", "0001", {3, 0, 0, 0, 0, 0, 0}, {4, 60, 30}, 1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(StartRandomTransition, OnlyEnabledEntriesEverStart) {
  Show show(64, 48, Placement::Stretch, {}, 99);
  show.settings.TransEffects = OnlyAt(16);
  show.settings.TransEffects[22] = '1';  // entries 16 and 23
  for (int i = 0; i < 40; ++i) {
    StartRandomTransition(show.e, "");
    // Entry 16 is a wipe and runs as effect 13, a number it shares with entries 13 to 15; entry 23
    // runs as effect 23.
    EXPECT_TRUE(show.e.state.ActiveEffect == 13 || show.e.state.ActiveEffect == 23);
  }
}

TEST(StartRandomTransition, NothingEnabledCutsToTheNewPicture) {
  // Three ways to have nothing enabled: a full mask of zeros, ones that stand beyond position 30,
  // and a short mask of zeros. None may draw a position, since drawing again until an enabled one
  // turns up could not end.
  for (const std::string& mask :
       {std::string(30, '0'), std::string(30, '0') + "1111", std::string("000")}) {
    SCOPED_TRACE(mask);
    Show show(1280, 1024, Placement::Plain);
    show.settings.TransEffects = mask;
    // A start routine sets the timer, so an unchanged 5000 shows that none has run.
    show.timer.SetInterval(5000);
    StartRandomTransition(show.e, PhotoFile());
    EXPECT_TRUE(show.random.Asked().empty());
    EXPECT_FALSE(show.e.state.EffectRunning);
    EXPECT_EQ(show.e.state.ActiveEffect, 0);
    EXPECT_EQ(show.timer.Interval(), 5000);
    show.ExpectCovered();  // the 1024 x 768 photograph at once, the border untouched
    ASSERT_EQ(show.e.damage.Rects().size(), 1u);
    // The damage covers the photograph, not the 1280 x 1024 screen, as nothing else changed.
    EXPECT_EQ(show.e.damage.Rects()[0], (Rect{0, 0, 1024, 768}));
  }
}

TEST(StartRandomTransition, AnUnreadablePictureLeavesTheScreenAndStateAlone) {
  const std::filesystem::path dir = std::filesystem::path(PhotoFile()).parent_path();
  const std::string corrupt = (dir / "corrupt.jpg").string();
  // The first bytes are those of a real JPEG file, so the failure comes from the data after them
  // and not from a missing signature.
  std::ofstream(corrupt, std::ios::binary) << "\xFF\xD8\xFF\xE0 not really a picture";
  const std::string missing = (dir / "missing.jpg").string();
  // One entry of every family.
  for (int entry : {1, 8, 11, 13, 17, 20, 23, 27, 0}) {
    for (const std::string& file : {corrupt, missing}) {
      SCOPED_TRACE("entry " + std::to_string(entry) + " " + file);
      Show show(320, 200);
      show.settings.TransEffects = entry ? OnlyAt(entry) : std::string(30, '0');
      show.timer.SetInterval(5000);
      // The exception must leave no trace: state, interval, damage and both surfaces are still as
      // the constructor and the lines above set them.
      EXPECT_THROW(StartRandomTransition(show.e, file), platform::JpegError);
      EXPECT_FALSE(show.e.state.EffectRunning);
      EXPECT_EQ(show.e.state.ActiveEffect, 0);
      EXPECT_EQ(show.timer.Interval(), 5000);
      EXPECT_TRUE(show.e.damage.Empty());
      EXPECT_EQ(FirstDifference(show.e.surfaces.Image1, [](int, int) { return kOld; }), "");
      EXPECT_EQ(FirstDifference(show.e.surfaces.copypic, [](int, int) { return kBlack; }), "");
    }
  }
}

// A frame made beforehand (the user's own pictures): every family, and the cut when none is
// enabled, reveals exactly that frame with the flag stamped on it, and no file is read.
TEST(StartRandomTransitionOnPreparedFrame, RevealsTheFrameItHoldsWithTheFlag) {
  const Surface strip = FlagStrip();
  for (int entry : {1, 8, 11, 13, 17, 20, 23, 27, 0}) {
    SCOPED_TRACE("entry " + std::to_string(entry));
    Show show(1024, 768, Placement::Random);
    show.settings.ShowFlag = true;
    show.settings.TransEffects = entry ? OnlyAt(entry) : std::string(30, '0');
    show.e.surfaces.flags = strip;
    Surface& frame = show.e.surfaces.copypic;
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x) frame.Set(x, y, FramePixel(x, y));
    transition::StartRandomTransitionOnPreparedFrame(show.e);
    // The mark does not outlast the start it was meant for.
    EXPECT_FALSE(show.e.framePrepared);
    EXPECT_TRUE(show.e.surfaces.copiedPictureFromJPEG.IsEmpty()) << "no staging picture";
    ASSERT_EQ(frame.Width(), 1024);
    ASSERT_EQ(frame.Height(), 768);
    EXPECT_EQ(show.e.state.EffectRunning, entry != 0);
    // With entry 0 the cut is already done, so Run makes no call and just confirms that no effect
    // is active.
    show.Run();
    EXPECT_EQ(FirstDifference(show.e.surfaces.Image1,
                              [&](int x, int y) {
                                if (x >= 804 && x < 1004 && y >= 618 && y < 734)
                                  return strip.At((x - 804) * 199 / 200, (y - 618) * 115 / 116);
                                return FramePixel(x, y);
                              }),
              "");
  }
}

TEST(Engine, StepTableServesEveryEffectNumberOnce) {
  for (int active = 0; active <= 40; ++active) {
    int rows = 0;
    // Each comparison adds 0 or 1, so a gap in the table gives 0 and an overlap 2. Number 0 means
    // no effect and, like 31 to 40, must match no row.
    for (const auto& row : transition::StepTable())
      rows += active >= row.FirstEffect && active <= row.LastEffect;
    EXPECT_EQ(rows, active >= 1 && active <= 30 ? 1 : 0) << active;
  }
}

TEST(Engine, TransitionListNamesAreTheChecklistTexts) {
  const auto list = transition::TransitionList();
  ASSERT_EQ(list.size(), 30u);
  // Show::Start finds an entry by its position in the list, so the stored number has to be the
  // index plus one.
  for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].Entry, static_cast<int>(i) + 1);
  EXPECT_EQ(list[0].Name, "Curtain - Horizontal");
  // The space at the end belongs to the text.
  EXPECT_EQ(list[2].Name, "Multiple Curtains - Horizontal ");
  EXPECT_EQ(list[15].Name, "Block Triangular Wipe");
  EXPECT_EQ(list[24].Name, "Interlace - Horizontal to the Right");
  EXPECT_EQ(list[29].Name, "Block Dissolve - Upward");
}

TEST(Engine, ClearDisplayBlacksTheScreenAndSizesTheFrame) {
  Show show(50, 40);
  // The show was made at 50 x 40 and its damage cleared, so the new sizes and the single rectangle
  // come from this call.
  transition::ClearDisplay(show.e, 30, 20);
  EXPECT_EQ(show.e.surfaces.Image1.Width(), 30);
  EXPECT_EQ(show.e.surfaces.copypic.Height(), 20);
  EXPECT_EQ(show.Screen(29, 19), kBlack);
  ASSERT_EQ(show.e.damage.Rects().size(), 1u);
  EXPECT_EQ(show.e.damage.Rects()[0], (Rect{0, 0, 30, 20}));
}

TEST(Engine, DamagePastItsCapacityMergesIntoTheBoundingBox) {
  transition::DamageList d;
  // Fills the list with rectangles of one pixel side by side, reaching x = 512. The next one no
  // longer fits and they all become one box: right edge 512 from the row, bottom 9 from the last
  // rectangle. The empty one added after that must not change it.
  for (int i = 0; i < static_cast<int>(transition::DamageList::kCapacity); ++i)
    d.Add({i, 0, i + 1, 1});
  d.Add({0, 5, 1, 9});
  d.Add({});  // empty: ignored
  ASSERT_EQ(d.Rects().size(), 1u);
  EXPECT_EQ(d.Rects()[0], (Rect{0, 0, 512, 9}));
}

}  // namespace
}  // namespace qm::test::fx
