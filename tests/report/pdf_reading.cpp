/*
 * Reads a PDF back in two ways. Pages are counted by a pattern over the file's raw bytes, with no
 * tool needed; text comes from a command run through the shell, whose standard output is collected
 * whole. The text readers then collapse its white space, and pass a missing result on as nullopt.
 * On Windows the command is never run, so text is absent there while the page count still works.
 */
#include "report/pdf_reading.h"

#include <cstdio>
#include <regex>

#include "support/test_support.h"

namespace znt::testing {

int PdfPageCount(const std::filesystem::path& pdf) {
  const std::string bytes = ReadFileBytes(pdf);
  // The class takes one more character after /Page, so the page tree's /Type /Pages is not
  // counted.
  const std::regex page(R"(/Type\s*/Page[^s])");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                                        std::sregex_iterator()));
}

std::optional<std::string> PopplerOutput(const std::string& tool, const std::string& arguments,
                                         const std::filesystem::path& pdf,
                                         const std::string& after) {
#ifdef _WIN32
  static_cast<void>(tool);
  static_cast<void>(arguments);
  static_cast<void>(pdf);
  static_cast<void>(after);
  return std::nullopt;
#else
  const std::string command =
      tool + " " + arguments + " '" + pdf.string() + "'" + after + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string output;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // popen succeeds even where the tool is missing: the shell starts and exits with 127, which ends
  // here as nullopt.
  if (pclose(pipe) != 0) return std::nullopt;
  return output;
#endif
}

std::string OneLine(const std::string& text) {
  std::string line;
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f') {
      blank = true;
      continue;
    }
    // A blank is written only before the next visible character, so none leads or trails: " a \n b
    // " gives "a b".
    if (blank && !line.empty()) line += ' ';
    blank = false;
    line += c;
  }
  return line;
}

std::optional<std::string> PdfText(const std::filesystem::path& pdf) {
  std::optional<std::string> text = PopplerOutput("pdftotext", "-layout -enc UTF-8", pdf);
  if (!text) return std::nullopt;
  return OneLine(*text);
}

std::optional<std::string> PdfPageText(const std::filesystem::path& pdf, int page) {
  const std::string range = "-f " + std::to_string(page) + " -l " + std::to_string(page);
  std::optional<std::string> text = PopplerOutput("pdftotext", range + " -layout -enc UTF-8", pdf);
  if (!text) return std::nullopt;
  return OneLine(*text);
}

}  // namespace znt::testing
