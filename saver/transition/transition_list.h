// The transition list (entry number, checklist name, start routine) and the step table
// (ActiveEffect range, step routine): the one place where effect numbers meet routines.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm::transition {

class Engine;

using StartRoutine = void (*)(Engine& e, const std::string& FileName);
using StepRoutine = void (*)(Engine& e);

inline constexpr int kTransitionCount = 30;

// The ActiveEffect that the start routines of a family set for all its entries; the others
// (17 ... 19, 23 ... 30) set their entry number. The step table maps each of them, with the rest
// of its range, to its step routine.
inline constexpr std::uint8_t kCurtainsEffect = 1;       // entries 1 ... 7
inline constexpr std::uint8_t kOutwardWipeEffect = 8;    // entries 8 ... 10
inline constexpr std::uint8_t kMoveInEffect = 12;        // entries 11, 12
inline constexpr std::uint8_t kWipeEffect = 13;          // entries 13 ... 16
inline constexpr std::uint8_t kRandomBlocksEffect = 20;  // entries 20 ... 22

struct TransitionEntry {
  int Entry;              // 1 ... 30, the position in TransEffects
  std::string_view Name;  // text of the settings dialog's checklist
  StartRoutine Start;
};

struct StepTableRow {
  int FirstEffect;  // ActiveEffect range served by Step, inclusive
  int LastEffect;
  StepRoutine Step;
};

std::span<const TransitionEntry> TransitionList();
std::span<const StepTableRow> StepTable();

}  // namespace qm::transition
