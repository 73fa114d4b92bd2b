/*
 * Builds a well's report from the operator's arguments in three steps: the arguments become
 * station folders, each folder is read and given a depth of its own, and the results are laid out
 * as blocks. Reading and analysis end with ReadWellReportData; the layout only formats what it
 * finds. The stations and the profile are both ordered by depth, so the table's rows and the
 * station pages follow the same order.
 */
#include "report/well_report.h"

#include <QPainter>
#include <algorithm>
#include <memory>
#include <set>
#include <system_error>
#include <utility>

#include "analysis/analysis_text.h"
#include "core/number_text.h"
#include "errors/operator_error.h"
#include "report/profile_chart.h"
#include "report/report_blocks.h"
#include "report/report_style.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// A path that cannot be examined counts as holding no table, since the error code keeps
// is_regular_file from throwing.
bool HoldsTable(const std::filesystem::path& folder) {
  std::error_code error;
  return std::filesystem::is_regular_file(folder / "zNT.DBF", error);
}

// The sub-folders of `folder` that hold a table, in the order of their names.
std::vector<std::filesystem::path> StationFoldersIn(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> stations;
  std::error_code error;
  // If the folder cannot be opened the iterator starts at its end, and the empty result makes the
  // caller treat the folder as a station itself.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.is_directory(error) && HoldsTable(entry.path())) stations.push_back(entry.path());
  }
  // Directory iteration has no specified order, so without the sort the order of the arguments
  // could differ between systems.
  std::sort(stations.begin(), stations.end());
  return stations;
}

std::string DepthText(double depth, char sep) { return StoredValueText(depth, sep); }

void AddProfileTable(ReportBlocks& blocks, const std::vector<Station>& profile, char sep) {
  const auto right = Qt::AlignRight;
  // The six widths add up to 1. The header and every row share this one object, and each must give
  // six cells in this order.
  const TableColumns columns = std::make_shared<const std::vector<TableColumn>>(
      std::vector<TableColumn>{{0.12, right},
                               {0.19, right},
                               {0.19, right},
                               {0.17, Qt::AlignHCenter},
                               {0.19, right},
                               {0.14, Qt::AlignLeft}});
  const auto header =
      TableHeaderBlock(columns, {U("Глубина, м"), U("Vпот ± u, м/ч"), U("Q ± u, м³/сут"),
                                 U("Интервал, м"), U("ΔQ ± u, м³/сут"), U("Папка")});
  blocks.push_back(header);
  for (std::size_t i = 0; i < profile.size(); ++i) {
    const Station& s = profile[i];
    // The deepest station has nothing below it, so its interval and ΔQ cells stay blank; the test
    // also keeps profile[i + 1] within range. Stations at 1100, 1200 and 1300 m give the intervals
    // 1100 – 1200, 1200 – 1300 and a blank.
    const bool deepest = i + 1 == profile.size();
    const QString interval =
        deepest ? QString()
                : U(DepthText(s.depth_m, sep) + " – " + DepthText(profile[i + 1].depth_m, sep));
    // filename() gives the folder's own name only because ReadStationReportData has removed a
    // separator at the end of the path.
    blocks.push_back(TableRowBlock(
        columns,
        {U(DepthText(s.depth_m, sep)), U(ValueWithUncertaintyText(s.velocity, s.u, sep)),
         U(ValueWithUncertaintyText(s.q_m3_day, s.u_q_m3_day, sep)), interval,
         deepest ? QString() : U(ValueWithUncertaintyText(s.dq_m3_day, s.u_dq_m3_day, sep)),
         U(std::filesystem::u8path(s.folder).filename().u8string())},
        header, i % 2 == 1));
  }
}

// The well and field when every station names the same; else each station's own.
std::string Common(const std::vector<StationReportData>& stations,
                   std::string StationDescription::*text) {
  // The set drops repeats and sorts as text, not by depth: "7", "12", "7" becomes "12, 7".
  // Stations with an empty value add nothing.
  std::set<std::string> seen;
  for (const StationReportData& station : stations) {
    if (!(station.station.*text).empty()) seen.insert(station.station.*text);
  }
  std::string joined;
  for (const std::string& one : seen) joined += (joined.empty() ? "" : ", ") + one;
  return joined;
}

[[noreturn]] void RefuseWithoutDepth(const std::filesystem::path& folder) {
  const std::string where = folder.u8string();
  throw OperatorError(
      "the station " + where + " has no depth in its description: give it as DEPTH=FOLDER",
      "У станции " + where + " в описании нет глубины: укажите ее как ГЛУБИНА=ПАПКА.");
}

[[noreturn]] void RefuseSecondAtDepth(double depth, const std::filesystem::path& folder) {
  // No report context is at hand here, so the depth is written with a point in both languages.
  const std::string text = DepthText(depth, '.');
  const std::string where = folder.u8string();
  throw OperatorError("two stations at depth " + text + " m (" + where + ")",
                      "Две станции на глубине " + text + " м (" + where + ").");
}

}  // namespace

