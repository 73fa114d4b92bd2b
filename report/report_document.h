#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QRectF;

namespace znt {

// Lengths on a report page are in tenths of a millimetre ("units"): A4 is 2100 × 2970.
inline constexpr double kUnitsPerMm = 10.0;

// One piece of a report, laid out across the page's width and never split across pages.
class ReportBlock {
 public:
  virtual ~ReportBlock() = default;
  // The block's height, in units, at `width` units wide.
  virtual double Height(double width) const = 0;
  // Paints the block into `area` (units).
  virtual void Paint(QPainter& painter, const QRectF& area) const = 0;
  // Starts a new page unless it is the first on its page.
  virtual bool BreaksPageBefore() const { return false; }
  // Stays on the page of the block after it (a title above its first row).
  virtual bool KeepsWithNext() const { return false; }
  // Painted again above this block when the block opens a page (a table's column titles);
  // null for none.
  virtual const ReportBlock* RepeatedHeader() const { return nullptr; }
};

using ReportBlocks = std::vector<std::shared_ptr<const ReportBlock>>;

// A report: its blocks in order and the texts of each page's foot.
struct ReportDocument {
  ReportBlocks blocks;
  QString title;  // the foot's left text, e.g. "zNT — отчет по станции"
  // The tables its numbers come from: a report is never written in their place.
  std::vector<std::filesystem::path> tables;
};

// Where the blocks of one page go.
struct PlacedBlock {
  const ReportBlock* block;
  double top;  // units from the top of the page's text area
  double height;
};
using ReportPage = std::vector<PlacedBlock>;

// The A4 portrait page and its margins, in millimetres.
struct PageFrame {
  double width_mm = 210.0;
  double height_mm = 297.0;
  double left_mm = 20.0;
  double right_mm = 12.0;
  double top_mm = 12.0;
  double bottom_mm = 12.0;
};

// Splits the blocks into pages of `width` × `height` units. A block that is higher than a
// page gets a page of its own.
std::vector<ReportPage> PaginateReport(const ReportBlocks& blocks, double width, double height);

// Sets `device` to A4 portrait with the frame's margins.
void SetReportPageLayout(QPagedPaintDevice& device);

// Paints the whole document onto the pages of `device` as its page layout has them (a
// printer keeps what the user chose in its dialogs): every page with "Страница i из N" at
// its foot. Returns the number of pages. Throws OperatorError when the painter cannot
// start on the device or a new page cannot be begun.
int PaintReport(const ReportDocument& document, QPagedPaintDevice& device);

}  // namespace znt
