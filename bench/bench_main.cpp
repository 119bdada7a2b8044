/*
 * Runs the registered benchmarks through a reporter that is given pairs of their names.
 */
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

int main(int argc, char *argv[])
{
    benchmark::Initialize(&argc, argv);
    // Initialize has taken the flags it knows out of argv; anything left ends the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter({
        { "BM_ConvertMass", "BM_ToChars" },
        { "BM_ReadNumber", "BM_FromChars" },
        { "BM_KeyPress", "BM_ThreeConversions" },
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
