/*
 * Drives the protocol with a clock set by hand, so that each stamp is known in advance. A line
 * takes its stamp from the clock when it is added, is kept for the file form unless keeping is
 * switched off, and is passed to the append listeners. The closing line is two spaces with no
 * stamp.
 */
#include <gtest/gtest.h>

#include "protocol/protocol.h"

namespace orna {
namespace {

TEST(Protocol, StampedLinesClosingLineAndFileForm) {
  FixedClock clock({2024, 12, 14, 9, 5, 7, 0});
  Protocol protocol(clock, RegionalSettings::Russian());
  std::vector<std::string> seen;
  const int id = protocol.OnAppend([&](const Protocol::Line& l) { seen.push_back(l.Text()); });
  protocol.AddProtocolLine("  one");
  clock.Set({2024, 12, 15, 0, 0, 0, 0});
  protocol.AddProtocolLine("  two");
  protocol.AddClosingLine();
  EXPECT_EQ(seen, (std::vector<std::string>{"14.12.2024 9:05:07  one", "15.12.2024  two", "  "}));
  EXPECT_EQ(protocol.FileBytes(), "14.12.2024 9:05:07  one\r\n15.12.2024  two\r\n  \r\n");

  bool cleared = false;
  protocol.OnClear([&] { cleared = true; });
  // Only the append listener is removed. The clear listener still fires, while the line added
  // afterwards is kept but no longer reaches seen, which stays at three.
  protocol.RemoveListener(id);
  protocol.Clear();
  protocol.AddProtocolLine("  three");
  EXPECT_TRUE(cleared);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(protocol.Lines().size(), 1u);
  protocol.Clear();
  EXPECT_EQ(protocol.FileBytes(), "");
}

TEST(Protocol, EachLineStampedWithItsOwnMoment) {
  // Lines within one second share their date-time text; midnight shows the
  // date alone only at a whole 0 ms.
  FixedClock clock({2024, 12, 15, 0, 0, 0, 0});
  Protocol protocol(clock, RegionalSettings::Russian());
  std::vector<std::string> seen;
  protocol.OnAppend([&](const Protocol::Line& l) { seen.push_back(l.stamp); });
  // The third moment steps back from 500 ms to 0 ms within the same second, so a stamp reused
  // merely because the second is unchanged would be wrong. The last one changes only the day.
  const LocalDateTime moments[] = {{2024, 12, 15, 0, 0, 0, 0},   {2024, 12, 15, 0, 0, 0, 500},
                                   {2024, 12, 15, 0, 0, 0, 0},   {2024, 12, 15, 0, 0, 1, 0},
                                   {2024, 12, 15, 0, 0, 1, 999}, {2024, 12, 16, 0, 0, 1, 999}};
  for (const LocalDateTime& t : moments) {
    clock.Set(t);
    protocol.AddProtocolLine("  x");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"15.12.2024", "15.12.2024 0:00:00", "15.12.2024", "15.12.2024 0:00:01",
                                            "15.12.2024 0:00:01", "16.12.2024 0:00:01"}));
}

TEST(Protocol, LinesNotKeptStillReachTheListeners) {
  FixedClock clock({2024, 12, 14, 9, 5, 7, 0});
  Protocol protocol(clock, RegionalSettings::Russian());
  // With keeping off, lines go to the listeners alone, in the same form as before.
  protocol.SetKeepsLines(false);
  std::vector<std::string> seen;
  protocol.OnAppend([&](const Protocol::Line& l) { seen.push_back(l.Text()); });
  protocol.AddProtocolLine("  one");
  protocol.AddClosingLine();
  EXPECT_EQ(seen, (std::vector<std::string>{"14.12.2024 9:05:07  one", "  "}));
  EXPECT_TRUE(protocol.Lines().empty());
}

}  // namespace
}  // namespace orna