std::vector<WellStationArgument> WellStationArguments(const std::vector<std::string>& arguments) {
  std::vector<WellStationArgument> stations;
  for (const std::string& argument : arguments) {
    // The first "=" splits the argument. In "1100=st1100" it is at 4, so the depth is 1100 and the
    // folder starts at 5. "1100=" has no folder after it and "a=b" no number before it, so both
    // fall through and are taken whole as paths.
    const std::size_t equals = argument.find('=');
    if (equals != std::string::npos) {
      const std::optional<double> depth = ParseRealText(argument.substr(0, equals));
      if (depth && equals + 1 < argument.size()) {
        stations.push_back({std::filesystem::u8path(argument.substr(equals + 1)), depth});
        continue;
      }
    }
    const std::filesystem::path folder = std::filesystem::u8path(argument);
    std::error_code error;
    // A folder with a table of its own is a station even if its sub-folders hold tables too. The
    // search is also skipped for an argument with a depth, which names a single station.
    if (!HoldsTable(folder) && std::filesystem::is_directory(folder, error)) {
      const std::vector<std::filesystem::path> inside = StationFoldersIn(folder);
      if (!inside.empty()) {
        for (const auto& station : inside) stations.push_back({station, std::nullopt});
        continue;
      }
    }
    // A path without any table still becomes a station here, so that reading it later reports the
    // problem instead of the argument vanishing silently.
    stations.push_back({folder, std::nullopt});
  }
  return stations;
}

WellReportData ReadWellReportData(const std::vector<WellStationArgument>& arguments) {
  if (arguments.empty()) {
    throw OperatorError("a well report needs at least one station folder",
                        "Для отчета по скважине нужна хотя бы одна папка станции.");
  }
  // Keeps each depth with its data, so that sorting moves them together.
  struct Read {
    double depth;
    StationReportData data;
  };
  std::vector<Read> read;
  std::set<double> depths;
  for (const WellStationArgument& argument : arguments) {
    StationReportData data = ReadStationReportData(argument.folder);
    const std::optional<double> depth = argument.depth_m ? argument.depth_m : data.station.depth_m;
    if (!depth) RefuseWithoutDepth(argument.folder);
    // Depths are compared exactly: 1100 and 1100.0 clash, 1100 and 1100.5 do not. The folder named
    // is the later one in the order of the arguments.
    if (!depths.insert(*depth).second) RefuseSecondAtDepth(*depth, argument.folder);
    read.push_back({*depth, std::move(data)});
  }
  std::stable_sort(read.begin(), read.end(),
                   [](const Read& a, const Read& b) { return a.depth < b.depth; });
  WellReportData well;
  std::vector<Station> profile;
  for (Read& one : read) {
    Station station;
    station.depth_m = one.depth;
    station.folder = one.data.folder.u8string();
    // A reference into one.data, so everything taken from it must be read before one.data is moved
    // away at the end of the loop body.
    const TableAnalysis& analysis = one.data.analysis;
    station.velocity = analysis.Velocity();
    station.u = analysis.VelocityU();
    // A station without a pipe diameter has no rate; its Q fields keep their defaults, while its
    // velocity is still shown.
    if (analysis.rate) {
      station.q_m3_day = analysis.rate->q_m3_day;
      station.u_q_m3_day = analysis.rate->u_q_m3_day;
    }
    profile.push_back(std::move(station));
    well.stations.push_back(std::move(one.data));
  }
  // BuildProfile sorts by depth and fills in ΔQ. With 80 ± 4 above 50 ± 3, the upper station gets
  // 30 ± 5, as √(16 + 9) = 5.
  well.profile = BuildProfile(std::move(profile));
  return well;
}

ReportDocument WellReport(const WellReportData& data, const ReportContext& context) {
  const char sep = context.decimal_separator;
  ReportDocument document;
  ReportBlocks& blocks = document.blocks;
  TextBlockStyle title;
  title.font = ReportFont(kTitlePoints, true);
  title.alignment = Qt::AlignHCenter;
  title.space_after = 30.0;
  blocks.push_back(TextBlock(U("ПРОФИЛЬ ПРИТОКА ПО СТАНЦИЯМ"), title));
  blocks.push_back(FieldsBlock(
      {
          {U("Скважина"), U(Common(data.stations, &StationDescription::well))},
          {U("Месторождение"), U(Common(data.stations, &StationDescription::field))},
          {U("Станций"), U(std::to_string(data.stations.size()))},
          {U("Программа"), U(ProgramNameAndVersion())},
          {U("Дата отчета"), U(context.report_date)},
      },
      0.25));
  blocks.push_back(HeadingBlock(U("Скорость и дебит по глубине")));
  AddProfileTable(blocks, data.profile, sep);
  TextBlockStyle legend;
  legend.font = ReportFont(kSmallPoints);
  legend.space_before = 10.0;
  blocks.push_back(TextBlock(
      U("ΔQ — вклад интервала между станцией и следующей, более глубокой: ΔQ = Q(верхней) − "
        "Q(нижней), u = √(u²(Q₁) + u²(Q₂)). Дебит станции без диаметра ID в описании не "
        "вычислен (—)."),
      legend));
  blocks.push_back(HeadingBlock(U("Дебит по глубине")));
  // The drawing function is stored in the document and can run after this function has returned,
  // so it captures its own copy of the profile, not a reference to data.
  const std::vector<Station> profile = data.profile;
  blocks.push_back(DrawingBlock(0.62, [profile, sep](QPainter& painter, const QRectF& area) {
    PaintProfileChart(painter, area, profile, sep);
  }));
  for (const StationReportData& station : data.stations) {
    document.tables.push_back(station.table_file);
    // The break comes before each station, the first included, which keeps the profile apart from
    // the station reports.
    blocks.push_back(PageBreakBlock());
    for (auto& block : StationReportBlocks(station, context)) blocks.push_back(std::move(block));
  }
  document.title = U(ProgramNameAndVersion() + " — профиль притока по станциям");
  return document;
}

}  // namespace znt
