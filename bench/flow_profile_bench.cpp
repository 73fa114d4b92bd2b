// The flow profile from passes already in memory: what the window redoes when the step or
// the zones change (8 passes of 10^5 samples, index step 0.01 m).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "flow_profile/flow_profile.h"

namespace {

// The fixed seed gives every run the same noise, so timings at different steps work on identical
// samples.
std::vector<znt::FlowPass> Passes() {
  std::mt19937 random(28);
  std::normal_distribution<double> noise(0.0, 0.02);
  std::vector<znt::FlowPass> passes;
  for (const double speed : {-2400.0, -1800.0, -1200.0, -600.0, 600.0, 1200.0, 1800.0, 2400.0}) {
    znt::FlowPass pass;
    pass.file = "pass";
    for (int i = 0; i < 100000; ++i) {
      const double z = 1000.0 + 0.01 * i;
      pass.depth.push_back(z);
      pass.speed.push_back(speed);
      // The value is linear in speed, with an offset that drops from 500 to 300 at depth 1500: at
      // speed 600 it is about 2.2 above that depth and 1.8 below, before noise.
      pass.value.push_back(0.002 * (speed + (z < 1500.0 ? 500.0 : 300.0)) + noise(random));
    }
    passes.push_back(std::move(pass));
  }
  return passes;
}

znt::FlowProfileSettings Settings(double step) {
  znt::FlowProfileSettings settings;
  settings.step = step;
  settings.pipe = znt::PipeInputs{62.0, 0.83, {}, {}};
  // One zone lies on each side of the change at 1500, so neither mixes the two offsets.
  settings.zones = {{1000.0, 1400.0}, {1600.0, 2000.0}};
  return settings;
}

void BM_FlowProfile(benchmark::State& state) {
  const std::vector<znt::FlowPass> passes = Passes();
  // The argument is in hundredths of a metre, since benchmark arguments are integers: 50 gives 0.5
  // m, and 1 gives 0.01 m, the sample spacing itself.
  const double step = static_cast<double>(state.range(0)) / 100.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(znt::ComputeFlowProfile(passes, Settings(step)));
  }
}
BENCHMARK(BM_FlowProfile)->Arg(50)->Arg(10)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FlowZones(benchmark::State& state) {
  const std::vector<znt::FlowPass> passes = Passes();
  // Computed before the loop, so the timing covers the zones alone.
  znt::FlowProfile profile = znt::ComputeFlowProfile(passes, Settings(0.5));
  const std::vector<znt::DepthInterval> zones{{1000.0, 1200.0}, {1300.0, 1450.0}, {1600.0, 2000.0}};
  for (auto _ : state) {
    znt::ComputeFlowZones(profile, zones, znt::PipeInputs{62.0, 0.83, {}, {}});
    benchmark::DoNotOptimize(profile.zones.data());
  }
}
BENCHMARK(BM_FlowZones)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
