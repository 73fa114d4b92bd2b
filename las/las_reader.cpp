#include "las/las_reader.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "las/las_data_reader.h"
#include "las/las_error.h"
#include "las/las_header_line.h"
#include "las/las_source_file.h"
#include "las/las_text.h"

namespace znt {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr char kEndOfFileMark = '\x1A';
// Longer lines are refused rather than held: no writer of logs makes them, and a file
// without line ends would otherwise be held whole.
constexpr std::size_t kLongestLine = std::size_t{16} << 20;

bool HasHighBytes(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return true;
  }
  return false;
}

// Builds a LasFile from the file's lines, fed one by one.
class LasParser {
 public:
  LasParser(std::string name, std::uint64_t size) : name_(std::move(name)), size_(size) {}

  // One line without its line feed; `end_offset` is where the next line starts.
  void Line(std::string_view line, std::uint64_t end_offset);
  LasFile Finish();
  // Refuses the line after the last one fed, which is longer than kLongestLine.
  [[noreturn]] void FailLongLine() const {
    Fail(line_number_ + 1, "a line longer than 16 MiB (no LAS file holds such lines)",
         "строка длиннее 16 МиБ (в файлах LAS таких строк не бывает)");
  }

 private:
  [[noreturn]] void Fail(std::size_t line, const std::string& english,
                         const std::string& russian) const {
    throw LasError(name_, line, english, russian);
  }
  void OpenSection(std::string_view title, std::uint64_t end_offset);
  void CloseSection();
  void Warn(std::size_t line, std::string english, std::string russian);
  void HeaderLine(std::string_view line);
  void AddCurve(const LasHeaderItem& item);
  // Reads the file as LAS 2.0, warning at `line` why.
  void AssumeVersion2(std::size_t line, const std::string& english, const std::string& russian);
  void FinishVersion(const LasSection& section, std::size_t section_line);
  void FinishWell(const LasSection& section);
  void StartData(std::uint64_t end_offset);
  // The ~W section with NULL came after the data: its values become absent now.
  void MarkNullsAbsent();
  const LasHeaderItem* FindItem(const LasSection& section, std::string_view mnemonic) const;

  std::string name_;
  std::uint64_t size_;
  LasFile file_;
  std::size_t line_number_ = 0;
  std::optional<std::size_t> section_;  // index in file_.sections of the open header section
  std::size_t section_line_ = 0;        // its section line
  bool free_text_ = false;              // the open section's lines are kept as they are
  std::unique_ptr<LasDataReader> data_;
  std::uint64_t data_offset_ = 0;
  std::unordered_set<std::string> curve_names_;  // upper case
  bool version_known_ = false;
  bool version_assumed_ = false;  // no VERS before the data: read as LAS 2.0
  bool null_after_data_ = false;
  bool has_curve_section_ = false;
  bool has_data_ = false;
  bool utf8_mark_ = false;
  bool high_bytes_ = false;
  bool invalid_utf8_ = false;
};

const LasHeaderItem* LasParser::FindItem(const LasSection& section,
                                         std::string_view mnemonic) const {
  for (const LasHeaderItem& item : section.items) {
    if (EqualsIgnoringCase(item.mnemonic, mnemonic)) return &item;
  }
  return nullptr;
}

void LasParser::Line(std::string_view line, std::uint64_t end_offset) {
  if (line.size() > kLongestLine) FailLongLine();
  ++line_number_;
  if (line_number_ == 1 && line.substr(0, kUtf8Mark.size()) == kUtf8Mark) {
    utf8_mark_ = true;
    line.remove_prefix(kUtf8Mark.size());
  }
  // CR LF endings, and the end-of-file mark of old editors.
  while (!line.empty() && (line.back() == '\r' || line.back() == kEndOfFileMark)) {
    line.remove_suffix(1);
  }
  const std::string_view trimmed = TrimLas(line);
  if (trimmed.empty() || trimmed.front() == '#') return;
  if (trimmed.front() == '~') {
    OpenSection(trimmed.substr(1), end_offset);
    return;
  }
  if (data_) {
    data_->Line(trimmed, line_number_, end_offset - data_offset_);
    return;
  }
  if (!section_) {
    Fail(line_number_, "expected a section line starting with '~' (is this a LAS file?)",
         "ожидалась строка секции, начинающаяся с '~' (это файл LAS?)");
  }
  if (HasHighBytes(trimmed)) {
    high_bytes_ = true;
    if (!IsValidUtf8(trimmed)) invalid_utf8_ = true;
  }
  HeaderLine(trimmed);
}

