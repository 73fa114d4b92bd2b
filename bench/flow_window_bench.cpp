// The flow profile window redrawing after a change of the step or of the zones, on 8
// passes of 10^5 samples (index step 0.01 m): the profile computed again, the tracks and
// tables rebuilt, and the plot painted (offscreen, at the window's default size).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/flow_depth_tracks.h"
#include "app/flow_profile_window.h"
#include "support/test_support.h"

namespace {

std::vector<std::filesystem::path> WritePasses(const std::filesystem::path& folder) {
  std::mt19937 random(28);
  std::normal_distribution<double> noise(0.0, 0.02);
  std::vector<std::filesystem::path> files;
  for (const int speed : {-40, -30, -20, -10, 10, 20, 30, 40}) {
    files.push_back(folder / ("pass" + std::to_string(files.size() + 1) + ".las"));
    std::ofstream out(files.back());
    out << "~V\nVERS. 2.0 :\nWRAP. NO :\n~W\nNULL. -999.25 :\n~C\nDEPT.M :\nLSPD.M/MIN :\n"
           "SPIN.RPS :\n~A\n";
    for (int i = 0; i < 100000; ++i) {
      const double z = 1000.0 + 0.01 * i;
      const double value = 0.002 * (speed * 60.0 + (z < 1500.0 ? 500.0 : 300.0)) + noise(random);
      out << z << ' ' << speed << ' ' << value << '\n';
    }
  }
  return files;
}

struct Window {
  znt::testing::TempDir folder;
  znt::FlowProfileWindow window{folder.AppDir(), ','};

  Window() {
    window.EditID->setText(QStringLiteral("62"));
    window.SetFiles(WritePasses(folder.Path()));
    window.show();
  }
  // What the operator waits for: the edit's change computed, rebuilt and painted.
  void Change(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    window.Tracks->replot(QCustomPlot::rpImmediateRefresh);
  }
};

void BM_RedrawAfterStepChange(benchmark::State& state) {
  Window shown;
  bool fine = false;
  for (auto _ : state) {
    shown.Change(shown.window.EditStep, fine ? QStringLiteral("0,25") : QStringLiteral("0,5"));
    fine = !fine;
  }
}
BENCHMARK(BM_RedrawAfterStepChange)->Unit(benchmark::kMillisecond);

void BM_RedrawAfterZoneChange(benchmark::State& state) {
  Window shown;
  shown.Change(shown.window.EditStep, QStringLiteral("0,5"));
  bool two = false;
  for (auto _ : state) {
    shown.Change(shown.window.EditZones, two ? QStringLiteral("1000:1400; 1600:2000")
                                             : QStringLiteral("1000:1300; 1600:2000"));
    two = !two;
  }
}
BENCHMARK(BM_RedrawAfterZoneChange)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
