/*
 * Loads, saves and captions the description of a station, kept as an INI file in its folder.
 * Reading goes from ReadBounded, which fetches the bytes, through ParseIniEntries, which splits
 * them into entries, to FromEntries, which fills the fields; when the file is absent, the older
 * analysis file is read leniently instead. Writing checks the whole description first, builds the
 * text in memory and then replaces the file. Keys are written in mixed case but compared in upper
 * case, so a new field needs both its line in WriteStation and its upper-case branch in
 * FromEntries.
 */
#include "analysis/station_description.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include "analysis/station_file_text.h"
#include "core/atomic_file.h"
#include "core/number_text.h"
#include "errors/operator_error.h"
#include "errors/system_reason.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace znt {
namespace {

namespace fs = std::filesystem;

// Passed to ShortestRealText for both the file and the caption, so a depth gets the same digits in
// both.
constexpr std::size_t kNumberWidth = 24;

[[noreturn]] void ThrowUnreadable(const fs::path& file, const std::string& english_reason,
                                  const std::string& russian_reason) {
  throw OperatorError(
      "Cannot read the station description " + file.u8string() + ": " + english_reason,
      "Не удаётся прочитать описание станции " + file.u8string() + ": " + russian_reason);
}

#ifndef _WIN32
// Takes the errno value as an argument, so the caller can save it before another call such as
// close() overwrites it.
[[noreturn]] void ThrowSystemUnreadable(const fs::path& file, int error) {
  const std::error_code code(error, std::generic_category());
  ThrowUnreadable(file, std::strerror(error), RussianSystemReason(code) + ".");
}
#endif

// The whole file, at most kMaxStationFileBytes + 1 bytes of it; nullopt when it does not
// exist. Opened without blocking, so that a FIFO in its place cannot stop the caller.
std::optional<std::string> ReadBounded(const fs::path& file) {
  // One byte beyond the limit is enough to recognise a file that is too long: 65,537 bytes fail
  // the size check in ReadStation, 65,536 pass, and the rest of a huge file is never loaded.
  std::string content(kMaxStationFileBytes + 1, '\0');
  std::size_t length = 0;
#ifdef _WIN32
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  // Tested before `error`, because the status of an absent file may set the error code too, and
  // absence is a normal answer here.
  if (status.type() == fs::file_type::not_found) return std::nullopt;
  if (error) ThrowUnreadable(file, error.message(), error.message());
  if (status.type() != fs::file_type::regular) {
    ThrowUnreadable(file, "it is not a file", "это не файл.");
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) ThrowUnreadable(file, "it cannot be opened", "его не удаётся открыть.");
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  // A file shorter than the buffer ends the read with eof and fail set, so bad() is what tells a
  // real read error, and gcount() gives the length.
  if (in.bad()) ThrowUnreadable(file, "read error", "ошибка чтения.");
  length = static_cast<std::size_t>(in.gcount());
#else
  // O_NOCTTY keeps a terminal in the file's place from becoming the controlling terminal;
  // O_CLOEXEC keeps the descriptor out of programs started by exec.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    ThrowSystemUnreadable(file, errno);
  }
  struct stat info {};
  // A directory or a device can be opened for reading too, so the type is checked, and on the
  // descriptor rather than the path: what was checked is what is read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    ThrowUnreadable(file, "it is not a file", "это не файл.");
  }
  // read() may deliver less than was asked for, so it is repeated until it returns 0 (the end of
  // the file) or the buffer is full. A call interrupted by a signal is simply made again.
  while (length < content.size()) {
    const ssize_t got = ::read(fd, content.data() + length, content.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, since close() may change errno.
      const int error = errno;
      ::close(fd);
      ThrowSystemUnreadable(file, error);
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  ::close(fd);
#endif
  content.resize(length);
  return content;
}

// The entries of the described station's file; a damage names the file.
StationDescription FromEntries(const fs::path& file, const std::vector<IniEntry>& entries) {
  StationDescription station;
  // Always throws, so the code after a call to it can rely on the value being present.
  const auto damaged = [&file](const IniEntry& entry, const std::string& english,
                               const std::string& russian) {
    throw OperatorError(DamagedEnglish(file, entry.line, english),
                        DamagedRussian(file, entry.line, russian));
  };
  const auto text = [&](const IniEntry& entry, std::string& target) {
    std::optional<std::string> value = DecodeText(entry.value);
    if (!value) {
      damaged(entry, entry.key + " is not a valid text", entry.key + " — неверный текст");
    }
    target = std::move(*value);
  };
  const auto number = [&](const IniEntry& entry, std::optional<double>& target) {
    // An empty value is a number left unknown, not damage, so it is settled before the parse whose
    // failure is reported.
    if (entry.value.empty()) {
      target.reset();
      return;
    }
    target = ParseRealText(entry.value);
    if (!target) {
      damaged(entry, entry.key + " \"" + entry.value + "\" is not a number",
              entry.key + " «" + entry.value + "» — не число");
    }
  };
  // Unknown sections and keys are passed over silently, and a key that is absent leaves its field
  // at the default.
  for (const IniEntry& entry : entries) {
    const std::string& key = entry.key;
    if (entry.section == "STATION") {
      if (key == "WELL") text(entry, station.well);
      if (key == "FIELD") text(entry, station.field);
      if (key == "DEPTH") number(entry, station.depth_m);
      if (key == "DATE") text(entry, station.survey_date);
      if (key == "ENGINEER") text(entry, station.engineer);
      if (key == "UNIT") text(entry, station.value_unit);
      if (key == "NOTE") text(entry, station.note);
    } else if (entry.section == "RATE") {
      if (key == "ID") number(entry, station.pipe_id_mm);
      if (key == "VPCF") number(entry, station.vpcf);
      if (key == "DENSITY") number(entry, station.density_kg_m3);
      if (key == "VISCOSITY") number(entry, station.viscosity_mpa_s);
      if (key == "BRANCHES") {
        const std::optional<bool> flag = ParseFlag(entry.value);
        if (!flag) {
          damaged(entry, "BRANCHES \"" + entry.value + "\" is neither true nor false",
                  "BRANCHES «" + entry.value + "» — не true и не false");
        }
        station.two_branches = *flag;
      }
    }
  }
  return station;
}

// The pipe inputs the analysis window kept before; a value that is not a number is none.
StationDescription FromOldAnalysisFile(const std::string& content) {
  StationDescription station;
  for (const IniEntry& entry : ParseIniEntries(content, IniStrictness::kLenient)) {
    if (entry.section != "RATE") continue;
    std::string value = entry.value;
    // Removes one pair of enclosing quotes, so "62" in quotes reads as 62. The size test keeps a
    // lone quote, which is both front and back, from being taken for a pair.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    const std::optional<double> number = ParseRealText(value);
    if (entry.key == "ID") station.pipe_id_mm = number;
    if (entry.key == "VPCF") station.vpcf = number;
    if (entry.key == "DENSITY") station.density_kg_m3 = number;
    if (entry.key == "VISCOSITY") station.viscosity_mpa_s = number;
    // Unlike in FromEntries, a flag that is neither true nor false counts as false.
    if (entry.key == "BRANCHES") station.two_branches = ParseFlag(value).value_or(false);
  }
  return station;
}

// Runs before any byte is written. A text that is not UTF-8 would pass through EncodeText
// unchanged and make the next strict read refuse the whole file. A new text or number field has to
// join these lists.
void CheckWritable(const StationDescription& station) {
  for (const std::string* text : {&station.well, &station.field, &station.survey_date,
                                  &station.engineer, &station.value_unit, &station.note}) {
    if (!IsUtf8(*text)) {
      throw OperatorError("A text of the station description is not UTF-8",
                          "Текст описания станции не в кодировке UTF-8.");
    }
  }
  for (const std::optional<double>* number : {&station.depth_m, &station.pipe_id_mm, &station.vpcf,
                                              &station.density_kg_m3, &station.viscosity_mpa_s}) {
    // A number that is absent is fine; the test is for a value that is present but infinite or
    // NaN.
    if (*number && !std::isfinite(**number)) {
      throw OperatorError("A number of the station description is not finite",
                          "Число описания станции не конечно.");
    }
  }
}

// A nullopt still gets its line, e.g. "Depth=", which FromEntries reads back as no value.
std::string NumberLine(const char* key, const std::optional<double>& value) {
  return std::string(key) + "=" + (value ? ShortestRealText(*value, kNumberWidth) : "") + "\r\n";
}

// The escapes keep a value on one line: a note of two lines, a and b, becomes Note=a\nb.
std::string TextLine(const char* key, const std::string& value) {
  return std::string(key) + "=" + EncodeText(value) + "\r\n";
}

}  // namespace

