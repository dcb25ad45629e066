// bench_main.cpp -- runs every benchmark, then one table: each figure and its ratios to the floors
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Ratios divide by the CPU time of the benchmark with exactly this name; if it did not run
// (filtered out, say), its time stays 0 and the column shows "-".
constexpr char FLOOR[] = "BM_Floor";                            // a full table
constexpr char TYPICAL_FLOOR[] = "BM_Floor_TypicalFrame";        // a typical frame of play

// Converts a time in the run's unit to nanoseconds, e.g. 2.5 in milliseconds gives 2,500,000;
// nanoseconds fall to the default unchanged.
double toNs(double value, benchmark::TimeUnit unit)
{
    switch (unit) {
    case benchmark::kSecond: return value * 1e9;
    case benchmark::kMillisecond: return value * 1e6;
    case benchmark::kMicrosecond: return value * 1e3;
    default: return value;
    }
}

// Keeps every result (the median, when repetitions make aggregates) while the console
// shows the usual report.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        std::string name;
        double cpuNs;
        double itemsPerSecond;
    };
    std::vector<Figure> figures;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            // With repetitions, only the median aggregate is kept, so each benchmark adds one
            // figure, not one per repetition plus mean and deviation.
            bool plain = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || !(plain || median))
                continue;
            auto items = run.counters.find("items_per_second");
            // The CPU time per iteration comes in run.time_unit, hence the conversion; a run
            // without items_per_second stores 0 and prints an empty cell.
            figures.push_back({run.run_name.str(), toNs(run.GetAdjustedCPUTime(), run.time_unit),
                               items != run.counters.end() ? static_cast<double>(items->second) : 0.0});
        }
        // Forwarding after collecting keeps the usual console report.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // If a floor name appears twice, the later figure wins.
    double floorNs = 0, typicalNs = 0;
    for (const auto &f : reporter.figures) {
        if (f.name == FLOOR)
            floorNs = f.cpuNs;
        if (f.name == TYPICAL_FLOOR)
            typicalNs = f.cpuNs;
    }
    std::printf("\n%-44s %14s %10s %10s %16s\n", "benchmark", "CPU time", "x floor", "x typical", "items/s");
    for (const auto &f : reporter.figures) {
        char ratio[32] = "-";
        if (floorNs > 0)
            std::snprintf(ratio, sizeof ratio, "%.2f", f.cpuNs / floorNs);
        char typical[32] = "-";
        if (typicalNs > 0)
            std::snprintf(typical, sizeof typical, "%.2f", f.cpuNs / typicalNs);
        char items[32] = "";
        if (f.itemsPerSecond > 0)
            std::snprintf(items, sizeof items, "%.0f", f.itemsPerSecond);
        // Nanoseconds over 1e3 print microseconds: 1,234,000 ns shows as 1234.00 us.
        std::printf("%-44s %11.2f us %10s %10s %16s\n", f.name.c_str(), f.cpuNs / 1e3, ratio, typical, items);
    }
    return 0;
}
