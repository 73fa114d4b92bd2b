#include "core/measurement_table.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "core/dbase_layout.h"
#include "core/record_file.h"
#include "core/table_cursor.h"
#include "core/table_error.h"
#include "core/table_journal.h"
#include "core/table_lock.h"
#include "support/test_support.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif

namespace znt {
namespace {

using testing::Bytes1251;
using testing::BytesOf;
using testing::Cp;
using testing::CpText;
using testing::MakeRecord;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
using testing::WriteTable;

// What a group may say it changes: nothing in particular, or every record (the journal
// then holds their old bytes before the store).
struct NamedExpectation {
  const char* name;
  HeldChanges expected;
};
std::vector<NamedExpectation> Expectations() {
  return {{"some records", HeldChanges::Some()}, {"every record", HeldChanges::EveryRecord()}};
}

// The TableError that opening `file` throws, or none when it opens.
std::optional<TableError> OpenFailure(const std::filesystem::path& file) {
  try {
    MeasurementTable::Open(file);
  } catch (const TableError& error) {
    return error;
  }
  return std::nullopt;
}

// Its English message, or "" when the file opens.
std::string OpenError(const std::filesystem::path& file) {
  const std::optional<TableError> failure = OpenFailure(file);
  return failure ? failure->what() : "";
}

// The bytes of a valid two-record table, for damaging.
std::string ValidTableBytes(const TempDir& dir) {
  const auto file = WriteTable(dir.Path(), {testing::Point(1, 10, 25), testing::Point(2, 20, 44)});
  return ReadFileBytes(file);
}

constexpr std::size_t kDescriptorsStart = dbase::kHeaderSize;

TEST(MeasurementTableOpen, RefusesBadFilesNamingTheFileAndTheFault) {
  struct Case {
    const char* name;
    std::function<std::string(std::string)> damage;  // from a valid file's bytes
    const char* expected;                            // part of the message
  };
  const Case cases[] = {
      {"empty file", [](std::string) { return std::string(); }, "is empty"},
      {"shorter than a header", [](std::string b) { return b.substr(0, 20); }, "truncated"},
      {"records cut off", [](std::string b) { return b.substr(0, b.size() - 40); }, "truncated"},
      {"not a dBASE table",
       [](std::string) { return std::string("NUM;X;Y\n1;10;25\n2;20;44\n3;30;66\n", 33); },
       "not a dBASE"},
      {"more than a record and its end mark beyond the records",
       [](std::string b) { return b + std::string(350, '\x1A'); }, "does not match its header"},
      {"record count too small for the file by more than a record",
       [](std::string b) { return b.replace(4, 1, 1, '\x00'); }, "does not match its header"},
      {"record count times size past the file's end",
       [](std::string b) { return b.replace(4, 4, std::string("\xFF\xFF\xFF\x00", 4)); },
       "truncated: its header says 16777215 records of 349 bytes (5855248548 bytes in all), the "
       "file has 1212 bytes"},
      {"header size one byte too large (reaching into the records)",
       [](std::string b) {
         b[8] = static_cast<char>(b[8] + 1);
         return b;
       },
       "its header size 514 reaches past the end of the field descriptors"},
      {"record size disagreeing with the fields",
       [](std::string b) {
         b[10] = static_cast<char>(b[10] + 1);
         return b;
       },
       "damaged header"},
      {"a field missing",
       [](std::string b) { return b.replace(kDescriptorsStart + 14 * 32, 5, "GAMMX"); },
       "lacks the field(s) GAMMA"},
      {"a field of the wrong kind",
       [](std::string b) { return b.replace(kDescriptorsStart + 8 * 32 + 11, 1, 1, 'N'); },
       "field PRIM must be a character (C) field"},
      {"a small integer with decimals",
       [](std::string b) { return b.replace(kDescriptorsStart + 7 * 32 + 17, 1, 1, '\x02'); },
       "field METKA must be a numeric (N) field without decimals"},
      {"a zero field type byte, named in full",
       [](std::string b) { return b.replace(kDescriptorsStart + 8 * 32 + 11, 1, 1, '\0'); },
       "it is of type byte 0x00 with width 48 and 0 decimals"},
  };
  TempDir dir;
  const std::string valid = ValidTableBytes(dir);
  const auto file = dir.Path() / "bad.DBF";
  for (const Case& c : cases) {
    WriteFileBytes(file, c.damage(valid));
    const std::optional<TableError> failure = OpenFailure(file);
    ASSERT_TRUE(failure) << c.name;
    const std::string message = failure->what();
    EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    EXPECT_NE(message.find(file.string()), std::string::npos) << c.name << ": " << message;
    // The window's text is Russian of its own and names the file too.
    const std::string russian = failure->Russian();
    EXPECT_NE(russian, message) << c.name;
    EXPECT_NE(russian.find(file.string()), std::string::npos) << c.name << ": " << russian;
  }
}

TEST(MeasurementTableOpen, RefusesAMissingFileAFolderAndAFifoAtOnce) {
  TempDir dir;
  EXPECT_NE(OpenError(dir.Path() / "zNT.DBF").find("does not exist"), std::string::npos);
  EXPECT_NE(OpenError(dir.Path()).find("is a folder"), std::string::npos);
#ifndef _WIN32
  // Opened for reading, a FIFO would wait for a writer for ever.
  const auto fifo = dir.Path() / "zNT.DBF";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_NE(OpenError(fifo).find("is not a regular file"), std::string::npos) << OpenError(fifo);
  EXPECT_THROW(TableLock(fifo, LockMode::kExclusive), TableError);
#endif
}

// An append killed between its record and the header's new count leaves one whole record
// more than the header says (with or without the end-of-file mark after it): the header's
// count holds, and the next write cuts the extra record off.
TEST(MeasurementTableOpen, AnInterruptedAppendOpensAsBeforeAndIsRepairedByTheNextWrite) {
  TempDir dir;
  const std::string two = ValidTableBytes(dir);
  std::string one = two;
  one[4] = '\x01';
  const std::size_t record_size = 349;
  const std::string one_record_table = one.substr(0, one.size() - 1 - record_size) + '\x1A';
  const auto file = dir.Path() / "zNT.DBF";
  // The whole record with or without its end mark, or only a part of it (a write cut
  // short by a full disk, a power cut that kept the first sectors of a record).
  const std::size_t one_record_end = one.size() - 1 - record_size;
  for (const std::size_t kept : {record_size + 1, record_size, std::size_t{300}, std::size_t{2}}) {
    for (const bool held : {false, true}) {  // a grid Post, a calculation's stored Posts
      SCOPED_TRACE(std::to_string(kept) + " bytes past the header's records, " +
                   (held ? "held writes" : "a single write"));
      WriteFileBytes(file, one.substr(0, one_record_end + kept));
      TableCursor cursor(TableAtPath(file));
      cursor.Open();
      EXPECT_EQ(cursor.RecordCount(), 1);
      EXPECT_EQ(cursor.ReadReal(Field::Y), 25.0);
      if (held) cursor.HoldWrites();
      cursor.Edit();
      cursor.WriteReal(Field::Y, 25.0);  // the same value: only the repair changes the file
      cursor.Post();
      if (held) cursor.StoreHeldWrites();
      std::string expected = one_record_table;
      expected.replace(1, 3, ReadFileBytes(file).substr(1, 3));  // today's date
      EXPECT_EQ(ReadFileBytes(file), expected);
    }
  }
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// Under a limit on the process's address space (ulimit -v) the limit is named, not the
// computer's memory. (A sanitizer's own mappings do not fit under such a limit.)
TEST(MeasurementTableOpen, RefusesATableLargerThanTheProcesssMemoryLimitNamingIt) {
  TempDir dir;
  std::string bytes = ValidTableBytes(dir);
  constexpr std::uint64_t kLimit = std::uint64_t{4} << 30;
  const std::uint64_t count = kLimit / 349 + 1;
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  const auto file = dir.Path() / "zNT.DBF";
  WriteFileBytes(file, bytes.substr(0, 513));
  std::error_code error;
  std::filesystem::resize_file(file, 513 + count * 349 + 1, error);
  if (error) GTEST_SKIP() << "no sparse file of that size here: " << error.message();
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit limit{kLimit, kLimit};
    ::setrlimit(RLIMIT_AS, &limit);
    const std::string message = OpenError(file);
    ::_exit(message.find("the memory limit of this process (ulimit -v) is " +
                         std::to_string(kLimit) + " bytes") != std::string::npos
                ? 0
                : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
#endif

TEST(MeasurementTableOpen, RefusesATableLargerThanMemoryNamingItsSize) {
  TempDir dir;
  std::string bytes = ValidTableBytes(dir);
  // A sparse file whose header and length agree, larger than this computer's memory.
  const std::uint64_t memory = PhysicalMemorySize();
  const std::uint64_t count = memory / 349 + 1;
  if (count > 0xFFFFFFFFu) GTEST_SKIP() << "memory larger than any table";
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  const auto file = dir.Path() / "zNT.DBF";
  WriteFileBytes(file, bytes.substr(0, 513));
  std::error_code error;
  std::filesystem::resize_file(file, 513 + count * 349 + 1, error);
  if (error) GTEST_SKIP() << "no sparse file of that size here: " << error.message();
  const std::string message = OpenError(file);
  EXPECT_NE(message.find(file.string() + " is too large to be read: " + std::to_string(count) +
                         " records of 349 bytes take " + std::to_string(513 + count * 349)),
            std::string::npos)
      << message;
}

TEST(MeasurementTableOpen, AcceptsAFileWithoutTheEndOfFileMark) {
  TempDir dir;
  std::string bytes = ValidTableBytes(dir);
  bytes.pop_back();
  WriteFileBytes(dir.Path() / "zNT.DBF", bytes);
  EXPECT_EQ(MeasurementTable::Open(dir.Path() / "zNT.DBF")->PhysicalCount(), 2u);
}

TEST(MeasurementTableOpen, ReportsAFieldHoldingNoNumberWhenRead) {
  TempDir dir;
  std::string bytes = ValidTableBytes(dir);
  // X of the first record starts after the deletion flag and NUM (24 bytes).
  const std::size_t header = 32 + 15 * 32 + 1;
  bytes.replace(header + 1 + 24, 24, std::string(21, ' ') + "abc");
  WriteFileBytes(dir.Path() / "zNT.DBF", bytes);
  try {
    MeasurementTable::Open(dir.Path() / "zNT.DBF")->ReadField(0, Field::X);
    FAIL() << "no error";
  } catch (const TableError& error) {
    EXPECT_NE(std::string(error.what()).find("record 1, field X: \"abc\" is not a number"),
              std::string::npos)
        << error.what();
  }
}

TEST(MeasurementTableValues, EveryFiniteDoubleReadsBackBitForBit) {
  const double values[] = {0.0,      -0.0,      2.5,
                           -2.5,     0.00001,   1e20,
                           -1e20,    1e-300,    1.9628571428571428,
                           DBL_MAX,  -DBL_MAX,  DBL_MIN,
                           4.9e-324, 0.1 + 0.2, 123456789012345678.0};
  TempDir dir;
  std::vector<MeasurementRecord> records;
  for (double v : values) records.push_back(MakeRecord({{Field::NUM, v}, {Field::GAMMA, v}}));
  const auto table = MeasurementTable::Open(WriteTable(dir.Path(), records));
  for (std::uint32_t i = 0; i < std::size(values); ++i) {
    const double read = std::get<double>(table->ReadField(i, Field::GAMMA));
    EXPECT_EQ(std::memcmp(&read, &values[i], sizeof read), 0) << values[i];
  }
}

TEST(MeasurementTableValues, KeepsEmptyFieldsNotesAndSmallIntegers) {
  TempDir dir;
  const std::string note = Cp("Замер у забоя, ёмкость №2");
  const auto table = MeasurementTable::Open(
      WriteTable(dir.Path(), {MakeRecord({{Field::PRIM, Cp1251Text::FromBytes(note)},
                                          {Field::BRAK, std::int32_t{-32768}},
                                          {Field::METKA, std::int32_t{32767}}})}));
  const MeasurementRecord read = table->ReadRecord(0);
  EXPECT_EQ(std::get<Cp1251Text>(read[Field::PRIM]).Bytes(), note);
  EXPECT_EQ(std::get<std::int32_t>(read[Field::BRAK]), -32768);
  EXPECT_EQ(std::get<std::int32_t>(read[Field::METKA]), 32767);
  for (Field f : {Field::NUM, Field::X, Field::Y, Field::Y1, Field::VPOT, Field::GAMMA}) {
    EXPECT_TRUE(read.IsEmpty(f)) << InfoOf(f).name;
  }
}

TEST(MeasurementTableValues, RefusesValuesAFieldCannotHoldAndLeavesTheFileAlone) {
  struct Case {
    Field field;
    FieldValue value;
    const char* expected;
  };
  const Case cases[] = {
      {Field::PRIM, Cp1251Text::FromAscii(std::string(49, 'a')),
       "the text has 49 characters, at most 48 fit"},
      {Field::METKA, std::int32_t{32768}, "32768 is outside the range -32768..32767"},
      {Field::BRAK, std::int32_t{-32769}, "-32769 is outside the range"},
      {Field::X, HUGE_VAL, "not a finite number"},
      {Field::Y, std::nan(""), "not a finite number"},
  };
  TempDir dir;
  const auto file = WriteTable(dir.Path(), {testing::Point(1, 10, 25)});
  const std::string before = ReadFileBytes(file);
  const auto table = MeasurementTable::Open(file);
  for (const Case& c : cases) {
    MeasurementRecord record = table->ReadRecord(0);
    record[c.field] = c.value;
    FieldMask fields;
    fields.set(static_cast<std::size_t>(IndexOf(c.field)));
    try {
      table->WriteRecord(0, record, fields);
      ADD_FAILURE() << InfoOf(c.field).name << " took the value";
    } catch (const TableError& error) {
      EXPECT_NE(std::string(error.what()).find(c.expected), std::string::npos) << error.what();
      EXPECT_NE(std::string(error.what()).find(InfoOf(c.field).name), std::string::npos);
      EXPECT_NE(error.Russian(), error.what()) << "no Russian text: " << error.what();
    }
  }
  EXPECT_EQ(ReadFileBytes(file), before);
}

TEST(MeasurementTableOrder, AscendingNumEmptyFirstEqualByPosition) {
  TempDir dir;
  const auto table = MeasurementTable::Open(WriteTable(
      dir.Path(),
      {MakeRecord({{Field::NUM, 3.0}, {Field::X, 0.0}}), MakeRecord({{Field::NUM, -1.0}}),
       MakeRecord({{Field::X, 1.0}}), MakeRecord({{Field::NUM, 3.0}, {Field::X, 2.0}}),
       MakeRecord({{Field::NUM, 2.5}}), MakeRecord({{Field::X, 4.0}})}));
  EXPECT_EQ(table->BuildOrder(), (std::vector<std::uint32_t>{2, 5, 1, 4, 0, 3}));
  table->DeleteRecord(1);
  EXPECT_EQ(table->BuildOrder(), (std::vector<std::uint32_t>{2, 5, 4, 0, 3}));
}

// A large table's keys and inputs are read in parts side by side: the error that goes on is
// still the first record's, and an input that cannot be read fails only when it is read.
TEST(MeasurementTableOrder, ALargeTableGivesTheFirstBadRecordsError) {
  TempDir dir;
  std::vector<MeasurementRecord> points;
  for (int i = 0; i < 9000; ++i) points.push_back(testing::Point(9000 - i, i % 12, i));
  const auto file = WriteTable(dir.Path(), points);
  testing::DamageField(file, 5000, Field::X, "x5001");
  {
    const auto table = MeasurementTable::Open(file);
    const std::vector<std::uint32_t> order = table->BuildOrder();
    ASSERT_EQ(order.size(), 9000u);
    EXPECT_EQ(order.front(), 8999u);
    EXPECT_EQ(order.back(), 0u);
    EXPECT_EQ(table->ReadNumber(4999, Field::X), 4999 % 12);
    try {
      table->ReadNumber(5000, Field::X);
      ADD_FAILURE() << "no error";
    } catch (const TableError& error) {
      EXPECT_NE(std::string(error.what()).find("record 5001, field X: \"x5001\""),
                std::string::npos)
          << error.what();
    }
  }
  testing::DamageField(file, 7000, Field::NUM, "n7001");
  testing::DamageField(file, 3000, Field::NUM, "n3001");
  try {
    MeasurementTable::Open(file)->BuildOrder();
    FAIL() << "no error";
  } catch (const TableError& error) {
    EXPECT_NE(std::string(error.what()).find("record 3001, field NUM"), std::string::npos)
        << error.what();
  }
}

TEST(MeasurementTableFile, WritesGoStraightToTheFile) {
  TempDir dir;
  const auto file = WriteTable(dir.Path(), {testing::Point(1, 10, 25)});
  auto table = MeasurementTable::Open(file);
  MeasurementRecord record = table->ReadRecord(0);
  record[Field::Y1] = 7.25;
  FieldMask fields;
  fields.set(static_cast<std::size_t>(IndexOf(Field::Y1)));
  table->WriteRecord(0, record, fields);
  table->AppendRecord(testing::Point(2, 20, 44));
  table->DeleteRecord(0);
  // A second, independent reader sees all three changes without the first being closed.
  const auto reread = MeasurementTable::Open(file);
  ASSERT_EQ(reread->PhysicalCount(), 2u);
  EXPECT_EQ(std::get<double>(reread->ReadField(0, Field::Y1)), 7.25);
  EXPECT_TRUE(reread->IsDeleted(0));
  EXPECT_EQ(std::get<double>(reread->ReadField(1, Field::Y)), 44.0);
  EXPECT_EQ(ReadFileBytes(file).back(), dbase::kEndOfFile);
}

// Held writes change nothing in the file until they are stored, then give the file the
// very bytes that writing each change through gives: on a small table, and on one large
// enough to be read, journalled ahead and compared in parts side by side.
TEST(MeasurementTableFile, HeldWritesReachTheFileTogetherWithTheSameBytes) {
  for (const int count : {2, 12000}) {
    for (const auto& [name, expected] : Expectations()) {
      SCOPED_TRACE(std::to_string(count) + " records, expected: " + name);
      TempDir through_dir;
      TempDir held_dir;
      std::vector<MeasurementRecord> points;
      for (int i = 0; i < count; ++i) points.push_back(testing::Point(i + 1, 10 * i, 2.2 * i));
      const auto through = WriteTable(through_dir.Path(), points);
      const auto held = WriteTable(held_dir.Path(), points);
      const std::string before = ReadFileBytes(held);
      auto change = [count](MeasurementTable& table) {
        for (const int physical : {1, count / 2, count - 1}) {
          MeasurementRecord record = table.ReadRecord(static_cast<std::uint32_t>(physical));
          record[Field::Y1] = 7.25;
          record[Field::A] = -0.0;
          record[Field::BRAK] = std::int32_t{1};
          table.WriteRecord(static_cast<std::uint32_t>(physical), record,
                            MaskOf({Field::Y1, Field::A, Field::BRAK}));
        }
        table.AppendRecord(testing::Point(count + 1, 30, 66));
        table.DeleteRecord(0);
      };
      change(*MeasurementTable::Open(through));
      {
        auto table = MeasurementTable::Open(held);
        table->HoldWrites(expected);
        change(*table);
        EXPECT_EQ(ReadFileBytes(held), before);
        table->StoreHeldWrites();
      }
      EXPECT_EQ(ReadFileBytes(held), ReadFileBytes(through));
      EXPECT_FALSE(std::filesystem::exists(JournalPathOf(held)));
    }
  }
}

// A group that was expected to change every record but changes none (a calculation run
// again on its own results) stores nothing: the file is not written, and the old records
// saved ahead into the journal leave no journal behind; nor does a group that is dropped.
TEST(MeasurementTableFile, AGroupSavedAheadThatChangesNothingLeavesTheFileAlone) {
  TempDir dir;
  std::vector<MeasurementRecord> points;
  for (int i = 0; i < 12000; ++i) points.push_back(testing::Point(i + 1, i % 13, i));
  const auto file = WriteTable(dir.Path(), points);
  const std::string before = ReadFileBytes(file);
  // In whole seconds, which every file system keeps as they are.
  using FileTime = std::filesystem::file_time_type;
  const FileTime long_ago(
      std::chrono::duration_cast<FileTime::duration>(std::chrono::floor<std::chrono::seconds>(
          FileTime::clock::now().time_since_epoch() - std::chrono::hours(48))));
  std::filesystem::last_write_time(file, long_ago);
  {
    auto table = MeasurementTable::Open(file);
    table->HoldWrites(HeldChanges::EveryRecord());
    for (std::uint32_t p = 0; p < table->PhysicalCount(); p += 1000) {
      table->WriteRecord(p, table->ReadRecord(p), FieldMask().set());
    }
    table->StoreHeldWrites();
    table->HoldWrites(HeldChanges::EveryRecord());
    table->WriteRecord(5, testing::Point(99, 1, 2), FieldMask().set());
    table->DropHeldWrites();
  }
  EXPECT_EQ(ReadFileBytes(file), before);
  EXPECT_EQ(std::filesystem::last_write_time(file), long_ago);
  EXPECT_FALSE(std::filesystem::exists(JournalPathOf(file)));
}

// Held writes note most values and encode their texts only when stored. Values on both
// sides of where that stops (texts that need rounding, "-0", notes, integers at their
// limits), written several times into a field and mixed in one record, read back and
// reach the file exactly as when each is written through.
TEST(MeasurementTableFile, HeldWritesOfEveryKindOfValueMatchWritesThrough) {
  const FieldValue values[] = {0.0,
                               -0.0,
                               1e-5,
                               -1e-5,
                               std::nextafter(1e-5, 0.0),
                               -0.000012345678901234567,
                               -0.0000012345678901234567,  // 25 characters: rounded
                               1e15 - 0.125,
                               1e15,
                               -1e15,
                               123456789012345678.0,
                               -1.2345678901234567e23,  // 25 characters: rounded
                               1e-300,
                               4.9e-324,
                               DBL_MAX,
                               0.1 + 0.2,
                               std::int32_t{-32768},
                               std::int32_t{32767},
                               std::int32_t{0},
                               Cp1251Text::FromAscii("note"),
                               std::monostate{}};
  // Every value goes into a real, an integer or the note of a record of its own, where its
  // kind fits, and then the values in reverse order over them: each field is written twice
  // and every value is the last one in some field. Each write's values are read back.
  struct Write {
    Field field;
    const FieldValue* value;
  };
  std::vector<Write> writes;
  for (const FieldValue& value : values) {
    for (const Field field : {Field::Y1, Field::GAMMA, Field::BRAK, Field::PRIM}) {
      const FieldKind kind = InfoOf(field).kind;
      if (std::holds_alternative<std::monostate>(value) ||
          (std::holds_alternative<double>(value) && kind == FieldKind::kReal) ||
          (std::holds_alternative<std::int32_t>(value) && kind == FieldKind::kSmallInt) ||
          (std::holds_alternative<Cp1251Text>(value) && kind == FieldKind::kText)) {
        writes.push_back({field, &value});
      }
    }
  }
  TempDir through_dir;
  TempDir held_dir;
  std::vector<MeasurementRecord> points;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    points.push_back(testing::Point(static_cast<double>(i + 1), 10.0, 25.0));
    points.back()[Field::PRIM] = Cp1251Text::FromAscii("old");  // an emptied note shows
  }
  const auto through = WriteTable(through_dir.Path(), points);
  const auto held = WriteTable(held_dir.Path(), points);
  const std::string before = ReadFileBytes(held);
  auto change = [&](MeasurementTable& table, std::vector<std::string>& read) {
    for (int pass = 0; pass < 2; ++pass) {
      for (std::uint32_t physical = 0; physical < writes.size(); ++physical) {
        const Write& write = writes[pass == 0 ? physical : writes.size() - 1 - physical];
        // Into the field this record had in the first pass, when the value fits it.
        const Field field = writes[physical].field;
        if (InfoOf(field).kind != InfoOf(write.field).kind) continue;
        MeasurementRecord record = table.ReadRecord(physical);
        record[field] = *write.value;
        record[Field::D] = 2.5 * pass;  // and another value in the same record
        FieldMask fields;
        fields.set(static_cast<std::size_t>(IndexOf(field)));
        fields.set(static_cast<std::size_t>(IndexOf(Field::D)));
        table.WriteRecord(physical, record, fields);
        const FieldValue stored = table.ReadField(physical, field);
        std::string bits(sizeof(double) + 1, '\0');
        bits[0] = static_cast<char>(stored.index());
        if (const double* real = std::get_if<double>(&stored)) {
          std::memcpy(bits.data() + 1, real, sizeof *real);
        } else if (const std::int32_t* integer = std::get_if<std::int32_t>(&stored)) {
          bits += std::to_string(*integer);
        } else if (const Cp1251Text* text = std::get_if<Cp1251Text>(&stored)) {
          bits += text->Bytes();
        }
        read.push_back(bits + std::to_string(table.ReadNumber(physical, Field::D)));
      }
    }
  };
  std::vector<std::string> read_through;
  std::vector<std::string> read_held;
  change(*MeasurementTable::Open(through), read_through);
  {
    auto table = MeasurementTable::Open(held);
    table->HoldWrites();
    change(*table, read_held);
    EXPECT_EQ(ReadFileBytes(held), before);
    table->StoreHeldWrites();
  }
  EXPECT_EQ(read_held, read_through);
  EXPECT_EQ(ReadFileBytes(held), ReadFileBytes(through));
}

TEST(MeasurementTableFile, AnAppendOnATableAnotherProgramGrewIsRefused) {
  TempDir dir;
  const auto file = WriteTable(dir.Path(), {testing::Point(1, 10, 25)});
  auto stale = MeasurementTable::Open(file);
  MeasurementTable::Open(file)->AppendRecord(testing::Point(2, 20, 44));
  const std::string grown = ReadFileBytes(file);
  try {
    stale->AppendRecord(testing::Point(3, 30, 66));
    ADD_FAILURE() << "the append overwrote the other program's record";
  } catch (const TableError& error) {
    EXPECT_NE(std::string(error.what()).find("was changed by another program"), std::string::npos);
  }
  EXPECT_EQ(ReadFileBytes(file), grown);
}

TEST(MeasurementTableFile, ANewTableThatCannotBeWrittenSaysWhyInBothLanguages) {
  TempDir dir;
  const auto file = dir.Path() / "no such folder" / "zNT.DBF";
  try {
    CreateMeasurementTable(file, {testing::Point(1, 10, 25)});
    ADD_FAILURE() << "a table was made in a folder that does not exist";
  } catch (const TableError& error) {
    EXPECT_NE(std::string(error.what()).find("Cannot create file"), std::string::npos);
    EXPECT_NE(error.Russian(), error.what()) << "the reason in Russian was lost";
    EXPECT_NE(error.Russian().find(file.u8string()), std::string::npos) << error.Russian();
  }
}

#ifndef _WIN32
// A store that fails after its journal is sealed writes the journal back: the file is
// exactly as before, also when the old records were saved into the journal ahead and the
// store saved the rest. Here the table may not grow (a file size limit, in a child process), so the
// appended record cannot be written once the changed records are.
TEST(MeasurementTableFile, AStoreThatFailsAfterTheSealLeavesTheTableAsItWas) {
  for (const auto& [name, expected] : Expectations()) {
    SCOPED_TRACE(std::string("expected: ") + name);
    TempDir dir;
    std::vector<MeasurementRecord> points;
    for (int i = 0; i < 3000; ++i) points.push_back(testing::Point(i + 1, i % 13, 3.5 * i));
    const auto file = WriteTable(dir.Path(), points);
    const std::string before = ReadFileBytes(file);
    const pid_t child = ::fork();
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      // Room for the journal (the records and a few extents' heads), not for one more record.
      const rlimit limit{before.size() + 300, before.size() + 300};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      int status = 1;
      try {
        auto table = MeasurementTable::Open(file);
        table->HoldWrites(expected);
        for (std::uint32_t p = 0; p < table->PhysicalCount(); p += 7) {
          MeasurementRecord record = table->ReadRecord(p);
          record[Field::Y1] = 0.5 * p;
          table->WriteRecord(p, record,
                             FieldMask().set(static_cast<std::size_t>(IndexOf(Field::Y1))));
        }
        table->AppendRecord(testing::Point(3001, 1, 2));
        table->StoreHeldWrites();
        status = 2;  // stored in full: the limit did not stop the store
      } catch (const TableError& error) {
        status = std::string(error.what()).find("too large") != std::string::npos ? 0 : 3;
      }
      ::_exit(status);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFileBytes(file), before);
    EXPECT_FALSE(std::filesystem::exists(JournalPathOf(file)));
  }
}
#endif

}  // namespace
}  // namespace znt

namespace znt {
namespace {

// The header's last-update date bytes (years since 1900, month, day) of a table file.
std::string HeaderDate(const std::filesystem::path& file) {
  return ReadFileBytes(file).substr(1, 3);
}

// The header's last-update date of a table file as the calendar date "YYYYMMDD".
std::string HeaderCalendarDate(const std::filesystem::path& file) {
  const std::string date = HeaderDate(file);
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", 1900 + static_cast<unsigned char>(date[0]),
                static_cast<unsigned char>(date[1]), static_cast<unsigned char>(date[2]));
  return text;
}

// The local calendar's date now, "YYYYMMDD". A change made between two readings bears
// one of the days from the first to the second, midnight between them or not.
std::string LocalCalendarDate() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  char text[16];
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

// Whether `date` lies from `first` to `last` ("YYYYMMDD" texts order as the days do).
bool DateBetween(const std::string& date, const std::string& first, const std::string& last) {
  return first <= date && date <= last;
}

TEST(MeasurementTableHeaderDate, EveryChangeStampsTodayAndReadingDoesNot) {
  struct Case {
    const char* name;
    std::function<void(TableCursor&)> change;
    bool stamps;
  };
  const Case cases[] = {
      {"reading only", [](TableCursor& t) { t.ReadReal(Field::X); }, false},
      {"an edit posted",
       [](TableCursor& t) {
         t.Edit();
         t.WriteReal(Field::X, 11);
         t.Post();
       },
       true},
      {"a record appended",
       [](TableCursor& t) {
         t.Append();
         t.WriteReal(Field::NUM, 3);
         t.Post();
       },
       true},
      {"a record deleted", [](TableCursor& t) { t.Delete(); }, true},
  };
  const std::string old_date("\x5F\x01\x02", 3);  // 1995-01-02
  for (const Case& c : cases) {
    TempDir dir;
    std::string bytes = ValidTableBytes(dir);
    bytes.replace(1, 3, old_date);
    const auto file = dir.Path() / "zNT.DBF";
    WriteFileBytes(file, bytes);
    const std::string before = LocalCalendarDate();
    {
      TableCursor table(TableAtPath(file));
      table.Open();
      c.change(table);
    }
    if (c.stamps) {
      const std::string stored = HeaderCalendarDate(file);
      EXPECT_TRUE(DateBetween(stored, before, LocalCalendarDate())) << c.name << ": " << stored;
    } else {
      EXPECT_EQ(HeaderDate(file), old_date) << c.name;
    }
  }
  // A new table bears the day it was made.
  TempDir dir;
  const std::string before = LocalCalendarDate();
  const std::string made = HeaderCalendarDate(WriteTable(dir.Path(), {testing::Point(1, 10, 25)}));
  EXPECT_TRUE(DateBetween(made, before, LocalCalendarDate())) << made;
}

}  // namespace
}  // namespace znt