// Numbers are compared exactly, and an absent number equals another absent one but not 0. A field
// left out here would make descriptions that differ in it look equal.
bool StationDescription::operator==(const StationDescription& other) const {
  return well == other.well && field == other.field && depth_m == other.depth_m &&
         survey_date == other.survey_date && engineer == other.engineer &&
         value_unit == other.value_unit && note == other.note && pipe_id_mm == other.pipe_id_mm &&
         vpcf == other.vpcf && density_kg_m3 == other.density_kg_m3 &&
         viscosity_mpa_s == other.viscosity_mpa_s && two_branches == other.two_branches;
}

fs::path StationFile(const fs::path& folder) { return folder / "zNT-station.ini"; }

fs::path OldAnalysisFile(const fs::path& folder) { return folder / "zNT-analysis.ini"; }

StationDescription ReadStation(const fs::path& folder) {
  const fs::path file = StationFile(folder);
  const std::optional<std::string> content = ReadBounded(file);
  // Absence alone leads to the old file. A station file that exists, even an empty one, hides it,
  // and a damaged one throws instead of falling back to the old values.
  if (!content) {
    const fs::path old_file = OldAnalysisFile(folder);
    const std::optional<std::string> old_content = ReadBounded(old_file);
    return old_content ? FromOldAnalysisFile(*old_content) : StationDescription{};
  }
  if (content->size() > kMaxStationFileBytes) {
    throw OperatorError(DamagedEnglish(file, 0, "it is longer than 64 KiB"),
                        DamagedRussian(file, 0, "он длиннее 64 КиБ"));
  }
  try {
    return FromEntries(file, ParseIniEntries(*content, IniStrictness::kStrict));
  } catch (const IniSyntaxError& error) {
    throw OperatorError(DamagedEnglish(file, error.line, error.english),
                        DamagedRussian(file, error.line, error.russian));
  }
}

