#pragma once

#include "ScriptedPrompter.h"

#include <QByteArray>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qvn::bench {

// A size or duration from the environment, so a run can be made smaller or longer.
inline int envInt(const char* name, int fallback) {
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : v.toInt();
}

// Keeps every figure of the run, so a table of ratios can be printed after it.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            figures[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Real time of the named benchmark in its unit; NaN when --benchmark_filter left it out.
    double figure(const std::string& name) const {
        const auto found = figures.find(name);
        return found == figures.end() ? std::nan("") : found->second;
    }

private:
    std::map<std::string, double> figures;
};

// Runs the registered benchmarks, prints the ratio table, then every message the program showed
// (a message box would need a user); fails when there was one.
inline int runWithRatios(const test::ScriptedPrompter& messages,
                         const std::function<void(const FigureReporter&)>& printRatios) {
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    for (const auto& shown : messages.shown)
        std::fprintf(stderr, "message: %s\n", qPrintable(shown.text));
    return messages.shown.isEmpty() ? 0 : 1;
}

} // namespace qvn::bench
