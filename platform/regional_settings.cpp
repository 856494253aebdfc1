/*
 * Picks date, time and decimal formats from the environment's locale and writes dates and times
 * with them as Windows-1251 text. FromEnvironment leaves a field at its default when the locale is
 * Russian, unset or cannot be loaded; an empty format then sends ShortDate and LongTime to their
 * fixed Russian forms, and a filled one to strftime.
 */
#include "platform/regional_settings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/cp1251.h"

namespace orna {
namespace {

bool IsRussianOrNone(const char* name) {
  if (name == nullptr || *name == '\0') return true;
  const std::string n(name);
  return n == "C" || n == "POSIX" || n.rfind("C.", 0) == 0 || n.rfind("ru", 0) == 0;
}

// LC_ALL wins over the category, and that over LANG; either of the first two counts as unset when
// empty. The result may be null, which IsRussianOrNone accepts.
const char* LocaleName(const char* category) {
  if (const char* all = std::getenv("LC_ALL"); all && *all) return all;
  if (const char* cat = std::getenv(category); cat && *cat) return cat;
  return std::getenv("LANG");
}

std::string Format(const std::string& format, const LocalDateTime& t) {
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0: March 2024 is 124 and 2.
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  char buf[128];
  const size_t n = std::strftime(buf, sizeof buf, format.c_str(), &tm);
  return cp1251::FromUtf8(std::string_view(buf, n));
}

}  // namespace

RegionalSettings RegionalSettings::FromEnvironment() {
  RegionalSettings s;
  const char* timeName = LocaleName("LC_TIME");
  if (!IsRussianOrNone(timeName)) {
    if (locale_t loc = newlocale(LC_TIME_MASK, timeName, nullptr)) {
      // Copied into the string before freelocale, as the pointer belongs to loc.
      s.shortDateFormat = nl_langinfo_l(D_FMT, loc);
      s.longTimeFormat = nl_langinfo_l(T_FMT, loc);
      freelocale(loc);
    }
  }
  const char* numericName = LocaleName("LC_NUMERIC");
  if (!IsRussianOrNone(numericName)) {
    if (locale_t loc = newlocale(LC_NUMERIC_MASK, numericName, nullptr)) {
      const char* sep = nl_langinfo_l(RADIXCHAR, loc);
      if (sep && *sep) s.decimalSeparator = cp1251::FromUtf8(sep);
      freelocale(loc);
    }
  }
  return s;
}

std::string RegionalSettings::ShortDate(const LocalDateTime& t) const {
  if (!shortDateFormat.empty()) return Format(shortDateFormat, t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", t.day, t.month, t.year);
  return buf;
}

std::string RegionalSettings::LongTime(const LocalDateTime& t) const {
  if (!longTimeFormat.empty()) return Format(longTimeFormat, t);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

std::string DateTimeText(const LocalDateTime& t, const RegionalSettings& settings) {
  // Half a second past midnight is not midnight: in the Russian form the text then ends in
  // 0:00:00.
  const bool midnight = t.hour == 0 && t.minute == 0 && t.second == 0 && t.millisecond == 0;
  if (midnight) return settings.ShortDate(t);
  return settings.ShortDate(t) + " " + settings.LongTime(t);
}

}  // namespace orna