void WriteStation(const fs::path& folder, const StationDescription& station) {
  CheckWritable(station);
  // The leading ';' makes the first line a comment for ParseIniEntries.
  std::string bytes = "; zNT station description, UTF-8\r\n[Station]\r\n";
  bytes += TextLine("Well", station.well);
  bytes += TextLine("Field", station.field);
  bytes += NumberLine("Depth", station.depth_m);
  bytes += TextLine("Date", station.survey_date);
  bytes += TextLine("Engineer", station.engineer);
  bytes += TextLine("Unit", station.value_unit);
  bytes += TextLine("Note", station.note);
  bytes += "[Rate]\r\n";
  bytes += NumberLine("ID", station.pipe_id_mm);
  bytes += NumberLine("VPCF", station.vpcf);
  bytes += NumberLine("Density", station.density_kg_m3);
  bytes += NumberLine("Viscosity", station.viscosity_mpa_s);
  bytes += std::string("Branches=") + (station.two_branches ? "true" : "false") + "\r\n";
  const fs::path file = StationFile(folder);
  try {
    WriteBytesReplacing(file, bytes);
  } catch (const OperatorError& error) {
    // Keeps the reason of the inner error in both languages and puts the station file in front of
    // it.
    throw OperatorError(
        "Cannot write the station description " + file.u8string() + ": " + error.what(),
        "Не удаётся записать описание станции " + file.u8string() + ": " + error.Russian());
  }
}

std::string StationCaption(const StationDescription& station) {
  return StationCaption(station, ',');
}

std::string StationCaption(const StationDescription& station, char decimal_separator) {
  // Line breaks in the name become spaces, so the caption stays on one line, and a well of nothing
  // but blanks counts as none.
  const std::string well = TrimmedText(station.well);
  std::string depth;
  if (station.depth_m) {
    depth = ShortestRealText(*station.depth_m, kNumberWidth);
    for (char& c : depth) {
      if (c == '.') c = decimal_separator;
    }
    depth += " м";
  }
  // The comma joins the parts when both exist: well 112 and depth 1500.5 with ',' give "Скв. 112,
  // 1500,5 м", the depth alone "1500,5 м", neither an empty text.
  if (well.empty()) return depth;
  const std::string well_part = "Скв. " + well;
  return depth.empty() ? well_part : well_part + ", " + depth;
}

}  // namespace znt
