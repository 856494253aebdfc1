/*
 * Turns the outcome of a run into the words and drawing figures of a summary: a verdict line, a
 * path line and four panels. SummaryMaker::Make hands the same step figures to one method for each
 * panel, and these methods do not depend on each other's results. A panel whose stage was not
 * reached gets only a heading and a note from NotReached; a drawn one gets a note, a table and
 * scales or bars. The texts are UTF-8, so strings the run keeps in Windows-1251 are converted on
 * the way. Sides and votes follow the engine's fixed-point figures and stored votes, while doubles
 * serve only for drawing.
 */
#include "report/run_summary.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/cp1251.h"
#include "report/batch_table.h"

namespace orna::report {
namespace {

constexpr double kOpen = 1e9;  // the open end of a zone

// Fixed4 counts ten-thousandths, so 120000 becomes 12.0.
double Real(Fixed4 value) { return static_cast<double>(value) / 10000.0; }

std::string Spelled(RunStep step) { return std::string(StepSpelling(step)); }

std::string Trimmed(std::string text) {
  // Only ASCII blanks are listed, so no byte of a multi-byte UTF-8 character can match and be cut
  // off. A text of blanks alone becomes empty, which VerdictLines relies on to try its next
  // source.
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  return text.substr(start);
}

// A whole number with a no-break space between thousands, as Russian writes it.
std::string Grouped(long long n) {
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in where the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 and one before the 5. The test on i keeps 123 from starting with one.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += "\u00A0";
    out += digits[i];
  }
  return n < 0 ? "-" + out : out;
}

// A range round a boundary that holds every figure with room to spare, so
// that a figure just beside the boundary is still seen on its side of it.
std::pair<double, double> RangeAround(double boundary, const std::vector<double>& values, double minHalf,
                                      bool nonNegative) {
  // The half-width is 1.35 times the largest distance from the boundary, but at least minHalf.
  // With boundary 5, value 7 and minHalf 0.5 it is 2.7, giving 2.3 to 7.7.
  double half = minHalf;
  for (double v : values) half = std::max(half, std::abs(v - boundary) * 1.35);
  double low = boundary - half, high = boundary + half;
  // Shifts the range up instead of cutting it, so the width is kept: boundary 1 and value 3 give
  // −1.7 to 3.7, which becomes 0 to 5.4. The boundary is then no longer in the middle.
  if (nonNegative && low < 0) {
    high -= low;
    low = 0;
  }
  return {low, high};
}

// Builds one summary from a run it only borrows: the pointer and the reference must stay valid
// until Make returns. A null run means that no analysis has been made yet.
class SummaryMaker {
 public:
  SummaryMaker(const RunOutcome* run, const RegionalSettings& settings) : run_(run), settings_(settings) {}

  RunSummary Make() {
    RunSummary s;
    // Stands in for the figures of a null run, so the panel methods can read f without testing the
    // pointer. It has to live as long as f refers to it, that is to the end of Make.
    const StepFigures empty;
    const StepFigures& f = run_ ? run_->steps : empty;
    s.ran = run_ != nullptr;
    if (run_) s.verdict = run_->verdict;
    VerdictLines(s, f);
    WordLength(s.wordLength, f);
    GroupShares(s.groupShares, f);
    Votes(s.votes, f);
    SureGroups(s.sureGroups, f);
    return s;
  }

 private:
  std::string Show(Fixed4 value) const { return cp1251::ToUtf8(Fixed4ToText(value, settings_.decimalSeparator)); }

