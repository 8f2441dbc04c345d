// The copy of one row piece between the frame and the screen that the engine's batched copies
// use. Inline, so that the benchmarks' ideal copier can copy with it too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/surface.h"

namespace qm::transition {

namespace detail {

// Sixteen bytes, four pixels, held in one vector register.
using Chunk = std::uint32_t __attribute__((vector_size(16)));

// The loaded value comes back through a reference, not as the return value: a 32-bit build
// without SSE returns a vector in memory instead of a register, which GCC warns is an ABI change
// (-Wpsabi). Inlined, both give the same code.
template <typename T>
inline void Load(T& v, const platform::Pixel* from) {
  std::memcpy(&v, from, sizeof v);
}
template <typename T>
inline void Store(platform::Pixel* to, const T& v) {
  std::memcpy(to, &v, sizeof v);
}

// Moves the first and the last `Half` pixels of a row piece of `count` pixels (Half <= count <=
// 2 Half), every load before the first store. The frame and the screen lie at the same offset
// within their memory pages, so a load after the first store would wait for it as if the two
// overlapped.
template <int Half>
inline void CopyHeadAndTail(platform::Pixel* to, const platform::Pixel* from, int count) {
  const auto last = static_cast<std::size_t>(count - Half);
  if constexpr (Half == 2) {
    std::uint64_t head, tail;
    Load(head, from);
    Load(tail, from + last);
    Store(to, head);
    Store(to + last, tail);
  } else if constexpr (Half == 4) {
    Chunk head, tail;
    Load(head, from);
    Load(tail, from + last);
    Store(to, head);
    Store(to + last, tail);
  } else {
    static_assert(Half == 8);
    Chunk h0, h1, t0, t1;
    Load(h0, from);
    Load(h1, from + 4);
    Load(t0, from + last);
    Load(t1, from + last + 4);
    Store(to, h0);
    Store(to + 4, h1);
    Store(to + last, t0);
    Store(to + last + 4, t1);
  }
}

}  // namespace detail

// Copies `count` pixels of one row between the two surfaces. Queued pieces are mostly a few
// pixels wide (grid cells, two-column bands), where a call into memcpy costs more than the copy.
inline void CopyRowPiece(platform::Pixel* to, const platform::Pixel* from, int count) {
  if (count == 1) {
    *to = *from;
  } else if (count <= 4) {
    detail::CopyHeadAndTail<2>(to, from, count);
  } else if (count <= 8) {
    detail::CopyHeadAndTail<4>(to, from, count);
  } else if (count <= 16) {
    detail::CopyHeadAndTail<8>(to, from, count);
  } else {
    std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(platform::Pixel));
  }
}

}  // namespace qm::transition
