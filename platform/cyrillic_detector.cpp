#include "platform/cyrillic_detector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/code_pages.h"

namespace orna::cyrillic {

namespace {

// The statistics look at the start of a file only: a sample of this size
// tells the code pages apart, and a long file costs no more than a short one.
constexpr size_t kSampleBytes = 64 << 10;

// The fewest bytes that two pages read differently for the statistics to
// judge, and how much better (per such byte) another page must read than
// Windows-1251 to be taken: below either the text stays Windows-1251, the
// code page every text of the analyser lives in.
constexpr size_t kMinimumDifferingBytes = 4;
constexpr double kRequiredGain = 1.0;

// The first bytes that may decide alone, and how much worse than
// Windows-1251 every other page must read them for that.
constexpr size_t kHeadBytes = 4 << 10;
constexpr double kClearlyWorse = 0.0;

bool IsCyrillic(char32_t c) { return c >= 0x400 && c <= 0x4FF; }

// The lower-case form of a Cyrillic code point (U+0400..U+04FF).
char32_t CyrillicLower(char32_t c) {
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c == 0x4C0) return 0x4CF;
  const bool even = (c & 1) == 0;
  if ((c >= 0x460 && c <= 0x481 && even) || (c >= 0x48A && c <= 0x4BF && even) || (c >= 0x4D0 && c <= 0x4FF && even))
    return c + 1;
  if (c >= 0x4C1 && c <= 0x4CE && !even) return c + 1;
  return c;
}

// Russian letter frequencies in per cent, а to я, then ё.
constexpr double kLetterPercent[33] = {8.01, 1.59, 4.54, 1.7,   2.98, 8.45, 0.94, 1.65, 7.35, 1.21, 3.49,
                                       4.4,  3.21, 6.7,  10.97, 2.81, 4.73, 5.47, 6.26, 2.62, 0.26, 0.97,
                                       0.48, 1.44, 0.73, 0.36,  0.04, 1.9,  1.74, 0.32, 0.64, 2.01, 0.04};

// Marks that Russian texts use beside the letters, outside ASCII.
bool IsCommonMark(char32_t c) {
  switch (c) {
    case 0xAB:
    case 0xBB:
    case 0x2014:
    case 0x2013:
    case 0x2026:
    case 0x2116:
    case 0x201C:
    case 0x201D:
    case 0x201E:
    case 0xA0:
    case 0x2019:
    case 0x2018:
    case 0x2022:
      return true;
    default:
      return false;
  }
}

// What each byte reads as in one page: its weight as the lower-case letter
// or mark it is; for a capital, what is added as it follows a small letter
// (in a wrong code page the two cases mix inside words) or anything else;
// and whether it is itself a small letter for the byte after it.
struct PageModel {
  double weight[128];  // bytes 0x80..0xFF; ASCII reads alike everywhere
  double capitalAfterSmall[128];
  double capitalAfterOther[128];
  bool capital[128];
  bool small[256];
};

struct Models {
  std::array<std::array<char32_t, 256>, 5> chars;
  PageModel pages[5];
};

const Models& TheModels() {
  static const Models models = [] {
    Models m{};
    const double rare = std::log(0.0001), mark = std::log(0.005), junk = std::log(0.00001);
    const double capitalInside = std::log(0.001), capitalOutside = std::log(0.3);
    for (size_t p = 0; p < 5; ++p) {
      auto& chars = m.chars[p];
      chars = *code_pages::Table(kDetectedPages[p]);
      PageModel& model = m.pages[p];
      for (int b = 0; b < 0x80; ++b) model.small[b] = b >= 'a' && b <= 'z';
      for (int k = 0; k < 128; ++k) {
        const char32_t c = chars[0x80 + k];
        double w = IsCommonMark(c) ? mark : junk;
        bool isCapital = false;
        if (IsCyrillic(c)) {
          const char32_t lower = CyrillicLower(c);
          isCapital = lower != c;
          if (lower >= 0x430 && lower <= 0x44F) {
            w = std::log(kLetterPercent[lower - 0x430] / 100);
          } else if (lower == 0x451) {
            w = std::log(kLetterPercent[32] / 100);
          } else {
            w = rare;
          }
        }
        model.weight[k] = w;
        model.capital[k] = isCapital;
        model.capitalAfterSmall[k] = isCapital ? capitalInside : 0;
        model.capitalAfterOther[k] = isCapital ? capitalOutside : 0;
        model.small[0x80 + k] = IsCyrillic(c) && !isCapital;
      }
    }
    return m;
  }();
  return models;
}

int PageIndex(std::string_view name) {
  for (size_t p = 0; p < kDetectedPages.size(); ++p)
    if (kDetectedPages[p] == name) return static_cast<int>(p);
  return -1;
}

// The weight of a byte depends only on the byte and, for a capital, on
// whether the byte before it is a small letter in the same page. So one pass
// counts each byte by the set of pages in which the byte before it is a small
// letter (five bits), and every page is then weighed from the counts, not
// from the text again.
class Sample {
 public:
  // Counts more bytes, the ones that follow those counted so far.
  void Add(std::string_view bytes) {
    // For each byte, the pages in which it is a small letter, and the column
    // it is counted in: ASCII goes to a column of its own that nothing reads,
    // which spares the loop a branch.
    static const auto tables = [] {
      struct {
        std::uint8_t smallIn[256];
        std::uint8_t column[256];
      } t{};
      const Models& models = TheModels();
      for (int b = 0; b < 256; ++b) {
        for (size_t p = 0; p < kDetectedPages.size(); ++p)
          if (models.pages[p].small[b]) t.smallIn[b] |= static_cast<std::uint8_t>(1u << p);
        t.column[b] = static_cast<std::uint8_t>(b >= 0x80 ? b - 0x80 : 128);
      }
      return t;
    }();
    unsigned previous = previous_;
    for (const char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      const unsigned column = tables.column[b];
      ++counts_[column][previous];
      ++totals_[column];
      previous = tables.smallIn[b];
    }
    previous_ = previous;
  }

