#include "saver/setup/transitions_rules.h"

#include <algorithm>

#include "saver/transition/transition_list.h"

namespace qm::saver {

std::vector<std::string_view> EffectNames() {
  std::vector<std::string_view> names;
  for (const transition::TransitionEntry& entry : transition::TransitionList())
    names.push_back(entry.Name);
  return names;
}

int ClampWait(int seconds) {
  return std::clamp(seconds, kMinWait, kMaxWait);
}

std::string MaskFromMarks(int entries, const std::function<bool(int index)>& checked) {
  std::string mask;
  for (int i = 0; i < entries; ++i) mask += checked(i) ? '1' : '0';
  return mask;
}

void ShowMask(const std::string& mask, int entries,
              const std::function<void(int index, bool checked)>& setChecked) {
  const int n = std::min(static_cast<int>(mask.size()), entries);
  for (int i = 0; i < n; ++i) setChecked(i, mask[static_cast<std::size_t>(i)] == '1');
}

}  // namespace qm::saver
