// The show's trace on stderr (QUILLMOOR_TRACE_TIMERS): lines gathered in memory and written in a
// few large writes, at most a second apart and whenever a caller asks, so that the trace costs the
// show little of the time it measures. What is left is written when the program ends.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace qm::platform {

class TraceLog {
 public:
  static TraceLog& Instance() {
    static TraceLog log;
    return log;
  }
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  // One line, printf style, without its line end.
  [[gnu::format(printf, 2, 3)]] void Line(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    buffer_.append(line, std::min(static_cast<std::size_t>(n), sizeof line - 1));
    buffer_ += '\n';
    if (std::chrono::steady_clock::now() - lastWrite_ > kMaxDelay || buffer_.size() > kMaxBuffer)
      Flush();
  }

  void Flush() {
    if (!buffer_.empty()) {
      std::fwrite(buffer_.data(), 1, buffer_.size(), stderr);
      std::fflush(stderr);
      buffer_.clear();
    }
    lastWrite_ = std::chrono::steady_clock::now();
  }

 private:
  static constexpr auto kMaxDelay = std::chrono::seconds(1);
  static constexpr std::size_t kMaxBuffer = 1 << 16;

  TraceLog() = default;
  ~TraceLog() { Flush(); }

  std::string buffer_;
  std::chrono::steady_clock::time_point lastWrite_ = std::chrono::steady_clock::now();
};

}  // namespace qm::platform
