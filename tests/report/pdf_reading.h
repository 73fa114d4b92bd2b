#pragma once
// Reading a written PDF back: its pages from the file itself, its text and images through
// poppler's tools (pdftotext, pdfimages, pdftocairo), which the suite's machine has on
// Linux; where they are missing the callers skip what needs them.
#include <filesystem>
#include <optional>
#include <string>

namespace znt::testing {

// The number of page objects in the file ("/Type /Page", not "/Pages").
int PdfPageCount(const std::filesystem::path& pdf);

// The output of a poppler tool run on `pdf` with `arguments` before the file and `after`
// after it; nullopt when the tool is not there or fails.
std::optional<std::string> PopplerOutput(const std::string& tool, const std::string& arguments,
                                         const std::filesystem::path& pdf,
                                         const std::string& after = " -");

// The text of the PDF with every run of white space as one blank, so that a value the
// page wrapped still reads as one text.
std::optional<std::string> PdfText(const std::filesystem::path& pdf);

// The text of one page (from 1) the same way.
std::optional<std::string> PdfPageText(const std::filesystem::path& pdf, int page);

// The same collapsing for an expected text.
std::string OneLine(const std::string& text);

}  // namespace znt::testing
