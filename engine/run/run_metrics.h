// The five metrics of the run state that outlive a run. A run overwrites a
// metric only when it gets to the step that computes it; one that stops
// earlier leaves the value of the run before it, which every host shows as
// that run's figure. Hosts that spread the runs of one sequence over several
// run states (orna-cli --jobs, the Python module under Dask) must carry those
// values over themselves, in the order of the sequence; the run says which
// metrics it computed, so that none of them has to guess.
#pragma once

#include <cstdint>

#include "engine/run/fixed4.h"
#include "engine/run/run_state.h"

namespace orna {

enum class Metric : std::uint8_t { AvgWordLength, LowShare, HighShare, ShareDifference, ShareRatio };

inline constexpr Metric kRunMetrics[] = {Metric::AvgWordLength, Metric::LowShare, Metric::HighShare,
                                         Metric::ShareDifference, Metric::ShareRatio};

// Which of the metrics a run wrote.
class MetricSet {
 public:
  void Add(Metric m) { bits_ |= Bit(m); }
  bool Has(Metric m) const { return (bits_ & Bit(m)) != 0; }
  bool operator==(const MetricSet&) const = default;

 private:
  static std::uint8_t Bit(Metric m) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(m)); }
  std::uint8_t bits_ = 0;
};

// The run state's field that holds the metric.
inline Fixed4& MetricIn(RunState& state, Metric m) {
  switch (m) {
    case Metric::AvgWordLength:
      return state.AvgWordLength;
    case Metric::LowShare:
      return state.LowShare;
    case Metric::HighShare:
      return state.HighShare;
    case Metric::ShareDifference:
      return state.ShareDifference;
    case Metric::ShareRatio:
      break;
  }
  return state.ShareRatio;
}

}  // namespace orna
