// Surveys the page (bed strips along the edges, the lid's level and drift,
// the noise) and makes the prepared copy the module is run on.
#include "pageanalysis/page_prep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "pageanalysis/lid_level.h"

namespace PageAnalysis {
namespace {

constexpr std::array<const char*, 4> kEdgeNames = {"top", "right", "bottom", "left"};

// Takes a copy and partially sorts it, so the caller's order is kept. The rank is p (clamped to 0
// to 1) times n - 1, truncated: for 5 values and p 0.5 it is index 2, the middle; for 4 values it
// is index 1, the lower middle. An empty vector gives 0.
double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  const auto k = static_cast<size_t>(std::clamp(p, 0.0, 1.0) * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
  return v[k];
}

// The median gray of the line at distance d from one page edge, and the share
// of its samples darker than a limit.
struct EdgeLine {
  double median = 0.0;
  std::vector<double> samples;
};

// Edges are numbered as in kEdgeNames (0 top, 1 right, 2 bottom, 3 left), and d counts lines
// inward from that edge. Sample i sits at the centre of its share of the span: with 1000 px along,
// a start of 0.1, a span of 0.8 and n 4, the first falls at 200 px and the last at 800 px. Pixel
// is read without bounds checks, so d and the span must lie within the page.
EdgeLine SampleEdgeLine(const GraySampler& g, int edge, int d, const PrepTuning& t) {
  const bool horizontal = edge == 0 || edge == 2;
  const int along = horizontal ? g.Width() : g.Height();
  const int n = std::min(along, t.edgeSamples);
  EdgeLine line;
  line.samples.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int a = static_cast<int>((t.edgeSampleFrom + t.edgeSampleSpan * (i + 0.5) / n) * along);
    int x = 0, y = 0;
    if (edge == 0) {
      x = a;
      y = d;
    }
    if (edge == 1) {
      x = g.Width() - 1 - d;
      y = a;
    }
    if (edge == 2) {
      x = a;
      y = g.Height() - 1 - d;
    }
    if (edge == 3) {
      x = d;
      y = a;
    }
    line.samples.push_back(g.Pixel(x, y));
  }
  line.median = Percentile(line.samples, 0.5);
  return line;
}

// A dark strip of the scanner bed along one edge: px to leave out, or 0.
int FindBedStrip(const GraySampler& g, int edge, double lid, const PrepTuning& t) {
  const int across = (edge == 0 || edge == 2) ? g.Height() : g.Width();
  // The deepest line examined is a share of the page across this edge, capped. A page too thin for
  // stripDepthMin lines has no strip.
  const int depth = std::min(across / t.stripDepthDivisor, t.stripDepthMax);
  if (depth < t.stripDepthMin) return 0;
  // The darker of two limits: a share of the lid, and a fixed drop below it. With a lid of 240, a
  // share of 0.5 and a drop of 40, it is min(120, 200) = 120.
  const double dark = std::min(t.stripDarkShare * lid, lid - t.stripDarkBelowLid);
  // Most pages have no strip: the outermost line tells at once.
  std::vector<double> median;
  auto lineMedian = [&](int d) {
    while (static_cast<int>(median.size()) <= d)
      median.push_back(SampleEdgeLine(g, edge, static_cast<int>(median.size()), t).median);
    return median[static_cast<size_t>(d)];
  };
  if (lineMedian(0) >= dark) return 0;
  // The darkest of the first three lines is the bed. The strip is every line from the edge darker
  // than halfway to the lid: with a bed of 30 and a lid of 230, lines under 130 count.
  const double bed = std::min({lineMedian(0), lineMedian(1), lineMedian(2)});
  const double half = 0.5 * (bed + lid);
  int w = 0;
  while (w < depth && lineMedian(w) < half) ++w;
  // A strip that is too thin, or too deep to leave stripLidRun lines of lid inside it, is not
  // taken. This also keeps every later d below depth.
  if (w < t.stripMinWidth || w + t.stripLidRun > depth) return 0;
  // The strip runs the whole edge: nearly every sample of its middle line is dark.
  const EdgeLine middle = SampleEdgeLine(g, edge, w / 2, t);
  const auto darkCount = std::count_if(middle.samples.begin(), middle.samples.end(),
                                       [dark](double v) { return v < dark; });
  if (static_cast<double>(darkCount) <
      t.stripDarkSamples * static_cast<double>(middle.samples.size()))
    return 0;
  // And the lid follows it.
  for (int d = w + t.stripLidGap; d < w + t.stripLidRun; ++d)
    if (lineMedian(d) < dark) return 0;
  // The lines to leave out, counted from the edge.
  return w + t.stripSoftEdge;  // past the strip's soft edge
}

// Separable box blur in place, rows then columns, as a running sum with the ends repeated. An odd
// box of 2r + 1 covers j - r to j + r, and results are rounded. The line is copied first so that
// written values do not feed the sum. The pixel layout must be tight: width × channels bytes per
// row, and no alpha.
void BoxSmooth(uint8_t* pixels, int width, int height, int channels, int box) {
  const int r = box / 2;
  std::vector<int> line(static_cast<size_t>(std::max(width, height)));
  auto pass = [&](int count, int length, auto at) {
    for (int i = 0; i < count; ++i) {
      for (int c = 0; c < channels; ++c) {
        for (int j = 0; j < length; ++j) line[static_cast<size_t>(j)] = *at(i, j, c);
        int sum = 0;
        for (int j = -r - 1; j < r; ++j)
          sum += line[static_cast<size_t>(std::clamp(j, 0, length - 1))];
        for (int j = 0; j < length; ++j) {
          sum += line[static_cast<size_t>(std::min(j + r, length - 1))] -
                 line[static_cast<size_t>(std::max(j - r - 1, 0))];
          *at(i, j, c) = static_cast<uint8_t>((sum + box / 2) / box);
        }
      }
    }
  };
  const auto stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
  pass(height, width, [&](int y, int x, int c) {
    return &pixels[static_cast<size_t>(y) * stride +
                   static_cast<size_t>(x) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
  });
  pass(width, height, [&](int x, int y, int c) {
    return &pixels[static_cast<size_t>(y) * stride +
                   static_cast<size_t>(x) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
  });
}

// The kind is told by its first letter only: 's' smooth, 'l' level, anything else a bed strip.
std::string Describe(const char* kind, double a, double b) {
  char text[160];
  if (kind[0] == 's') {
    std::snprintf(text, sizeof text, "noise of %.1f gray levels smoothed with a %.0f px box", a, b);
  } else if (kind[0] == 'l') {
    std::snprintf(text, sizeof text, "lid levelled to white (was %.0f gray, drifting by %.0f)", a,
                  b);
  } else {
    std::snprintf(text, sizeof text, "%.0f px left out of the filter rectangle", a);
  }
  return text;
}

}  // namespace

// An unreadable page, or one narrower than minSide, gets the survey as default-constructed.
// PreparePage stops on a lidLevel of zero or below.
PageSurvey SurveyPage(const PageImage& page, const PrepTuning& t) {
  PageSurvey survey;
  if (!CheckPageImage(page).empty() || page.width < t.minSide || page.height < t.minSide)
    return survey;
  const GraySampler g(page);
  const LidEstimate lid = EstimateLid(page, t.lid);
  survey.lidLevel = lid.level;
  survey.lidSpread = lid.spread;
  survey.noise = lid.noise;
  survey.lid = lid;
  for (int edge = 0; edge < 4; ++edge)
    survey.bedStrip[static_cast<size_t>(edge)] = FindBedStrip(g, edge, lid.level, t);
  return survey;
}

PreparedPage PreparePage(const PageImage& page, const PrepareOptions& options) {
  PreparedPage out;
  out.view = page;
  const PrepTuning& t = options.tuning;
  out.survey = SurveyPage(page, t);
  const PageSurvey& s = out.survey;
  if (s.lidLevel <= 0.0) return out;

  if (options.bedStrips) {
    // The rectangle is {top, left, bottom, right} in page pixels. With a height of 1000 and a 30
    // px bottom strip, its bottom is 970.
    FilterRect rect{s.bedStrip[0], s.bedStrip[3], page.height - s.bedStrip[2],
                    page.width - s.bedStrip[1]};
    // Set only when some strip was found and at least minSide remains both ways. Otherwise the
    // whole page is filtered and no strip is reported.
    if (rect != FilterRect{0, 0, page.height, page.width} && rect[2] - rect[0] >= t.minSide &&
        rect[3] - rect[1] >= t.minSide) {
      out.filterRect = rect;
      for (size_t edge = 0; edge < 4; ++edge) {
        if (s.bedStrip[edge] == 0) continue;
        out.steps.push_back({"bed-strip", std::string("dark strip of the scanner bed along the ") +
                                              kEdgeNames[edge] +
                                              " edge: " + Describe("bed", s.bedStrip[edge], 0.0)});
      }
    }
  }

  // The module's edge test sees the channel sum: on RGB pages noise counts
  // three times against its limit.
  const double effectiveNoise = s.noise * (page.channels == 3 ? 3.0 : 1.0);
  // On an RGB page, noise of 4 gray levels counts as 12.
  const bool smooth = options.smoothNoise && effectiveNoise > t.smoothNoiseAbove;
  const bool level = options.levelLid && NeedsLevelling(s.lidLevel, s.lidSpread, t.lid);
  if (!smooth && !level) return out;

  // A tight copy of the page for the module, levelled on the way when asked.
  out.pixels = NewFrameBytes(static_cast<size_t>(page.width) * static_cast<size_t>(page.height) *
                             static_cast<size_t>(page.channels));
  // A pixel is its channels alone, so any alpha is dropped and rows are tight, as BoxSmooth's
  // indexing requires.
  out.view = PageImage{page.width,       page.height,
                       page.channels,    page.channels,
                       out.pixels.get(), static_cast<std::ptrdiff_t>(page.width) * page.channels};
  // Levelling writes the copy itself, and smoothing runs afterwards on the levelled values.
  if (level) {
    LevelLid(page, s.lid, out.pixels.get(), t.lid);
    out.steps.push_back({"level-lid", Describe("level", s.lidLevel, s.lidSpread)});
  } else {
    CopyTight(page, out.pixels.get());
  }
  if (smooth) {
    // The box is forced odd by | 1 before clamping: an effective noise of 12 at 2 gray levels per
    // px gives 6, then 7.
    const int box = std::clamp(static_cast<int>(std::ceil(effectiveNoise / t.noisePerBoxPx)) | 1,
                               t.boxMin, t.boxMax);
    BoxSmooth(out.pixels.get(), page.width, page.height, page.channels, box);
    out.steps.push_back({"smooth-noise", Describe("smooth", s.noise, box)});
  }
  return out;
}

}  // namespace PageAnalysis
