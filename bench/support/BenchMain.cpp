// The main of every benchmark program: runs the benchmarks with the console reporter,
// keeps each one's time per node or call, and then prints the program's targets with the
// figures of this run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/Figures.h"
#include "support/Targets.h"

namespace kal::bench {

namespace {

class FigureReporter : public benchmark::ConsoleReporter {
 public:
  FigureReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool boMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.error_occurred || !(run.run_type == Run::RT_Iteration || boMedian)) {
        continue;
      }
      for (const char* sCounter : {kNsPerNode, kNsPerCall}) {
        const auto counter = run.counters.find(sCounter);
        if (counter != run.counters.end()) {
          const double nanoseconds = counter->second.value * 1e9;
          (boMedian ? m_medians : m_figures)[run.run_name.function_name].push_back(nanoseconds);
        }
      }
    }
  }

  // The median nanoseconds per node or call of the benchmark `sName`: the one the library
  // reported, or else the median of its runs; none when it did not run.
  std::optional<double> figureGet(const std::string& sName) const {
    const auto median = m_medians.find(sName);
    if (median != m_medians.end()) {
      return median->second.front();
    }
    const auto found = m_figures.find(sName);
    if (found == m_figures.end()) {
      return std::nullopt;
    }
    std::vector<double> figures = found->second;
    std::sort(figures.begin(), figures.end());
    return figures[figures.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> m_figures;  // of single runs
  std::map<std::string, std::vector<double>> m_medians;  // the library's medians
};

const char* sVerdict(bool boMet) {
  return boMet ? "met" : "NOT MET";
}

void vTargetPrint(const Target& target, const FigureReporter& reporter) {
  std::vector<double> figures;
  for (const std::string& sName : target.m_names) {
    const std::optional<double> figure = reporter.figureGet(sName);
    if (!figure) {
      std::printf("  %s: not run\n", sName.c_str());
      return;
    }
    figures.push_back(*figure);
  }
  if (target.m_kind == TargetKind::kFlat) {
    const auto [minimum, maximum] = std::minmax_element(figures.begin(), figures.end());
    // One constant c with every figure in [0.7 c, 1.3 c] exists when max <= 13/7 min.
    const double spread = *maximum / *minimum;
    std::printf("  %-44s ns/node", target.m_names.front().c_str());
    for (const double figure : figures) {
      std::printf(" %.1f", figure);
    }
    std::printf("  max/min %.2f (flat: <= 1.86)  %s\n", spread, sVerdict(spread <= 13.0 / 7.0));
    return;
  }
  const double ours = figures[0];
  const double other = figures[1];
  std::printf("  %-44s %10.1f ns  vs  %-40s %10.1f ns  ", target.m_names[0].c_str(), ours,
              target.m_names[1].c_str(), other);
  switch (target.m_kind) {
    case TargetKind::kFasterBy:
      std::printf("%.2fx as fast (target >= %gx)  %s\n", other / ours, target.m_factor,
                  sVerdict(other / ours >= target.m_factor));
      break;
    case TargetKind::kWithin:
      std::printf("%.2fx its time (target <= %gx)  %s\n", ours / other, target.m_factor,
                  sVerdict(ours / other <= target.m_factor));
      break;
    case TargetKind::kOverhead:
      std::printf("overhead %.1f ns (%.2fx)\n", ours - other, ours / other);
      break;
    case TargetKind::kFlat:
      break;
  }
}

}  // namespace

}  // namespace kal::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  const std::vector<kal::bench::Target> targets = kal::bench::suiteRegister();
  kal::bench::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nTargets, from the figures of this run:\n");
  for (const kal::bench::Target& target : targets) {
    kal::bench::vTargetPrint(target, reporter);
  }
  benchmark::Shutdown();
  return 0;
}
