// The record codec on timetable rows: 1000 working days × AM/PM × two-digit
// location numbers = 4000 characters per row, run-compressed and encoded.
// Typical: a few weeks of locations, then nothing recorded. Worst: the value
// changes every half day, so every run of the compression has length 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "format/codec.h"

namespace tavrin {
namespace {

constexpr int kRows = 100;

std::string TypicalRow(int row) {
  std::string text;
  for (int d = 0; d < 1000; ++d) {
    for (int h = 0; h < 2; ++h) {
      int location = 0;
      if (d < 15 + row % 10) location = 1 + (d / 3 + row) % 6;  // a few weeks, a few places
      char buf[3];
      std::snprintf(buf, sizeof buf, "%02d", location);
      text += buf;
    }
  }
  return text;
}

std::string WorstRow(int row) {
  std::string text;
  for (int half = 0; half < 2000; ++half) {
    const int location = 1 + (half + row) % 9;  // "01".."09": no two neighbours alike
    text += '0';
    text += static_cast<char>('0' + location);
  }
  return text;
}

int KeyOf(int row) { return (row * 97) % 255; }  // spread over 0..254

struct Encoded {
  std::string body;
  int key;
  size_t letters;
};

std::vector<Encoded> EncodeRows(std::string (*make)(int)) {
  std::vector<Encoded> rows;
  for (int r = 0; r < kRows; ++r) {
    Encoded e{EncodeRecord(CompressRuns(make(r)), KeyOf(r)), KeyOf(r), 0};
    e.letters = e.body.find('|');
    rows.push_back(std::move(e));
  }
  return rows;
}

void SetLetterCounters(benchmark::State& state, double letters) {
  state.counters["letters/row"] = letters / static_cast<double>(state.iterations());
  // Shown as seconds per packed letter ("n" = nanoseconds).
  state.counters["per_letter"] = benchmark::Counter(letters, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void EncodeRowBench(benchmark::State& state, std::string (*make)(int)) {
  std::vector<std::string> texts;
  for (int r = 0; r < kRows; ++r) texts.push_back(make(r));
  double letters = 0;
  int r = 0;
  for (auto _ : state) {
    std::string body = EncodeRecord(CompressRuns(texts[r]), KeyOf(r));
    letters += static_cast<double>(body.find('|'));
    benchmark::DoNotOptimize(body);
    r = (r + 1) % kRows;
  }
  SetLetterCounters(state, letters);
}

void DecodeRowBench(benchmark::State& state, std::string (*make)(int)) {
  const std::vector<Encoded> rows = EncodeRows(make);
  double letters = 0;
  int r = 0;
  for (auto _ : state) {
    auto compressed = DecodeRecord(rows[r].body, rows[r].key);
    auto text = ExpandRuns(*compressed);
    if (!text || text->size() != 4000) state.SkipWithError("row did not read back");
    letters += static_cast<double>(rows[r].letters);
    benchmark::DoNotOptimize(text);
    r = (r + 1) % kRows;
  }
  SetLetterCounters(state, letters);
}

void BM_EncodeRow_Typical(benchmark::State& state) { EncodeRowBench(state, TypicalRow); }
void BM_EncodeRow_Worst(benchmark::State& state) { EncodeRowBench(state, WorstRow); }
void BM_DecodeRow_Typical(benchmark::State& state) { DecodeRowBench(state, TypicalRow); }
void BM_DecodeRow_Worst(benchmark::State& state) { DecodeRowBench(state, WorstRow); }

// A whole timetable file's worth: all 100 worst-case rows decoded and expanded.
void BM_DecodeTable_Worst(benchmark::State& state) {
  const std::vector<Encoded> rows = EncodeRows(WorstRow);
  double letters = 0;
  for (auto _ : state) {
    for (const Encoded& row : rows) {
      auto text = ExpandRuns(*DecodeRecord(row.body, row.key));
      benchmark::DoNotOptimize(text);
      letters += static_cast<double>(row.letters);
    }
  }
  SetLetterCounters(state, letters);
  state.counters["letters/row"] = letters / static_cast<double>(state.iterations()) / kRows;
}

// With --benchmark_repetitions, the fastest repetition too: on a busy
// machine it is the steadiest figure.
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_EncodeRow_Typical)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_EncodeRow_Worst)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_DecodeRow_Typical)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_DecodeRow_Worst)->ComputeStatistics("min", Fastest);
BENCHMARK(BM_DecodeTable_Worst)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

}  // namespace
}  // namespace tavrin