void LasParser::Warn(std::size_t line, std::string english, std::string russian) {
  file_.warnings.push_back({line, std::move(english), std::move(russian)});
}

void LasParser::HeaderLine(std::string_view line) {
  LasSection& section = file_.sections[*section_];
  std::optional<LasHeaderItem> item;
  if (!free_text_) {
    // LAS 1.2 writes the well's information right of the colon (see Finish).
    const bool information_right =
        section.kind == LasSectionKind::kWell && version_known_ && file_.major_version == 1;
    item = SplitHeaderLine(line, information_right);
  }
  const bool standard = section.kind != LasSectionKind::kOther &&
                        section.kind != LasSectionKind::kCustom && !free_text_;
  if (!item && standard) {
    item = SplitHeaderLineWithoutColon(line);
    if (item) {
      Warn(line_number_, "a line without the colon: read as \"MNEMONIC.UNIT VALUE\"",
           "строка без двоеточия: прочитана как \"МНЕМОНИКА.ЕДИНИЦА ЗНАЧЕНИЕ\"");
    } else if (section.kind == LasSectionKind::kCurve) {
      Warn(line_number_, "a line of the ~Curve section that names no curve: skipped",
           "строка секции ~Curve без мнемоники кривой: пропущена");
      return;
    } else {
      Warn(line_number_,
           "not \"MNEMONIC.UNIT VALUE : DESCRIPTION\" in the ~" + section.name +
               " section: kept as text",
           "не строка \"МНЕМОНИКА.ЕДИНИЦА ЗНАЧЕНИЕ : ОПИСАНИЕ\" в секции ~" + section.name +
               ": сохранена как текст");
    }
  }
  if (!item) {
    item.emplace();
    item->value = line;
  }
  item->line = line_number_;
  if (section.kind == LasSectionKind::kCurve) AddCurve(*item);
  section.items.push_back(std::move(*item));
}

void LasParser::AddCurve(const LasHeaderItem& item) {
  // Every curve gets a name of its own, so that each can be chosen by it.
  const std::string base = item.mnemonic.empty() ? std::string("UNKNOWN") : item.mnemonic;
  std::string name = base;
  for (std::size_t number = 1; !curve_names_.insert(UpperAscii(name)).second; ++number) {
    name = base + ":" + std::to_string(number);
  }
  if (item.mnemonic.empty()) {
    Warn(line_number_, "a curve without a mnemonic: read as " + name,
         "кривая без мнемоники: прочитана как " + name);
  } else if (name != base) {
    const std::string quoted = QuotedLas(name);
    Warn(line_number_, "a second curve " + QuotedLas(base) + ": read as " + quoted,
         "вторая кривая " + QuotedLas(base) + ": прочитана как " + quoted);
  }
  file_.curves.push_back({name, item.unit, item.value, item.description, false, {}});
}

void LasParser::OpenSection(std::string_view title, std::uint64_t end_offset) {
  CloseSection();
  const LasSectionLine line = ClassifySectionLine(title, version_known_ ? file_.major_version : 0);
  if (line.kind != LasSectionKind::kCustom) {
    const bool again =
        line.kind == LasSectionKind::kData ? has_data_ : file_.FindSection(line.kind) != nullptr;
    if (again) {
      const std::string name(StandardSectionName(line.kind));
      Fail(line_number_, "a second ~" + name + " section (only one is allowed)",
           "вторая секция ~" + name + " (допускается только одна)");
    }
  }
  if (line.kind == LasSectionKind::kData) {
    StartData(end_offset);
    return;
  }
  LasSection section;
  section.kind = line.kind;
  section.name = line.kind == LasSectionKind::kCustom ? std::string(line.name)
                                                      : std::string(StandardSectionName(line.kind));
  section.title = title;
  // ~O is free text; so are the data sections of LAS 3.0's other groups ("~Core | Core_Def").
  free_text_ = line.kind == LasSectionKind::kOther || !line.association.empty();
  if (line.kind == LasSectionKind::kCurve) has_curve_section_ = true;
  file_.sections.push_back(std::move(section));
  section_ = file_.sections.size() - 1;
  section_line_ = line_number_;
}

void LasParser::CloseSection() {
  if (data_) {
    data_->Finish(line_number_);
    high_bytes_ = high_bytes_ || data_->SawHighBytes();
    invalid_utf8_ = invalid_utf8_ || data_->SawInvalidUtf8();
    data_.reset();
  }
  if (!section_) return;
  const LasSection& section = file_.sections[*section_];
  if (section.kind == LasSectionKind::kVersion) FinishVersion(section, section_line_);
  if (section.kind == LasSectionKind::kWell) FinishWell(section);
  section_.reset();
}