  // The verdict line follows the verdict and the step that decided it; the path line is pieced
  // together from the figures that exist, so it tells which stages ran and not only where the run
  // ended.
  void VerdictLines(RunSummary& s, const StepFigures& f) const {
    if (!run_) {
      s.verdictLine = "Анализ ещё не запускался";
      s.pathLine = "Сводка покажет последний текст, прошедший проверку входных данных.";
      return;
    }
    const RunOutcome& r = *run_;
    const std::string step = Spelled(r.decidedAt);
    switch (r.verdict) {
      case Verdict::Free:
        s.verdictLine = "Вердикт: художественный либо публицистический стиль (свободные книжные стили), шаг " + step;
        break;
      case Verdict::Formal:
        s.verdictLine = "Вердикт: научный либо официально-деловой стиль (формальные книжные стили), шаг " + step;
        break;
      case Verdict::Unclassified:
        s.verdictLine = "Вердикт: текст не удалось однозначно классифицировать, шаг " + step;
        break;
      case Verdict::None: {
        // The reason is looked for in turn: the step's own text, then the line the run stopped
        // with, then a fixed phrase, so the sentence never ends at the colon.
        std::string why = StepText(r, settings_);
        if (why.empty()) why = Trimmed(cp1251::ToUtf8(r.stoppedLine));
        if (why.empty()) why = "причина не названа";
        s.verdictLine = "Анализ остановлен: " + why;
        break;
      }
    }
    std::string path;
    if (!f.comparisons.empty()) {
      path = "Путь: сопоставление критериев (шаги 4.1–" + Spelled(RunStep::Comparison) + ")";
      // A second entry in comparisons, and below in votes, is there only when the topic refinement
      // led to a repeat, so the size alone tells whether to mention it.
      if (f.comparisons.size() > 1)
        path += " → уточнение по теме (" + Spelled(RunStep::TopicRefinement) + ") и повторное сопоставление";
      if (!f.votes.empty())
        path += " → расширенные списки (" + Spelled(RunStep::ExtendedWeakGroups) + "–" +
                Spelled(RunStep::ExtendedComparison) + ")";
      if (f.votes.size() > 1)
        path += " → уточнение по теме (" + Spelled(RunStep::ExtendedTopicRefinement) + ") и повторное голосование";
      if (f.reachedSureGroups)
        path +=
            " → надёжные группы (" + Spelled(RunStep::ReliableGroups) + "–" + Spelled(RunStep::FinalComparison) + ")";
      path += ".";
    }
    // A run stopped before its first comparison has no path, and then the reason stands alone;
    // otherwise it follows the path after a space.
    if (r.verdict == Verdict::None && !r.stoppedLine.empty()) {
      if (!path.empty()) path += ' ';
      path += "Причина: " + Trimmed(cp1251::ToUtf8(r.stoppedLine));
    }
    s.pathLine = path;
  }

  // Why a panel the run did not reach is empty: the gate that stopped the
  // run, in the run's own words, or that the verdict came earlier (unneeded:
  // the words that say so before the step, as the panel's heading agrees).
  std::string NotReached(const std::string& what, const std::string& unneeded) const {
    // The order matters: a missing run must be ruled out before run_ is read. A verdict explains
    // the gap better than a stop does, and only that branch uses the unneeded words. The stop line
    // is added as it stands, without a full stop of its own.
    if (!run_) return what + ": анализ ещё не запускался.";
    if (run_->verdict != Verdict::None)
      return what + ": " + unneeded + "вердикт вынесен на шаге " + Spelled(run_->decidedAt) + ".";
    if (!run_->stoppedLine.empty())
      return what + ": анализ остановлен раньше — " + Trimmed(cp1251::ToUtf8(run_->stoppedLine));
    return what + ": анализ до них не дошёл.";
  }

  // Places the average word length in one of three zones: below the gate, free or formal. The side
  // found here is used again in the point's label and in the table, so the three agree.
  void WordLength(WordLengthPanel& p, const StepFigures& f) const {
    p.heading = "Первый критерий: средняя длина слова";
    const std::optional<Fixed4> avg = f.avgWordLength;
    if (!avg) {
      p.note = NotReached("Не рассчитана", "не понадобилась, ");
      return;
    }
    p.drawn = true;
    std::string side;
    const std::string gateText = Show(kMinAvgWordLength), boundaryText = Show(kFormalAvgWordLength);
    // Compared as Fixed4, so the limits are exact: a value equal to the gate is not stopped, and
    // one equal to the boundary counts as free.
    if (*avg < kMinAvgWordLength) {
      p.note = Show(*avg) + " — меньше " + gateText + ": в тексте слишком мало полезного текста, анализ прерван.";
      side = "меньше " + gateText;
    } else if (*avg > kFormalAvgWordLength) {
      p.note = Show(*avg) + " — больше " + boundaryText + ": характерна для формальных стилей.";
      side = "формальные";
    } else {
      p.note = Show(*avg) + " — не больше " + boundaryText + ": характерна для свободных стилей.";
      side = "свободные";
    }
    const double value = Real(*avg);
    const double gate = Real(kMinAvgWordLength), boundary = Real(kFormalAvgWordLength);
    SummaryScale scale;
    scale.title = "букв на слово; граница — " + boundaryText;
    scale.boundary = boundary;
    // The range is first fitted round the boundary alone; the next step may lower its left end. A
    // value of 3.2 near the gate, for example, brings it down to 2.5 unless it is lower already.
    std::tie(scale.low, scale.high) = RangeAround(boundary, {value}, 0.5, true);
    // The gate's zone is drawn when the text is near it or below it.
    if (value < gate + 0.5) scale.low = std::min(scale.low, std::floor(value) - 0.5);
    // The zones meet at the gate and at the boundary and are open at both ends, so whatever range
    // is chosen above is covered without gaps.
    scale.zones = {{-kOpen, gate, SummarySide::Stopped, "меньше " + gateText},
                   {gate, boundary, SummarySide::Free, "свободные стили"},
                   {boundary, kOpen, SummarySide::Formal, "формальные стили"}};
    // The flag marks the figure that counts. There is a single figure here; on the other scales it
    // is the one of the last pass.
    scale.points = {{value, Show(*avg) + " → " + side, true}};
    p.scales.push_back(std::move(scale));
    p.table = SummaryTable{
        "Первый критерий",
        {"Показатель", "Значение", "Граница", "Вывод"},
        {{"Слов в тексте (шаг " + Spelled(RunStep::WordCount) + ")", f.wordCount ? Grouped(*f.wordCount) : "—", "", ""},
         {"Средняя длина слова (шаг " + Spelled(RunStep::AvgWordLength) + ")", Show(*avg), boundaryText, side}}};
  }

