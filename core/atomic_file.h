#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp1251_text.h"

namespace znt {

// A new content for `target`, written into a temporary file beside it and put in its place
// by Commit in one step. A symbolic link is followed: the file it points to is replaced and
// the link stays; a loop of links is refused, and so is a target that is neither a
// regular file nor missing (a device, a FIFO), which is never swapped for a file. The new
// file gets the old file's permission bits. Commit flushes the new
// file to the disk before the rename and the folder after it, so that after a power cut the
// target holds either its old or its new content.
//
// The temporary's name is short (".zNT~" and three letters or digits, never longer than
// "!Res.txt"), so it does not push a path that the target's name fits past the system's
// limit. Creating one removes temporaries of that form that an earlier, killed writer left
// in the folder; one that a running writer still holds is left alone.
//
// Errors are OperatorError: "Cannot create file <target>: <reason>" when no
// temporary can be created, "Cannot write file <target>: <reason>" when writing or flushing
// fails, "Cannot replace file <target>: <reason>" when the rename fails; the reason is the
// system's (Russian in Russian(); "Cannot create file" stays the platform's English text).
// Whatever fails, the old target stays whole and the temporary is removed.
class FileReplacement {
 public:
  explicit FileReplacement(const std::filesystem::path& target);
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;
  // Removes the temporary unless Commit succeeded.
  ~FileReplacement();

  // The file actually replaced: the target, or the end of its chain of links.
  const std::filesystem::path& ReplacedFile() const { return replaced_; }
  // The empty temporary file that takes the new content.
  const std::filesystem::path& Temporary() const { return temporary_; }

  // Appends bytes to the temporary.
  void Write(std::string_view bytes);
  // Lets `write` fill the temporary by opening it by name (under Windows the replacement's
  // own handle, which holds the right to rename, is let go for that time).
  void WriteByName(const std::function<void(const std::filesystem::path& temporary)>& write);
  // Gives the temporary the old file's mode and flushes it to the disk: the first half of
  // Commit, for a caller that wants the flush done early (on a thread of its own, while it
  // does other work). Nothing may be written after it.
  void Flush();
  // Flushes the temporary (unless Flush did) and renames it over the target.
  void Commit();

 private:
  friend void ReplaceFilesTogether(std::vector<std::unique_ptr<FileReplacement>>& files);
  // The second half of Commit: the flushed new content in place.
  void Rename();

  struct Handle;
  std::filesystem::path target_;
  std::filesystem::path replaced_;
  std::filesystem::path temporary_;
  std::unique_ptr<Handle> handle_;
  bool flushed_ = false;
  bool committed_ = false;
};

// Replaces `target` in one step: `write` fills the temporary file (by name), which then
// replaces the target as FileReplacement::Commit does. Exceptions thrown by `write` pass
// through, and the old target stays whole.
void ReplaceFile(const std::filesystem::path& target,
                 const std::function<void(const std::filesystem::path& temporary)>& write);

// Writes the bytes as the whole new content of `target`, replacing it in one step.
void WriteBytesReplacing(const std::filesystem::path& target, std::string_view bytes);

// The bytes of every line followed by CR LF (the last one too).
std::string JoinLinesCrLf(const std::vector<Cp1251Text>& lines);

// Writes every line followed by CR LF (the last one too), replacing `target` in one step.
void WriteLinesReplacing(const std::filesystem::path& target, const std::vector<Cp1251Text>& lines);

// Puts several new files in place together, for files that belong together (a report and
// its picture): when any of them fails, none of the old files changes. All entries are
// flushed first; then they replace their targets in order. When a
// later rename fails, the targets already replaced get their old content back, or are
// removed again when they had none (the old content kept
// through a hard link; a file system without links loses that guarantee for the renames
// only, never for a failed write).
void ReplaceFilesTogether(std::vector<std::unique_ptr<FileReplacement>>& files);

// The lines of a text file, split at LF with a CR before it dropped; a last line without
// an ending counts. Throws OperatorError naming the file when it cannot be read.
std::vector<Cp1251Text> ReadLines(const std::filesystem::path& file);

// Called with each file and folder that a replacement flushes to the disk, in order; for
// tests that check the flushes happen. Null (the default) observes nothing.
using FlushObserver = void (*)(const std::filesystem::path& flushed);
void SetFlushObserverForTesting(FlushObserver observer);

}  // namespace znt
