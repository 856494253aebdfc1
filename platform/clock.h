// The local clock. Tests inject a fixed clock; the program reads the system's.
#pragma once

namespace orna {

struct LocalDateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() const = 0;
};

class SystemClock final : public Clock {
 public:
  LocalDateTime Now() const override;
};

// A clock that always reads the same moment.
class FixedClock final : public Clock {
 public:
  explicit FixedClock(LocalDateTime at) : at_(at) {}
  LocalDateTime Now() const override { return at_; }
  void Set(LocalDateTime at) { at_ = at; }

 private:
  LocalDateTime at_;
};

}  // namespace orna