  // Shows the shares of weak and strong groups for each pass, then judges the last pass by the
  // difference of the two. A run stopped at the gate takes a shorter way, without a difference and
  // without a scale.
  void GroupShares(GroupSharesPanel& p, const StepFigures& f) const {
    p.heading = "Второй критерий: доли словарных групп";
    if (!f.stage3) {
      p.note = NotReached("Не рассчитаны", "не понадобились, ");
      return;
    }
    p.drawn = true;
    // The figures of each comparison: stage 3's, then those after the topic
    // refinement when it recomputed them. A run stopped at the stage-3 gate
    // has the two shares only.
    std::vector<std::pair<std::string, GroupFigures>> passes;
    if (f.comparisons.empty()) passes.push_back({"этап 3", *f.stage3});
    // The first comparison used the stage 3 figures and a later one the refined figures, so the
    // index gives the pass its name. Two comparisons give two passes, in the order they were run.
    for (size_t i = 0; i < f.comparisons.size(); ++i)
      passes.push_back({i == 0 ? "этап 3" : "после уточнения по теме (шаг " + Spelled(RunStep::TopicRefinement) + ")",
                        f.comparisons[i].groups});
    const bool withDifference = f.stage3Complete;
    for (const auto& [name, g] : passes)
      p.passes.push_back({name, Real(g.lowShare), Real(g.highShare), Show(g.lowShare), Show(g.highShare)});
    p.barsTitle = "доля слов, %";
    p.barNames = {"слабые", "сильные"};

    // The note speaks of the last pass only, since its figures replaced the earlier ones.
    const GroupFigures& last = passes.back().second;
    std::string note = "Слабые группы " + Show(last.lowShare) + " %, сильные " + Show(last.highShare) + " %";
    if (!withDifference)
      note += ": обе доли меньше " + Show(kMinGroupShare) + " % — похоже на текст не на русском языке, анализ прерван.";
    else if (last.shareDifference > kNeutralShareDifference)
      note += ", разность " + Show(last.shareDifference) + " больше " + Show(kNeutralShareDifference) +
              " — формальные стили.";
    else if (last.shareDifference < kNeutralShareDifference)
      note += ", разность " + Show(last.shareDifference) + " меньше " + Show(kNeutralShareDifference) +
              " — свободные стили.";
    else
      note += ", разность равна " + Show(kNeutralShareDifference) + " — вывода нет.";
    if (passes.size() > 1)
      note += " Тема сняла конфликтующие группы, доли пересчитаны (шаг " + Spelled(RunStep::TopicRefinement) + ").";
    p.note = note;

    // One row for each pass; the difference is a dash when the run stopped before computing it, so
    // that an unset figure is not shown as a result.
    SummaryTable table{"Второй критерий", {"Проход", "Слабые, %", "Сильные, %", "Разность"}, {}};
    for (const auto& [name, g] : passes)
      table.rows.push_back({name, Show(g.lowShare), Show(g.highShare), withDifference ? Show(g.shareDifference) : "—"});
    p.table = std::move(table);

    if (!withDifference) {
      // Only a stopped run gets the gate's line across its bars. The method returns here because
      // the scale below needs the difference, which this run does not have.
      p.gate = Real(kMinGroupShare);
      p.gateName = "порог " + Show(kMinGroupShare) + " %";
      return;
    }
    // The difference, on its own scale round its boundary.
    SummaryScale scale;
    std::vector<double> values;
    for (size_t i = 0; i < passes.size(); ++i) {
      const Fixed4 d = passes[i].second.shareDifference;
      values.push_back(Real(d));
      scale.points.push_back({Real(d), Show(d), i + 1 == passes.size()});
    }
    const double boundary = Real(kNeutralShareDifference);
    scale.title = "разность долей слабых и сильных групп; граница — " + Show(kNeutralShareDifference);
    scale.boundary = boundary;
    // The difference can be negative, so the range may reach below zero; it extends at least 1.0
    // to each side of the boundary.
    std::tie(scale.low, scale.high) = RangeAround(boundary, values, 1.0, false);
    scale.zones = {{-kOpen, boundary, SummarySide::Free, "свободные"},
                   {boundary, kOpen, SummarySide::Formal, "формальные"}};
    p.scales.push_back(std::move(scale));
  }

