// A fake of the show's media player (platform::MediaPlayer) that behaves as the show relies on:
// it opens an existing regular file (unless the test marks its name unplayable) once the device
// type is AutoSelect, plays until stopped or closed, and raises exactly one notification for
// every play that ends. The notifications queue up until the test delivers them, as the owner's
// event loop would. What the player was asked to do is kept in a Log that the test shares, so it
// outlives a player owned by the code under test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/media_player.h"
#include "platform/path_name.h"

namespace qm::test {

class FakePlayer final : public platform::MediaPlayer {
 public:
  struct Log {
    std::vector<std::string> calls;    // "open <name>", "play", "stop", "close"
    std::vector<std::string> played;   // file names of every play started
    std::set<std::string> unplayable;  // file names whose open fails
    int opens = 0, stops = 0, closes = 0;
    int pending = 0;  // notifications raised and not yet delivered
    std::function<void()> handler;
    std::function<void()> beforeStopOrClose;  // runs at every stop and close of an open device
  };

  explicit FakePlayer(std::shared_ptr<Log> shared = std::make_shared<Log>())
      : log(std::move(shared)) {}

  void SetDeviceType(DeviceType type) override { type_ = type; }
  DeviceType GetDeviceType() const override { return type_; }
  void SetFileName(const std::string& name) override { file_ = name; }
  const std::string& FileName() const override { return file_; }

  bool Open() override {
    Close();
    ++log->opens;
    log->calls.push_back("open " + Name());
    std::error_code ec;
    if (type_ != DeviceType::AutoSelect ||
        !std::filesystem::is_regular_file(platform::PathFromName(file_), ec) ||
        log->unplayable.count(Name()) != 0) {
      return false;
    }
    open_ = true;
    return true;
  }
  bool Play() override {
    if (!open_) return false;
    if (!playing_) {
      log->calls.push_back("play");
      log->played.push_back(Name());
    }
    playing_ = true;
    return true;
  }
  bool Stop() override {
    if (!open_) return false;
    ++log->stops;
    Record("stop");
    EndPlay();
    return true;
  }
  void Close() override {
    if (!open_) return;
    ++log->closes;
    Record("close");
    EndPlay();
    open_ = false;
  }
  Mode GetMode() const override {
    return !open_ ? Mode::NotReady : playing_ ? Mode::Playing : Mode::Stopped;
  }
  bool LastPlayFailed() const override { return last_failed_; }
  void SetOnNotify(std::function<void()> handler) override { log->handler = std::move(handler); }

  // The song plays to its end.
  void FinishSong() {
    ASSERT_TRUE(playing_);
    EndPlay();
  }
  // The song ends by itself at once, having played nothing.
  void FailSong() {
    ASSERT_TRUE(playing_);
    EndPlay();
    last_failed_ = true;
  }
  // Runs the queued notifications as the owner's event loop would; returns how many ran.
  int Deliver() {
    int delivered = 0;
    while (log->pending > 0 && delivered < 10000) {
      --log->pending;
      ++delivered;
      if (log->handler) log->handler();
    }
    return delivered;
  }
  bool Playing() const { return playing_; }

  std::shared_ptr<Log> log;

 private:
  std::string Name() const { return std::filesystem::path(file_).filename().string(); }
  void Record(const char* call) {
    log->calls.push_back(call);
    if (log->beforeStopOrClose) log->beforeStopOrClose();
  }
  void EndPlay() {
    if (playing_) ++log->pending;
    playing_ = false;
    last_failed_ = false;
  }

  DeviceType type_ = DeviceType::Sequencer;
  std::string file_;
  bool open_ = false;
  bool playing_ = false;
  bool last_failed_ = false;
};

}  // namespace qm::test
