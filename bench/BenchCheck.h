// The verdict of a benchmark's check against its reference, for the table `make bench` writes:
// a counter "check_passed" (1 or 0) and a label saying what was compared and how far apart the
// two sides were.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

inline void ReportCheck(benchmark::State& state, bool passed, const std::string& measured) {
    state.counters["check_passed"] = passed ? 1 : 0;
    state.SetLabel(std::string(passed ? "check passed: " : "check FAILED: ") + measured);
}

// printf-style formatting for the labels.
template <class... A>
std::string Said(const char* format, A... values) {
    char text[256];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}