  // Explains the three votes on the extended lists. The votes and the verdict are read from the
  // figures the engine stored and not worked out again; only the comparison signs and the zones
  // restate its rule, so a change of that rule must be made here too.
  void Votes(VotesPanel& p, const StepFigures& f) const {
    p.heading = "Расширенные списки: три голоса (шаг 4.10)";
    if (f.votes.empty()) {
      p.note = NotReached("Не понадобились", "");
      return;
    }
    p.drawn = true;
    const VoteFigures& last = f.votes.back();
    // Each vote is 1 for free and 0 for formal, so the sum is the number of votes for the free
    // styles: 1, 0 and 1 give 2.
    const int free = last.differenceVote + last.highShareVote + last.ratioVote;
    const auto vote = [](std::uint8_t v) { return std::string(v ? "за свободные" : "за формальные"); };
    const GroupFigures& g = last.groups;
    // Each sign is chosen by the stored vote, not by comparing again. The difference votes free at
    // or below its boundary, the other two at or above theirs.
    std::string note = "Разность " + Show(g.shareDifference) + (last.differenceVote ? " ≤ " : " > ") +
                       Show(kFormalShareDifference) + " — " + vote(last.differenceVote) + "; сильные группы " +
                       Show(g.highShare) + " %" + (last.highShareVote ? " ≥ " : " < ") + Show(kFreeHighShare) +
                       " % — " + vote(last.highShareVote) + "; отношение " + Show(g.shareRatio) +
                       (last.ratioVote ? " ≥ " : " < ") + Show(kFreeShareRatio) + " — " + vote(last.ratioVote) +
                       ". Голосов за свободные стили: " + std::to_string(free) + " из " + std::to_string(kVoteCount) +
                       " — " + StylesWords(last.secondVerdict != 0) + ".";
    if (f.votes.size() > 1)
      note += " Тема сняла конфликтующие группы, голосование повторено (шаг " +
              Spelled(RunStep::ExtendedTopicRefinement) + ").";
    p.note = note;

    // Each vote with the passes' figures and its own boundary; the side that
    // votes free is where the engine's rule puts it.
    struct Vote {
      // Pointers to members let the same loops read any of the three figures, and the vote cast on
      // it, from any pass.
      Fixed4 GroupFigures::*figure;
      std::uint8_t VoteFigures::*cast;
      Fixed4 boundary;
      bool freeBelow;  // free at or below the boundary, else at or above it
      std::string title, name;
      bool nonNegative;
    };
    // The difference is the only one that votes free below its boundary and the only one that may
    // be negative, so its two flags are the reverse of the others'.
    const Vote votes[] = {
        {&GroupFigures::shareDifference, &VoteFigures::differenceVote, kFormalShareDifference, true,
         "разность долей; граница — " + Show(kFormalShareDifference), "Разность долей", false},
        {&GroupFigures::highShare, &VoteFigures::highShareVote, kFreeHighShare, false,
         "доля сильных групп, %; граница — " + Show(kFreeHighShare) + " %", "Доля сильных групп, %", true},
        {&GroupFigures::shareRatio, &VoteFigures::ratioVote, kFreeShareRatio, false,
         "отношение долей; граница — " + Show(kFreeShareRatio), "Отношение долей", true},
    };
    for (const Vote& v : votes) {
      SummaryScale scale;
      std::vector<double> values;
      for (size_t i = 0; i < f.votes.size(); ++i) {
        const Fixed4 figure = f.votes[i].groups.*v.figure;
        values.push_back(Real(figure));
        scale.points.push_back({Real(figure), Show(figure), i + 1 == f.votes.size()});
      }
      const double b = Real(v.boundary);
      scale.title = v.title;
      scale.boundary = b;
      // The least half-width grows with the boundary: a boundary of 4 gets at least 2 on each
      // side, one of 0.6 gets 0.5.
      std::tie(scale.low, scale.high) = RangeAround(b, values, std::max(0.5, b * 0.5), v.nonNegative);
      // freeBelow swaps the two zones round the boundary: when true, free runs from the open left
      // end up to b and formal from b on; when false, the other way round.
      scale.zones = {{v.freeBelow ? -kOpen : b, v.freeBelow ? b : kOpen, SummarySide::Free, "за свободные"},
                     {v.freeBelow ? b : -kOpen, v.freeBelow ? kOpen : b, SummarySide::Formal, "за формальные"}};
      p.scales.push_back(std::move(scale));
    }
    SummaryTable table{"Три голоса", {"Голос", "Значение", "Граница", "Голос отдан"}, {}};
    for (size_t i = 0; i < f.votes.size(); ++i)
      for (const Vote& v : votes) {
        // With a repeated vote the table has six rows, three for each pass, and the prefix tells
        // them apart; with a single vote it would only be noise.
        const std::string pass =
            f.votes.size() > 1 ? (i == 0 ? "шаг 4.10: " : "шаг " + Spelled(RunStep::ExtendedTopicRefinement) + ": ")
                               : "";
        table.rows.push_back(
            {pass + v.name, Show(f.votes[i].groups.*v.figure), Show(v.boundary), vote(f.votes[i].*v.cast)});
      }
    p.table = std::move(table);
  }

