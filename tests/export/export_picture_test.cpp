/*
 * Checks the picture that an export stamps with the credit line and saves, using real pixels and
 * real folders. ExportResults draws on the caller's surface and then writes EXPORT/Result.bmp, so
 * a test can look at the stamp in memory, in the file, or compare the two. ExportPicture wraps the
 * plain case with a fresh table; the tests about failures call ExportResults directly, because
 * they also check the error text, the line buffer and what is left in the folder.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <array>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/table_cursor.h"
#include "export/file_size_limit.h"
#include "export/force_folders.h"
#include "export/result_export.h"
#include "export/result_report.h"
#include "graph/graph_view.h"
#include "graph/raster_surface.h"
#include "support/gui_application.h"
#include "support/test_support.h"

namespace znt {
namespace {

// Written as alpha, red, green, blue. The alpha byte must be FF, since QImage::pixel returns it
// for opaque pixels and the comparisons take in all 32 bits.
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

// The export folder as the program names it: below AppDir, ending with the separator.
const std::string kExport = std::string("EXPORT") + kPathSeparator;

// Exports the table of `records` from a fresh program folder with `picture` as the graph.
std::filesystem::path ExportPicture(testing::TempDir& temp,
                                    const std::vector<MeasurementRecord>& records,
                                    RasterSurface& picture) {
  // The cursor and the line buffer end with this call; only the stamped picture and the files
  // remain for the test. The caller owns the temporary folder, so the returned path can still be
  // read afterwards.
  TableCursor table2(TableAtPath(testing::WriteTable(temp.Path(), records)));
  std::vector<Cp1251Text> list_buf;
  ExportResults(temp.AppDir(), table2, picture, Cp1251Text::FromAscii("now"), '.', list_buf);
  return temp.Path() / "EXPORT" / "Result.bmp";
}

// A failed load is reported but does not stop the test; it yields a null image, which the callers'
// size or equality checks then reject. Converting to RGB32 makes comparisons independent of the
// pixel depth in the file.
QImage ReadBmp(const std::filesystem::path& file) {
  QImage image;
  EXPECT_TRUE(image.load(QString::fromStdString(file.u8string()), "BMP"));
  return image.convertToFormat(QImage::Format_RGB32);
}

// A pixel of the stamp: the white box or a silver glyph pixel, nothing in between.
bool IsStampPixel(QRgb pixel) { return pixel == kWhite || pixel == 0xFFC0C0C0u; }

TEST(ExportPicture, StampIsSilverOnAnOpaqueWhiteBoxAtTheTopLeft) {
  RasterSurface picture;
  picture.SetSize(400, 60);
  // On black, a box that was not filled or a stamp that reached too far would show at once.
  picture.SetBrushColor(clBlack);
  picture.FillRect(0, 0, 400, 60);
  testing::TempDir temp;
  ExportPicture(temp, {testing::Point(1, 10, 25)}, picture);

  // Measured on the surface itself, so the test holds for whatever font is in use. The limits
  // below guarantee that some picture lies outside the stamp's cell.
  const std::int32_t w = picture.TextWidth(ReportCreditLine());
  const std::int32_t h = picture.TextHeight(ReportCreditLine());
  ASSERT_GT(w, 0);
  ASSERT_LT(w, 400);
  ASSERT_LT(h, 60);
  const QImage& image = picture.Image();
  int silver = 0;
  int white = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const QRgb pixel = image.pixel(x, y);
      // An assertion rather than an expectation: the first wrong pixel ends the test instead of
      // reporting thousands. A blended edge between silver and white would fail here.
      ASSERT_TRUE(IsStampPixel(pixel)) << x << "," << y << " " << std::hex << pixel;
      silver += pixel == 0xFFC0C0C0u;
      white += pixel == kWhite;
    }
  }
  EXPECT_GT(silver, 0);         // the glyphs
  EXPECT_GT(white, w * h / 2);  // the box between them
  // Nothing outside the text's cell changed.
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 400; ++x) {
      if (x < w && y < h) continue;
      ASSERT_EQ(image.pixel(x, y), kBlack) << x << "," << y;
    }
  }
}

TEST(ExportPicture, BmpFileHoldsThePictureAsItIs) {
  RasterSurface picture;
  picture.SetSize(123, 45);
  // Yellow and blue would trade places with other colours if red and blue were swapped, and the
  // slanted line would reveal flipped or shifted rows. At three bytes a pixel, a width of 123
  // gives rows of 369 bytes, which BMP pads to 372.
  picture.SetBrushColor(clYellow);
  picture.FillRect(0, 20, 123, 45);
  picture.SetPenColor(clBlue);
  picture.MoveTo(0, 44);
  picture.LineTo(122, 20);
  testing::TempDir temp;
  const auto file = ExportPicture(temp, {}, picture);

  EXPECT_EQ(testing::ReadFileBytes(file).substr(0, 2), "BM");
  const QImage saved = ReadBmp(file);
  ASSERT_EQ(saved.size(), picture.Image().size());
  // The surface is compared after the export, so the file must contain the stamp as well.
  EXPECT_TRUE(saved == picture.Image().convertToFormat(QImage::Format_RGB32));
}

TEST(ExportPicture, GraphOfAnEmptyTableGivesTheWhiteAreaAndTheStampAlone) {
  testing::TempDir temp;
  TableCursor table2(TableAtPath(testing::WriteTable(temp.Path(), {})));
  RasterSurface picture;
  GraphView view;
  // This call gives the picture its size of 200 by 80; the test sets none itself. The same cursor
  // then serves the export.
  DrawGraph(true, table2, picture, view, 200, 80, '.');
  std::vector<Cp1251Text> list_buf;
  ExportResults(temp.AppDir(), table2, picture, Cp1251Text::FromAscii("now"), '.', list_buf);

  const QImage saved = ReadBmp(temp.Path() / "EXPORT" / "Result.bmp");
  ASSERT_EQ(saved.width(), 200);
  ASSERT_EQ(saved.height(), 80);
  const int w = picture.TextWidth(ReportCreditLine());
  const int h = picture.TextHeight(ReportCreditLine());
  int silver = 0;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 200; ++x) {
      const QRgb pixel = saved.pixel(x, y);
      // The loops stop at the picture's edge, so a credit line wider than 200 pixels is checked as
      // far as it is visible. On a white ground only the silver pixels prove that there is a
      // stamp.
      if (x < w && y < h) {
        ASSERT_TRUE(IsStampPixel(pixel)) << x << "," << y;
        silver += pixel == 0xFFC0C0C0u;
      } else {
        ASSERT_EQ(pixel, kWhite) << x << "," << y;
      }
    }
  }
  EXPECT_GT(silver, 0);
}

TEST(ExportPicture, ExportingTwiceStampsTheSamePlace) {
  RasterSurface picture;
  picture.SetSize(300, 40);
  testing::TempDir temp;
  ExportPicture(temp, {}, picture);
  // QImage shares its data until one side changes, so this copy keeps the first result while the
  // second export draws on the picture.
  const QImage once = picture.Image();
  testing::TempDir other;
  ExportPicture(other, {}, picture);
  // The second box covers the first stamp completely. Text without an opaque box, or at another
  // place, would leave a difference.
  EXPECT_TRUE(picture.Image() == once);
  EXPECT_TRUE(ReadBmp(other.Path() / "EXPORT" / "Result.bmp") == once);
}

TEST(ExportPicture, FailedPictureWriteLeavesTheOldPairWhole) {
  if (testing::kNoFileSizeLimit) GTEST_SKIP() << testing::kNoFileSizeLimit;
  testing::TempDir temp;
  TableCursor table2(TableAtPath(testing::WriteTable(temp.Path(), testing::WorkedExample())));
  const auto folder = temp.Path() / "EXPORT";
  std::filesystem::create_directory(folder);
  WriteBytesReplacing(folder / "Result.txt", "old report");
  WriteBytesReplacing(folder / "Result.bmp", "old picture");
  RasterSurface picture;
  picture.SetSize(400, 300);  // about 360 000 bytes as a BMP; the report is a few thousand
  picture.SetBrushColor(clBlack);
  picture.FillRect(0, 0, 400, 300);
  std::vector<Cp1251Text> list_buf;
  {
    // 65536 bytes let the report through and stop the picture, so the failure falls on the second
    // file. The block ends the limit before the checks that follow.
    testing::FileSizeLimit limit(64 * 1024);
    ASSERT_TRUE(limit.ok());
    try {
      ExportResults(temp.AppDir(), table2, picture, Cp1251Text::FromAscii("now"), '.', list_buf);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()),
                "Cannot write file " + temp.AppDir() + kExport + "Result.bmp: File too large");
    }
  }
  EXPECT_EQ(testing::ReadFileBytes(folder / "Result.txt"), "old report");
  EXPECT_EQ(testing::ReadFileBytes(folder / "Result.bmp"), "old picture");
  EXPECT_EQ(list_buf.size(), 61u);
  // Just the two old files: no half-written or temporary file stays behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
  EXPECT_TRUE(IsStampPixel(picture.Image().pixel(0, 0)));  // stamped before the save failed
}

// A picture of no pixels stops the export before anything is made, naming its real size.
TEST(ExportPicture, EmptyPictureStopsTheExportFirstWithItsSize) {
  // The negative width has to appear in the message as -3, not clamped to 0.
  const std::vector<std::array<std::int32_t, 2>> sizes = {{1566, 0}, {0, 705}, {0, 0}, {-3, 40}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size[0]) + " x " + std::to_string(size[1]));
    testing::TempDir temp;
    TableCursor table2(TableAtPath(testing::WriteTable(temp.Path(), testing::WorkedExample())));
    RasterSurface picture;
    picture.SetSize(size[0], size[1]);
    std::vector<Cp1251Text> list_buf = {Cp1251Text::FromAscii("the last report")};
    try {
      ExportResults(temp.AppDir(), table2, picture, Cp1251Text::FromAscii("now"), '.', list_buf);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot save an empty picture (" +
                                               std::to_string(size[0]) + " x " +
                                               std::to_string(size[1]) + " pixels) as " +
                                               temp.AppDir() + kExport + "Result.bmp");
    }
    EXPECT_FALSE(std::filesystem::exists(temp.Path() / "EXPORT"));
    // The buffer still holds its old line, so the refusal comes before the report is begun.
    EXPECT_EQ(list_buf, std::vector<Cp1251Text>{Cp1251Text::FromAscii("the last report")});
    EXPECT_FALSE(table2.IsOpen());
  }
}

}  // namespace
}  // namespace znt
