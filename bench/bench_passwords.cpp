// Password hashing at the program's cost: one hash (each new password and each
// login check costs about this much), and the first save after an earlier
// version's Pass.Dat, when all 100 passwords are still in the clear.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "access/password_hash.h"
#include "model/office.h"

namespace tavrin {
namespace {

void BM_HashPassword(benchmark::State& state) {
  UseFastPasswordHashing(false);
  for (auto _ : state) benchmark::DoNotOptimize(HashPassword("Zebra-42"));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SealAllClearPasswords(benchmark::State& state) {
  UseFastPasswordHashing(false);
  for (auto _ : state) {
    state.PauseTiming();
    auto office = std::make_unique<Office>();
    Office& m = *office;
    m.UserCount = kMaxIndex;
    for (int i = 0; i <= kMaxIndex; ++i) m.Passwords[i] = "password " + std::to_string(i);
    state.ResumeTiming();
    SealPasswords(m);
  }
}
BENCHMARK(BM_SealAllClearPasswords)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace
}  // namespace tavrin