  // Shows each reliable group's share against its threshold. Two cases leave the panel undrawn:
  // the step was not reached, or it was reached with no group left, which counts as formal and is
  // said in the note.
  void SureGroups(SureGroupsPanel& p, const StepFigures& f) const {
    p.heading = "Надёжные словарные группы (шаг 4.13)";
    if (!f.reachedSureGroups) {
      p.note = NotReached("Не понадобились", "");
      return;
    }
    if (f.sureGroups.empty()) {
      p.note = "Ни одна группа не взята (все совпали с темой, или список пуст) — формальные стили.";
      return;
    }
    p.drawn = true;
    // Not zero here, since an empty list has already returned. The engine's own
    // ReliableGroupsSayFree turns the hits and this total into the styles named in the note.
    const auto total = static_cast<std::int64_t>(f.sureGroups.size());
    p.note = "Порог достигнут у " + std::to_string(f.sureGroupHits) + " из " + std::to_string(total) +
             " групп (нужно больше половины) — " + StylesWords(ReliableGroupsSayFree(f.sureGroupHits, total)) + ".";
    p.axisTitle = "доля слов, %; у группы: доля / порог";
    p.shareName = "доля, %";
    p.thresholdName = "порог, %";
    SummaryTable table{"Надёжные группы", {"Группа", "Доля, %", "Порог, %", "Слов", "Порог достигнут"}, {}};
    // Whether a group reached its threshold comes from the stored flag, not from the rounded
    // figures on show. The bar's label and the table row are made together, so both keep the
    // engine's order of groups.
    for (const SureGroupFigure& g : f.sureGroups) {
      const std::string name = cp1251::ToUtf8(g.name);
      // The figures stand in the row's name: a label at the bar's end would
      // lie under the threshold's mark whenever the two are close.
      p.groups.push_back({name + (g.reached ? " ✓" : "") + "  " + Show(g.share) + " / " + Show(g.threshold),
                          Real(g.share), Real(g.threshold), g.reached});
      table.rows.push_back({name, Show(g.share), Show(g.threshold), Grouped(g.hits), g.reached ? "да" : "нет"});
    }
    p.table = std::move(table);
  }

  const RunOutcome* run_;
  const RegionalSettings& settings_;
};

}  // namespace

std::string StylesWords(bool free) { return free ? "свободные стили" : "формальные стили"; }

// A null run is valid and gives the summary shown before the first analysis. The maker is a
// temporary, so run and settings are borrowed only for this call.
RunSummary MakeRunSummary(const RunOutcome* run, const RegionalSettings& settings) {
  return SummaryMaker(run, settings).Make();
}

}  // namespace orna::report
