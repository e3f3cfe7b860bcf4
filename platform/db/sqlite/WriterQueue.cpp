#include "platform/db/sqlite/WriterQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <random>
#include <thread>

namespace db {

namespace {

constexpr int kTurnByte = 0;
constexpr int kWaitingByte = 1;
constexpr int kLongWaitByte = 2;
// A writer waiting this long goes before those that came later: it holds the long-wait
// byte, and while anyone does, only such writers try for the turn.
constexpr auto kLongWait = std::chrono::milliseconds(50);
// How long a writer that just had its turn leaves the next one to those waiting.
constexpr auto kHandOverLimit = std::chrono::milliseconds(50);

flock Range(int byte, short type) {
  flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  lock.l_pid = 0;  // open-file-description locks require 0
  return lock;
}

// Short, uneven pauses: waiters do not wake in step, and the turn is taken soon after it
// is free.
void Pause(int round) {
  thread_local std::minstd_rand random{std::random_device{}()};
  const int ceiling = round < 8 ? 200 + round * 100 : 1000;
  std::this_thread::sleep_for(std::chrono::microseconds(100 + random() % ceiling));
}

}  // namespace

WriterQueue::WriterQueue(const QString& databasePath) {
  const QByteArray path = (databasePath + QStringLiteral("-lock")).toUtf8();
  fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
}

WriterQueue::~WriterQueue() {
  if (fd_ >= 0) ::close(fd_);
}

bool WriterQueue::Lock(int byte, short type, bool test) const {
  flock lock = Range(byte, type);
  if (test) {
    if (fcntl(fd_, F_OFD_GETLK, &lock) != 0) return false;
    return lock.l_type == F_UNLCK;
  }
  return fcntl(fd_, F_OFD_SETLK, &lock) == 0;
}

void WriterQueue::Unlock(int byte) const {
  flock lock = Range(byte, F_UNLCK);
  fcntl(fd_, F_OFD_SETLK, &lock);
}

bool WriterQueue::Held(int byte, short type) const {
  return !Lock(byte, type, true);
}

bool WriterQueue::Enter(Clock::time_point deadline) {
  if (fd_ < 0 || inTurn_) return true;
  // Our last turn ended with others waiting: one of them goes first.
  if (handOver_) {
    handOver_ = false;
    const auto limit = std::min(deadline, Clock::now() + kHandOverLimit);
    for (int round = 0; Clock::now() < limit; ++round) {
      if (Held(kTurnByte, F_WRLCK) || !Held(kWaitingByte, F_WRLCK)) break;
      Pause(0);
    }
  }
  const bool announced = Lock(kWaitingByte, F_RDLCK);
  const auto since = Clock::now();
  bool longWait = false;
  bool entered = false;
  for (int round = 0;; ++round) {
    if (!longWait && Clock::now() - since >= kLongWait) longWait = Lock(kLongWaitByte, F_RDLCK);
    if ((longWait || !Held(kLongWaitByte, F_WRLCK)) && Lock(kTurnByte, F_WRLCK)) {
      entered = true;
      break;
    }
    if (Clock::now() >= deadline) break;
    Pause(round);
  }
  if (longWait) Unlock(kLongWaitByte);
  if (announced) Unlock(kWaitingByte);
  inTurn_ = entered;
  return entered;
}

void WriterQueue::Leave() {
  if (fd_ < 0 || !inTurn_) return;
  Unlock(kTurnByte);
  inTurn_ = false;
  handOver_ = Held(kWaitingByte, F_WRLCK);
}

}  // namespace db
