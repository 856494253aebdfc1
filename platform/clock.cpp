#include "platform/clock.h"

#include <chrono>
#include <ctime>

namespace orna {

LocalDateTime SystemClock::Now() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  // Every protocol line is stamped, tens of them a run: the conversion to
  // local time (the time zone's rules looked up each time) is made once a
  // second on each thread, and the same second is the same local time.
  thread_local std::time_t lastSeconds = -1;
  thread_local std::tm lastLocal{};
  if (seconds != lastSeconds) {
    localtime_r(&seconds, &lastLocal);
    lastSeconds = seconds;
  }
  const std::tm& local = lastLocal;
  LocalDateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec;
  t.millisecond = static_cast<int>(ms);
  return t;
}

}  // namespace orna
