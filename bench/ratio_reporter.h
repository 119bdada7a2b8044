#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// Reports as the console reporter does, then prints how each benchmark compares with the
// baseline it is measured against, from the CPU time per iteration of the same run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    struct Ratio
    {
        std::string benchmark;
        std::string baseline;
    };

    explicit RatioReporter(std::vector<Ratio> ratios);

    void ReportRuns(const std::vector<Run> &runs) override;
    void Finalize() override;

private:
    std::vector<Ratio> m_ratios;
    std::map<std::string, double> m_cpuTime; // per iteration, by benchmark name
};
