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
