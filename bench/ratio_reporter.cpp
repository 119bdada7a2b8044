/*
 * Keeps one CPU time per function name as batches of runs arrive, a later one replacing an earlier
 * one, and divides the pairs only in Finalize. A baseline may therefore run before or after the
 * benchmark compared with it.
 */
#include "ratio_reporter.h"

#include <cstdio>
#include <utility>

RatioReporter::RatioReporter(std::vector<Ratio> ratios) : m_ratios(std::move(ratios)) { }

void RatioReporter::ReportRuns(const std::vector<Run> &runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const auto &run : runs) {
        // With repetitions, the median stands for the benchmark.
        if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
            m_cpuTime[run.run_name.function_name] = run.GetAdjustedCPUTime();
    }
}

void RatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    for (const auto &[benchmark, baseline] : m_ratios) {
        const auto measured = m_cpuTime.find(benchmark);
        const auto reference = m_cpuTime.find(baseline);
        // A pair with either side not run, as under a filter, prints nothing. Times of 30 and 20
        // print 1.50.
        if (measured != m_cpuTime.end() && reference != m_cpuTime.end())
            std::printf("ratio %s / %s = %.2f\n", benchmark.c_str(), baseline.c_str(),
                        measured->second / reference->second);
    }
}