  // The summed weight a page gives the bytes above ASCII.
  double Weight(size_t page) const {
    const PageModel& model = TheModels().pages[page];
    double sum = 0;
    for (int k = 0; k < 128; ++k) {
      if (totals_[k] == 0) continue;
      sum += totals_[k] * model.weight[k];
      if (!model.capital[k]) continue;
      std::uint32_t afterSmall = 0;
      for (unsigned set = 0; set < kSets; ++set)
        if (set >> page & 1) afterSmall += counts_[k][set];
      sum += afterSmall * model.capitalAfterSmall[k] + (totals_[k] - afterSmall) * model.capitalAfterOther[k];
    }
    return sum;
  }

  // How many of the bytes two pages read differently.
  std::uint64_t Differing(const std::array<char32_t, 256>& a, const std::array<char32_t, 256>& b) const {
    std::uint64_t n = 0;
    for (int k = 0; k < 128; ++k)
      if (a[0x80 + k] != b[0x80 + k]) n += totals_[k];
    return n;
  }

 private:
  static constexpr unsigned kSets = 1u << kDetectedPages.size();
  // A sample is at most 64 KiB and its first byte follows the empty set, so
  // only cells of the empty set (which no page reads) and of the ASCII
  // column may reach 2^16 and wrap.
  std::uint16_t counts_[129][kSets] = {};
  std::uint32_t totals_[129] = {};
  unsigned previous_ = 0;  // the start of the text follows no letter
};

double Gain(const Sample& sample, size_t page, double windows1251Weight) {
  const Models& models = TheModels();
  // Mac Cyrillic shares most small letters with Windows-1251, so a figure per
  // byte above ASCII would drown what tells the two apart: the gain is taken
  // per byte the two pages read differently.
  const std::uint64_t differing = sample.Differing(models.chars[page], models.chars[0]);
  if (differing < kMinimumDifferingBytes) return 0;
  return (sample.Weight(page) - windows1251Weight) / static_cast<double>(differing);
}

}  // namespace

double GainOverWindows1251(std::string_view bytes, std::string_view page) {
  const int p = PageIndex(page);
  if (p <= 0) return 0;
  Sample sample;
  sample.Add(bytes.substr(0, kSampleBytes));
  return Gain(sample, static_cast<size_t>(p), sample.Weight(0));
}

std::string DetectCodePage(std::string_view bytes) {
  bytes = bytes.substr(0, kSampleBytes);
  Sample sample;
  // Most texts that come here are Windows-1251, and their first few
  // kilobytes already read far worse in every other page (on the labelled
  // corpus, by more than 1.5 per differing byte from the first 1000 bytes
  // on): such a text is decided there. Anything less clear is judged on the
  // whole sample.
  const std::string_view head = bytes.substr(0, kHeadBytes);
  sample.Add(head);
  if (head.size() < bytes.size()) {
    const double windows1251Weight = sample.Weight(0);
    bool worseEverywhere = true;
    for (size_t p = 1; p < kDetectedPages.size() && worseEverywhere; ++p)
      worseEverywhere = Gain(sample, p, windows1251Weight) < kClearlyWorse;
    if (worseEverywhere) return std::string(kDetectedPages[0]);
    sample.Add(bytes.substr(head.size()));
  }
  const double windows1251Weight = sample.Weight(0);
  size_t best = 0;
  double bestGain = kRequiredGain;
  for (size_t p = 1; p < kDetectedPages.size(); ++p) {
    const double gain = Gain(sample, p, windows1251Weight);
    if (gain >= bestGain) {
      best = p;
      bestGain = gain;
    }
  }
  return std::string(kDetectedPages[best]);
}

}  // namespace orna::cyrillic