void LasParser::AssumeVersion2(std::size_t line, const std::string& english,
                               const std::string& russian) {
  Warn(line, english + ": read as LAS 2.0", russian + ": файл прочитан как LAS 2.0");
  file_.version = "2.0";
  file_.major_version = 2;
  version_known_ = true;
  version_assumed_ = true;
}

void LasParser::FinishVersion(const LasSection& section, std::size_t section_line) {
  // A ~V after the data cannot change how the data was read: only its texts are kept.
  if (has_data_) return;
  const LasHeaderItem* vers = FindItem(section, "VERS");
  if (vers == nullptr) {
    AssumeVersion2(section_line, "the ~V section has no VERS line", "в секции ~V нет строки VERS");
  } else {
    const std::optional<double> number = ParseLasNumber(vers->value);
    if (!number || *number < 1.0 || *number >= 4.0) {
      const std::string found = QuotedLas(vers->value);
      Fail(vers->line, "expected VERS 1.2, 2.0 or 3.0, found \"" + found + "\"",
           "ожидалась версия VERS 1.2, 2.0 или 3.0, найдено \"" + found + "\"");
    }
    file_.version = vers->value;
    file_.major_version = static_cast<int>(*number);
  }
  // A file without WRAP reads as unwrapped: a wrapped one then reads as one stream.
  if (const LasHeaderItem* wrap = FindItem(section, "WRAP")) {
    if (EqualsIgnoringCase(wrap->value, "YES")) {
      file_.wrap = true;
    } else if (!EqualsIgnoringCase(wrap->value, "NO")) {
      const std::string found = QuotedLas(wrap->value);
      Fail(wrap->line, "expected WRAP YES or NO, found \"" + found + "\"",
           "ожидалось WRAP YES или NO, найдено \"" + found + "\"");
    }
  }
  if (const LasHeaderItem* dlm = FindItem(section, "DLM"); dlm && file_.major_version >= 3) {
    if (EqualsIgnoringCase(dlm->value, "COMMA")) {
      file_.delimiter = ',';
    } else if (EqualsIgnoringCase(dlm->value, "TAB")) {
      file_.delimiter = '\t';
    } else if (!EqualsIgnoringCase(dlm->value, "SPACE")) {
      const std::string found = QuotedLas(dlm->value);
      Fail(dlm->line, "expected DLM SPACE, TAB or COMMA, found \"" + found + "\"",
           "ожидалось DLM SPACE, TAB или COMMA, найдено \"" + found + "\"");
    }
  }
  version_known_ = true;
}

void LasParser::FinishWell(const LasSection& section) {
  const LasHeaderItem* null = FindItem(section, "NULL");
  if (null == nullptr || null->value.empty()) return;
  file_.null_value = ParseLasNumber(null->value);
  if (!file_.null_value) {
    const std::string found = QuotedLas(null->value);
    Fail(null->line, "expected a number as the NULL value, found \"" + found + "\"",
         "ожидалось число в значении NULL, найдено \"" + found + "\"");
  }
  null_after_data_ = has_data_;
}

void LasParser::StartData(std::uint64_t end_offset) {
  if (!version_known_) {
    AssumeVersion2(line_number_, "the data section comes without a ~V section before it",
                   "перед секцией данных нет секции ~V");
  }
  if (file_.curves.empty()) {
    Fail(line_number_, "the data section comes without curves: no ~C section before it defines any",
         "секция данных без кривых: перед ней нет секции ~C с кривыми");
  }
  if (file_.major_version >= 3) {
    // A string curve ({S} in its description) holds texts, which are not numbers. The
    // index always holds numbers.
    for (LasCurve& curve : file_.curves) {
      if (&curve == &file_.curves.front()) continue;
      const std::size_t brace = curve.description.rfind('{');
      curve.text = brace != std::string::npos && brace + 1 < curve.description.size() &&
                   (curve.description[brace + 1] == 'S' || curve.description[brace + 1] == 's');
    }
  }
  has_data_ = true;
  data_offset_ = end_offset;
  data_ =
      std::make_unique<LasDataReader>(file_, name_, size_ > end_offset ? size_ - end_offset : 0);
}

void LasParser::MarkNullsAbsent() {
  for (LasCurve& curve : file_.curves) {
    for (double& value : curve.values) {
      if (value == *file_.null_value) value = std::numeric_limits<double>::quiet_NaN();
    }
  }
}

