// zntcli graph, run as the separate program it is.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "core/table_cursor.h"
#include "graph/graph_test_support.h"
#include "graph/graph_view.h"
#include "graph/raster_surface.h"
#include "locale_texts/locale_texts.h"
#include "support/test_support.h"

namespace znt {
namespace {

// What one run of the program left behind. The exit code stays at -1 for a run that crashed, which
// none of the expected codes can match.
struct CliRun {
  int exit_code = -1;
  std::string error;  // stderr
};

// Runs "zntcli graph" with the given arguments and waits up to a minute for it to end. The
// arguments go over as a list without a shell, so a path with a space, such as "no folder",
// arrives whole.
CliRun RunZntcli(const QStringList& arguments, const QProcessEnvironment& environment =
                                                   QProcessEnvironment::systemEnvironment()) {
  // Both macros come from the build. The suffix must be a string literal, as it is joined to the
  // program name at compile time.
  const std::filesystem::path program =
      std::filesystem::path(ZNT_BIN_DIR) / ("zntcli" ZNT_EXE_SUFFIX);
  EXPECT_TRUE(std::filesystem::exists(program)) << program << " is not built";
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(QString::fromStdString(program.u8string()), QStringList{"graph"} + arguments);
  EXPECT_TRUE(process.waitForFinished(60000));
  return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
          process.readAllStandardError().toStdString()};
}

QString Q(const std::filesystem::path& path) { return QString::fromStdString(path.u8string()); }

// Calculated points with fractional numbers, so that the decimal separator shows.
std::vector<MeasurementRecord> Points() {
  std::vector<MeasurementRecord> records = testing::WorkedExample();
  for (std::size_t i = 0; i < records.size(); ++i) {
    // NUM becomes 0.5, 1.5, 2.5 and so on, which keeps the records distinct and in their order.
    records[i][Field::NUM] = 0.5 + static_cast<double>(i);
    records[i][Field::A] = 1.97;
    records[i][Field::B] = 4.2;
    records[i][Field::VPOT] = 2.13;
  }
  // One rejected point, so that the picture does not treat all points alike. The index needs a
  // worked example of at least three records.
  records[2][Field::BRAK] = 1;
  return records;
}

// Draws the expected picture in this process, then has the program draw the same table at the same
// size and compares the pixels. Both sides must use the system's decimal separator, or the
// fractional labels would differ.
TEST(GraphCommand, SavesTheWindowsPictureAsBmpOrPng) {
  testing::TempDir temp;
  const auto table = testing::WriteTable(temp.Path(), Points());
  // The picture the window draws at that size.
  TableCursor table2(TableAtPath(table));
  RasterSurface expected;
  GraphView view;
  DrawGraph(true, table2, expected, view, 333, 222, SystemDecimalSeparator());

  // The upper-case name shows that the format is chosen from the extension without regard to case.
  for (const char* name : {"graph.bmp", "graph.png", "GRAPH.PNG"}) {
    const auto file = temp.Path() / name;
    const CliRun run = RunZntcli({Q(temp.Path()), "--size", "333x222", "--out", Q(file)});
    ASSERT_EQ(run.exit_code, 0) << run.error;
    const std::string bytes = testing::ReadFileBytes(file);
    const bool png = std::string(name).find(".bmp") == std::string::npos;
    // A PNG file has the letters PNG after one leading byte, a BMP file starts with BM. Loading
    // alone would not reveal a wrong format, since QImage also recognises files by their content.
    EXPECT_EQ(bytes.substr(png ? 1 : 0, png ? 3 : 2), png ? "PNG" : "BM") << name;
    QImage read;
    ASSERT_TRUE(read.load(Q(file))) << name;
    // The loader may return another pixel format than the surface uses, so the picture is
    // converted before it is compared.
    EXPECT_TRUE(read.convertToFormat(QImage::Format_RGB32) == expected.Image()) << name;
  }
  // Nothing else was left in the folder: the table and the pictures, where the last two
  // names are one file on a file system that ignores case (Windows).
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
    files += entry.is_regular_file() ? 1 : 0;
  }
  // Both names exist by now, so this asks the file system itself whether they are one file,
  // instead of guessing from the platform.
  const bool one_png =
      std::filesystem::equivalent(temp.Path() / "graph.png", temp.Path() / "GRAPH.PNG");
  EXPECT_EQ(files, one_png ? 3 : 4);
}

TEST(GraphCommand, NeedsNoDisplay) {
  testing::TempDir temp;
  testing::WriteTable(temp.Path(), Points());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The test run may have set a platform or display of its own. Without these variables the child
  // cannot borrow them and must draw with no window system named.
  environment.remove("QT_QPA_PLATFORM");
  environment.remove("DISPLAY");
  environment.remove("WAYLAND_DISPLAY");
  const auto file = temp.Path() / "graph.bmp";
  const CliRun run = RunZntcli({Q(temp.Path()), "--out", Q(file)}, environment);
  ASSERT_EQ(run.exit_code, 0) << run.error;
  QImage read;
  ASSERT_TRUE(read.load(Q(file)));
  EXPECT_EQ(read.size(), QSize(760, 360));  // the default size
}

TEST(GraphCommand, RefusesAWrongCommandLineAndReportsFailures) {
  testing::TempDir temp;
  testing::WriteTable(temp.Path(), Points());
  const QString folder = Q(temp.Path());
  const QString out = Q(temp.Path() / "g.bmp");
  const struct {
    QStringList arguments;
    int exit_code;
    std::string message;
  } cases[] = {
      {{folder}, 2, "expected --out FILE"},
      {{folder, "--out"}, 2, "--out needs a value"},
      {{"--out", out}, 2, "expected one FOLDER"},
      {{folder, folder, "--out", out}, 2, "expected one FOLDER"},
      {{folder, "--size", "0x5", "--out", out}, 2, "--size expects WIDTHxHEIGHT"},
      {{folder, "--size", "12x", "--out", out}, 2, "--size expects WIDTHxHEIGHT"},
      {{folder, "--colour", "red", "--out", out}, 2, "unknown option --colour"},
      {{Q(temp.Path() / "nowhere"), "--out", out}, 1, "zNT.DBF"},
      {{folder, "--out", Q(temp.Path() / "no folder" / "g.bmp")}, 1, "Cannot create file"},
      {{folder, "--size", "100000x100000", "--out", out}, 1, "100000 x 100000"},
  };
  for (const auto& c : cases) {
    const CliRun run = RunZntcli(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.message << ": " << run.error;
    // Only a part of the message is looked for, so the wording around it may change.
    EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
  }
  // The cases share one folder, so a single check after the loop shows that none of the failed
  // runs left a picture at that path.
  EXPECT_FALSE(std::filesystem::exists(temp.Path() / "g.bmp"));
}

}  // namespace
}  // namespace znt
