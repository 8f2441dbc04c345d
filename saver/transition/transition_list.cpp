// The transition list and the step table. Entry numbers meet start and step routines here and
// nowhere else; a saved TransEffects names entries by their position in this list, so the order
// is fixed for good.
#include "saver/transition/transition_list.h"

#include <array>

#include "saver/transition/block_dissolves.h"
#include "saver/transition/curtains.h"
#include "saver/transition/interlaces.h"
#include "saver/transition/line_dissolves.h"
#include "saver/transition/move_in.h"
#include "saver/transition/outward_wipes.h"
#include "saver/transition/random_blocks.h"
#include "saver/transition/wipes.h"

namespace qm::transition {

namespace {

using FamilyStart = void (*)(Engine& e, const std::string& FileName, int entry);

// The start routine of one entry: its family's start with the entry number.
template <FamilyStart Start, int Entry>
void StartEntry(Engine& e, const std::string& FileName) {
  Start(e, FileName, Entry);
}

constexpr std::array<TransitionEntry, kTransitionCount> kTransitionList{{
    {1, "Curtain - Horizontal", StartEntry<StartCurtains, 1>},
    {2, "Curtain - Vertical", StartEntry<StartCurtains, 2>},
    {3, "Multiple Curtains - Horizontal ", StartEntry<StartCurtains, 3>},
    {4, "Multiple Curtains - Vertical", StartEntry<StartCurtains, 4>},
    {5, "Contracting Blocks - Small", StartEntry<StartCurtains, 5>},
    {6, "Contracting Blocks - Medium", StartEntry<StartCurtains, 6>},
    {7, "Contracting Blocks - Large", StartEntry<StartCurtains, 7>},
    {8, "Outward Wipe - Horizontal", StartEntry<StartOutwardWipe, 8>},
    {9, "Outward Wipe - Vertical", StartEntry<StartOutwardWipe, 9>},
    {10, "Outward Wipe - Cross", StartEntry<StartOutwardWipe, 10>},
    {11, "Move In - Horizontal", StartEntry<StartMoveIn, 11>},
    {12, "Move In - Vertical", StartEntry<StartMoveIn, 12>},
    {13, "Wipe - Horizontal", StartEntry<StartWipe, 13>},
    {14, "Wipe - Vertical", StartEntry<StartWipe, 14>},
    {15, "Wipe - Diagonal", StartEntry<StartWipe, 15>},
    {16, "Block Triangular Wipe", StartEntry<StartWipe, 16>},
    {17, "Dissolve - Horizontal Line", StartEntry<StartLineDissolve, 17>},
    {18, "Dissolve - Vertical Line", StartEntry<StartLineDissolve, 18>},
    {19, "Dissolve - Cross Lines", StartEntry<StartLineDissolve, 19>},
    {20, "Random Block Dissolve - Large", StartEntry<StartRandomBlockDissolve, 20>},
    {21, "Random Block Dissolve - Medium", StartEntry<StartRandomBlockDissolve, 21>},
    {22, "Random Block Dissolve - Small", StartEntry<StartRandomBlockDissolve, 22>},
    {23, "Interlace - Vertical Downward", StartEntry<StartInterlace, 23>},
    {24, "Interlace - Vertical Upward", StartEntry<StartInterlace, 24>},
    {25, "Interlace - Horizontal to the Right", StartEntry<StartInterlace, 25>},
    {26, "Interlace - Horizontal to the Left", StartEntry<StartInterlace, 26>},
    {27, "Block Dissolve - to the Right", StartEntry<StartBlockDissolve, 27>},
    {28, "Block Dissolve - to the Left", StartEntry<StartBlockDissolve, 28>},
    {29, "Block Dissolve - Downward", StartEntry<StartBlockDissolve, 29>},
    {30, "Block Dissolve - Upward", StartEntry<StartBlockDissolve, 30>},
}};

// ActiveEffect ranges: a start routine sets the first number of its row (Move In: the last), and
// the rest of a range selects the same step.
constexpr std::array<StepTableRow, 16> kStepTable{{
    {kCurtainsEffect, 7, StepCurtains},
    {kOutwardWipeEffect, 10, StepOutwardWipe},
    {11, kMoveInEffect, StepMoveIn},
    {kWipeEffect, 16, StepWipe},
    {17, 17, StepRowDissolve},
    {18, 18, StepColumnDissolve},
    {19, 19, StepCrossDissolve},
    {kRandomBlocksEffect, 22, StepRandomBlocks},
    {23, 23, StepInterlaceDown},
    {24, 24, StepInterlaceUp},
    {25, 25, StepInterlaceRight},
    {26, 26, StepInterlaceLeft},
    {27, 27, StepBlockDissolveRight},
    {28, 28, StepBlockDissolveLeft},
    {29, 29, StepBlockDissolveDown},
    {30, 30, StepBlockDissolveUp},
}};

}  // namespace

std::span<const TransitionEntry> TransitionList() {
  return kTransitionList;
}
std::span<const StepTableRow> StepTable() {
  return kStepTable;
}

}  // namespace qm::transition
