#pragma once

#include <QString>
#include <chrono>

// Takes turns among the writers of one database file, across processes and connections.
//
// SQLite hands its write lock to whoever asks at the moment it is free: a program that
// saves in a loop takes it again at once, and a writer polling behind it can wait out its
// whole busy timeout. The queue is a lock file beside the database ("<file>-lock") with
// open-file-description byte locks: the turn (byte 0, exclusive), the waiting room
// (byte 1, shared by everyone waiting for the turn) and the long wait (byte 2, shared by
// those waiting longer than 50 ms). A writer that ends its turn while others wait lets
// one of them take the next turn before it asks again, and while anyone waits long only
// those waiting long try for the turn, so a writer behind others gets its turn after a
// bounded number of theirs. The kernel drops a dead process's locks, so a crash never
// blocks the queue.
//
// Without the lock file (a folder that cannot be written), Enter always succeeds and
// the writers contend on SQLite's lock alone.
namespace db {

class WriterQueue {
 public:
  using Clock = std::chrono::steady_clock;

  explicit WriterQueue(const QString& databasePath);
  ~WriterQueue();
  WriterQueue(const WriterQueue&) = delete;
  WriterQueue& operator=(const WriterQueue&) = delete;

  // Waits for the turn until deadline; false when the deadline came first.
  bool Enter(Clock::time_point deadline);
  void Leave();
  bool Active() const { return fd_ >= 0; }

 private:
  bool Lock(int byte, short type, bool test = false) const;
  void Unlock(int byte) const;
  bool Held(int byte, short type) const;

  int fd_ = -1;
  bool inTurn_ = false;
  bool handOver_ = false;  // others were waiting when the last turn ended
};

}  // namespace db
