#include "core/atomic_file.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

namespace znt {
namespace {

constexpr int kNameAttempts = 100;

std::string Utf8(const std::filesystem::path& path) { return path.u8string(); }

// Creates an empty file only if nothing of that name exists yet ("x" mode), so that two
// writers never share a temporary. False when the file could not be created.
bool CreateNewFile(const std::filesystem::path& path) {
#ifdef _WIN32
  std::FILE* file = _wfopen(path.c_str(), L"wbx");
#else
  std::FILE* file = std::fopen(path.c_str(), "wbx");
#endif
  if (file == nullptr) return false;
  return std::fclose(file) == 0;
}

// A fresh, empty temporary file beside `target`; throws when none can be created.
std::filesystem::path CreateTemporaryBeside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  std::random_device random_source;
  const std::filesystem::path folder = target.parent_path();
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::string name = "." + Utf8(target.filename()) + "." + std::to_string(random_source()) +
                             "-" + std::to_string(counter++) + ".tmp";
    std::filesystem::path temporary = folder / std::filesystem::u8path(name);
    if (CreateNewFile(temporary)) return temporary;
    std::error_code ignored;
    // Only a name already taken is worth another attempt.
    if (!std::filesystem::exists(temporary, ignored)) break;
  }
  throw std::runtime_error("Cannot create file " + Utf8(target));
}

void RemoveQuietly(const std::filesystem::path& path) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

}  // namespace

void ReplaceFile(const std::filesystem::path& target,
                 const std::function<void(const std::filesystem::path& temporary)>& write) {
  const std::filesystem::path temporary = CreateTemporaryBeside(target);
  try {
    write(temporary);
  } catch (...) {
    RemoveQuietly(temporary);
    throw;
  }
  std::error_code error;
  std::filesystem::rename(temporary, target, error);
  if (error) {
    RemoveQuietly(temporary);
    throw std::runtime_error("Cannot replace file " + Utf8(target) + ": " + error.message());
  }
}

void WriteBytesReplacing(const std::filesystem::path& target, std::string_view bytes) {
  ReplaceFile(target, [&](const std::filesystem::path& temporary) {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out.flush();
    }
    const bool written = static_cast<bool>(out);
    out.close();
    if (!written || out.fail()) throw std::runtime_error("Cannot write file " + Utf8(target));
  });
}

void WriteLinesReplacing(const std::filesystem::path& target,
                         const std::vector<Cp1251Text>& lines) {
  std::string bytes;
  for (const Cp1251Text& line : lines) {
    bytes += line.Bytes();
    bytes += "\r\n";
  }
  WriteBytesReplacing(target, bytes);
}

std::vector<Cp1251Text> ReadLines(const std::filesystem::path& file) {
  std::error_code ignored;
  std::ifstream in;
  // A folder opens like a file on some systems and then reads as empty.
  if (!std::filesystem::is_directory(file, ignored)) in.open(file, std::ios::binary);
  if (!in.is_open()) throw std::runtime_error("Cannot read file " + Utf8(file));
  std::string content;
  std::array<char, 8192> buffer;
  while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
    content.append(buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  if (in.bad()) throw std::runtime_error("Cannot read file " + Utf8(file));

  std::vector<Cp1251Text> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    const bool has_ending = end != std::string::npos;
    if (!has_ending) end = content.size();
    std::size_t line_end = end;
    if (has_ending && line_end > start && content[line_end - 1] == '\r') --line_end;
    lines.push_back(Cp1251Text::FromBytes(content.substr(start, line_end - start)));
    start = has_ending ? end + 1 : end;
  }
  return lines;
}

}  // namespace znt
