// The session's termination signals: a self-pipe for the orderly end, and a watchdog for the
// places where nothing looks at the pipe.
#include "saver/host/session_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace qm::saver {

namespace {

constexpr std::array<int, 3> kSignals = {SIGTERM, SIGINT, SIGHUP};

int pipeFds[2] = {-1, -1};
volatile sig_atomic_t writeFd = -1;
volatile sig_atomic_t received = 0;  // the first signal's number; 0 while none came

std::array<struct sigaction, kSignals.size()> savedActions{};
struct sigaction savedAlarm {};

std::unique_ptr<QSocketNotifier> notifier;
std::function<void()> onSignalHandler;

// Ends the process as the first signal's default action would have.
void EndAsTheSignalWould() {
  const int sig = received != 0 ? static_cast<int>(received) : SIGTERM;
  signal(sig, SIG_DFL);
  raise(sig);
  _exit(128 + sig);  // only should the signal be blocked
}

void OnTermination(int sig) {
  const int saved = errno;
  if (received != 0) EndAsTheSignalWould();  // a second signal: no more waiting
  received = sig;
  if (writeFd >= 0) {
    const char byte = static_cast<char>(sig);
    const ssize_t written = write(writeFd, &byte, 1);  // a full pipe already holds a wake-up
    static_cast<void>(written);
  }
  alarm(SessionSignals::kOrderlyEndSeconds);
  errno = saved;
}

void OnWatchdog(int) {
  EndAsTheSignalWould();
}

}  // namespace

SessionSignals::SessionSignals() {
  received = 0;
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    std::fprintf(stderr, "Quillmoor: no signal pipe: %s\n", std::strerror(errno));
    pipeFds[0] = pipeFds[1] = -1;
  }
  writeFd = pipeFds[1];

  struct sigaction sa {};
  sa.sa_handler = &OnTermination;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &sa, &savedActions[i]);
  struct sigaction alarmAction {};
  alarmAction.sa_handler = &OnWatchdog;
  sigemptyset(&alarmAction.sa_mask);
  sigaction(SIGALRM, &alarmAction, &savedAlarm);
}

SessionSignals::~SessionSignals() {
  for (std::size_t i = 0; i < kSignals.size(); ++i)
    sigaction(kSignals[i], &savedActions[i], nullptr);
  alarm(0);
  sigaction(SIGALRM, &savedAlarm, nullptr);
  writeFd = -1;
  notifier.reset();
  onSignalHandler = nullptr;
  for (int& fd : pipeFds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

int SessionSignals::WakeFd() {
  return pipeFds[0];
}

bool SessionSignals::Requested() {
  return received != 0;
}

void SessionSignals::AttachToEventLoop(std::function<void()> onSignal) {
  onSignalHandler = std::move(onSignal);
  if (pipeFds[0] < 0) return;
  notifier = std::make_unique<QSocketNotifier>(pipeFds[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
    char buf[16];
    while (read(pipeFds[0], buf, sizeof buf) > 0) {
    }
    notifier->setEnabled(false);  // one orderly end is enough
    if (onSignalHandler) onSignalHandler();
  });
}

}  // namespace qm::saver
