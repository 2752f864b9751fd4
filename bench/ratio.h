#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

// Times a measured operation and its baseline side by side in every iteration, so that the noise of
// a shared machine hits both alike, and reports the median of their per-iteration ratios as the
// counter "ratio" (with the target beside it). The iteration time shown is the measured operation's.
// prepare runs untimed before each measured operation (a benchmark that must start every operation
// from the same state sets it up there).
template <typename Baseline, typename Measured, typename Prepare>
void MeasureRatio(benchmark::State& state, double target, Baseline baseline, Measured measured,
                  Prepare prepare) {
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    for (auto _ : state) {
        prepare();
        const auto t0 = Clock::now();
        baseline();
        const auto t1 = Clock::now();
        measured();
        const auto t2 = Clock::now();
        const double base = std::chrono::duration<double>(t1 - t0).count();
        const double op = std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(op);
        ratios.push_back(op / base);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    state.counters["target"] = target;
}

template <typename Baseline, typename Measured>
void MeasureRatio(benchmark::State& state, double target, Baseline baseline, Measured measured) {
    MeasureRatio(state, target, baseline, measured, [] {});
}
