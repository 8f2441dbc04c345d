// The rules of the Transitions page: the effects list and its mask, the seconds between pictures.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm::saver {

// The seconds box: 2 to 60, stepped by 1, 5 in a newly created dialog.
inline constexpr int kMinWait = 2;
inline constexpr int kMaxWait = 60;
inline constexpr int kWaitStep = 1;
inline constexpr int kInitialWait = 5;

// The entries of the effects list, entry n = effect n: the names of the transition list.
std::vector<std::string_view> EffectNames();

// The number the seconds box shows for a stored value: brought into 2 ... 60.
int ClampWait(int seconds);

// TransEffects as the effects list's marks give it: one "1" (checked) or "0" per entry, first
// to last.
std::string MaskFromMarks(int entries, const std::function<bool(int index)>& checked);

// The marks a mask gives: entry i (from 0) is checked when character i is "1" and unchecked
// otherwise, for the characters the mask has and the list's entries; entries past the mask's end
// are left alone.
void ShowMask(const std::string& mask, int entries,
              const std::function<void(int index, bool checked)>& setChecked);

}  // namespace qm::saver
