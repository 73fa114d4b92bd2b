#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp1251_text.h"

namespace znt {

// Replaces `target` in one step: `write` fills a temporary file in the same folder, which
// is then renamed over the target. On any failure the temporary is removed and the old
// target stays whole. Throws std::runtime_error "Cannot create file <target>" when the
// temporary cannot be created, and another std::runtime_error naming the file when writing
// or renaming fails; exceptions thrown by `write` pass through.
void ReplaceFile(const std::filesystem::path& target,
                 const std::function<void(const std::filesystem::path& temporary)>& write);

// Writes the bytes as the whole new content of `target`, replacing it in one step.
void WriteBytesReplacing(const std::filesystem::path& target, std::string_view bytes);

// Writes every Windows-1251 line followed by CR LF (the last one too), replacing `target` in one step.
void WriteLinesReplacing(const std::filesystem::path& target,
                         const std::vector<Cp1251Text>& lines);

// The lines of a Windows-1251 text file, split at LF with a CR before it dropped; a last line without
// an ending counts. Throws std::runtime_error naming the file when it cannot be read.
std::vector<Cp1251Text> ReadLines(const std::filesystem::path& file);

}  // namespace znt
