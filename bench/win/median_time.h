#pragma once
// Time per call of `work`: the median of five runs of `iterations` calls.
// `betweenRuns`, untimed, lets a program clear what a run left behind.
#include <algorithm>
#include <chrono>
#include <vector>

template <class Work, class BetweenRuns>
double medianMicroseconds(int iterations, Work work, BetweenRuns betweenRuns) {
    constexpr int Runs = 5;
    std::vector<double> runs;
    for (int run = 0; run < Runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < iterations; ++i) work();
        const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
        runs.push_back(spent.count() / iterations);
        betweenRuns();
    }
    std::sort(runs.begin(), runs.end());
    return runs[Runs / 2];
}

template <class Work>
double medianMicroseconds(int iterations, Work work) {
    return medianMicroseconds(iterations, work, [] {});
}
