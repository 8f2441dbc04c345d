// The layouts and the rules hold their texts as UTF-8; the Qt frontends show them as QStrings.
#pragma once

#include <QString>
#include <string_view>

namespace qm {

inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace qm
