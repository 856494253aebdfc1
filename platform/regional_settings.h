// The regional settings the analyser shows dates, times and decimals with.
// Under a Russian locale, and when the process has none (C or POSIX), the
// short date is dd.MM.yyyy, the long time H:mm:ss and the decimal separator a
// comma. Other locales take their formats from the C library.
#pragma once

#include <string>

#include "platform/clock.h"

namespace orna {

struct RegionalSettings {
  // strftime formats; empty means the Russian forms above.
  std::string shortDateFormat;
  std::string longTimeFormat;
  // Windows-1251 text put between the whole and the fractional part.
  std::string decimalSeparator = ",";

  static RegionalSettings Russian() { return {}; }
  // Read from the environment's locale (LC_TIME, LC_NUMERIC, LANG, LC_ALL).
  static RegionalSettings FromEnvironment();

  std::string ShortDate(const LocalDateTime& t) const;
  std::string LongTime(const LocalDateTime& t) const;
};

// The date-time text of a protocol line and of a proposed protocol file name:
// short date, one space, long time; at exactly midnight the date alone.
std::string DateTimeText(const LocalDateTime& t, const RegionalSettings& settings);

}  // namespace orna