LasFile LasParser::Finish() {
  CloseSection();
  if (!version_known_) {
    if (file_.curves.empty())
      Fail(0, "no ~V section with VERS and WRAP", "нет секции ~V с VERS и WRAP");
    AssumeVersion2(line_number_, "no ~V section", "нет секции ~V");
  }
  if (null_after_data_) MarkNullsAbsent();
  if (!has_curve_section_ || file_.curves.empty()) {
    Fail(0, "no ~C section defining the curves", "нет секции ~C с описанием кривых");
  }
  // LAS 3.0 allows a file without log data; 1.2 and 2.0 end with it.
  if (!has_data_ && file_.major_version < 3) {
    Fail(0, "no ~A data section", "нет секции данных ~A");
  }
  // In LAS 1.2 the well section writes its information right of the colon
  // ("COMP. COMPANY: ANY OIL COMPANY"), except for the four numeric items.
  if (file_.major_version == 1) {
    for (LasSection& section : file_.sections) {
      if (section.kind != LasSectionKind::kWell) continue;
      for (LasHeaderItem& item : section.items) {
        const bool numeric = EqualsIgnoringCase(item.mnemonic, "STRT") ||
                             EqualsIgnoringCase(item.mnemonic, "STOP") ||
                             EqualsIgnoringCase(item.mnemonic, "STEP") ||
                             EqualsIgnoringCase(item.mnemonic, "NULL");
        if (!numeric && !item.mnemonic.empty()) std::swap(item.value, item.description);
      }
    }
  }
  if (high_bytes_) {
    file_.encoding = invalid_utf8_ ? LasEncoding::kWindows1251 : LasEncoding::kUtf8;
  } else {
    file_.encoding = utf8_mark_ ? LasEncoding::kUtf8 : LasEncoding::kAscii;
  }
  if (!has_data_) file_.rows = 0;
  return std::move(file_);
}

// Splits bytes into lines at LF, CR LF or a lone CR (old Macintosh files) and feeds them to
// the parser; keeps an unfinished last line for the next piece.
class LineFeeder {
 public:
  explicit LineFeeder(LasParser& parser) : parser_(parser) {}

  // Feeds the complete lines of `bytes` (which start at file offset `offset`); returns how
  // many bytes were used. A CR that ends the bytes is left: an LF may follow it.
  std::size_t Feed(const char* bytes, std::size_t size, std::uint64_t offset) {
    std::size_t start = 0;
    while (start < size) {
      const void* found = std::memchr(bytes + start, '\n', size - start);
      const std::size_t end =
          found == nullptr ? size
                           : static_cast<std::size_t>(static_cast<const char*>(found) - bytes);
      // Lone CRs before the LF (or before the end of the bytes) end lines too.
      for (;;) {
        const void* cr = std::memchr(bytes + start, '\r', end - start);
        if (cr == nullptr) break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(cr) - bytes);
        if (at + 1 == end) break;  // CR LF, or a CR the next piece may follow with LF
        parser_.Line(std::string_view(bytes + start, at - start), offset + at + 1);
        start = at + 1;
      }
      if (found == nullptr) break;
      parser_.Line(std::string_view(bytes + start, end - start), offset + end + 1);
      start = end + 1;
    }
    return start;
  }
  void Last(const char* bytes, std::size_t size, std::uint64_t offset) {
    if (size > 0) parser_.Line(std::string_view(bytes, size), offset + size);
  }

 private:
  LasParser& parser_;
};

}  // namespace

LasFile ParseLasText(std::string_view text, const std::string& name) {
  LasParser parser(name, text.size());
  LineFeeder feeder(parser);
  const std::size_t used = feeder.Feed(text.data(), text.size(), 0);
  feeder.Last(text.data() + used, text.size() - used, used);
  return parser.Finish();
}

LasFile ReadLasFile(const std::filesystem::path& path) {
  LasSourceFile source(path);
  LasParser parser(path.u8string(), source.Size());
  LineFeeder feeder(parser);
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::vector<char> buffer(kPiece);
  std::size_t held = 0;
  std::uint64_t offset = 0;  // of buffer[0] in the file
  for (;;) {
    if (held == buffer.size()) {  // a line longer than a piece
      if (held > kLongestLine) parser.FailLongLine();
      buffer.resize(buffer.size() * 2);
    }
    const std::size_t got = source.Read(buffer.data() + held, buffer.size() - held);
    if (got == 0) break;
    const std::size_t used = feeder.Feed(buffer.data(), held + got, offset);
    held = held + got - used;
    std::memmove(buffer.data(), buffer.data() + used, held);
    offset += used;
  }
  feeder.Last(buffer.data(), held, offset);
  return parser.Finish();
}

}  // namespace znt
