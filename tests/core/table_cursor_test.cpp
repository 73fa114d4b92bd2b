/*
 * Runs TableCursor against table files in a temporary directory: walking in NUM order, typed
 * reads, editing, inserting, deleting, and several cursors working on one file. Tests write a
 * table, drive a cursor over it and compare what it reports with what is stored, often through a
 * second cursor or the raw bytes. The order of calls matters: reads need an open cursor, writes
 * need Edit, Insert or Append first, and Post or Cancel ends the edit.
 */
#include "core/table_cursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/table_error.h"
#include "support/test_support.h"

namespace znt {
namespace {

using testing::Bytes1251;
using testing::BytesOf;
using testing::Cp;
using testing::CpText;
using testing::MakeRecord;
using testing::Point;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteTable;

// NUM of every record in walk order: First, then Next until AtEnd.
std::vector<double> WalkNums(TableCursor& cursor) {
  std::vector<double> nums;
  // Next sets AtEnd only when it is called on the last record, not on reaching it, so that record
  // is still collected. On an empty table First leaves AtEnd true and the loop body never runs.
  // The walk moves the cursor and leaves it on the last record.
  for (cursor.First(); !cursor.AtEnd(); cursor.Next()) nums.push_back(cursor.ReadReal(Field::NUM));
  return nums;
}

class TableCursorTest : public ::testing::Test {
 protected:
  // A second call within one test writes the same file again, which the reopening test relies on
  // to change a table behind a cursor's back.
  std::filesystem::path Table(const std::vector<MeasurementRecord>& records) {
    return WriteTable(dir_.Path(), records);
  }
  // GoogleTest builds a new fixture object for each test, so no test sees another's table.
  TempDir dir_;
};

TEST_F(TableCursorTest, EmptyTableIsAtEndAtOnceAndReadsAsEmpty) {
  TableCursor cursor(TableAtPath(Table({})));
  cursor.Open();
  EXPECT_TRUE(cursor.AtEnd());
  EXPECT_EQ(cursor.RecordCount(), 0);
  // With no current record the position is -1. Reads then give empty values instead of throwing,
  // but Edit throws because there is nothing to change.
  EXPECT_EQ(cursor.Position(), -1);
  EXPECT_EQ(cursor.ReadReal(Field::X), 0.0);
  EXPECT_EQ(cursor.ReadText(Field::X, ',').Bytes(), "");
  cursor.First();
  EXPECT_TRUE(cursor.AtEnd());
  EXPECT_THROW(cursor.Edit(), TableError);
  EXPECT_TRUE(WalkNums(cursor).empty());
}

TEST_F(TableCursorTest, WalksInNumOrderAndStaysOnTheLastRecord) {
  // The records are given as 3, 1, 2, so a walk that ignored NUM would not yield 1, 2, 3.
  TableCursor cursor(TableAtPath(Table({Point(3, 30, 3), Point(1, 10, 1), Point(2, 20, 2)})));
  cursor.Open();
  EXPECT_EQ(cursor.ReadReal(Field::NUM), 1.0);  // Open stands on the first record
  EXPECT_EQ(WalkNums(cursor), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(cursor.ReadReal(Field::X), 30.0);  // Next on the last record stays there
  cursor.Prior();
  EXPECT_FALSE(cursor.AtEnd());
  EXPECT_EQ(cursor.ReadReal(Field::NUM), 2.0);
  cursor.Prior();
  // The Prior before this one went from NUM 2 to NUM 1. This one finds no earlier record and must
  // leave the cursor at position 0.
  cursor.Prior();
  EXPECT_TRUE(cursor.AtBegin());
  EXPECT_EQ(cursor.Position(), 0);
  // Last sets AtEnd at once, whereas stepping onto the last record with Next does not.
  cursor.Last();
  EXPECT_EQ(cursor.Position(), 2);
  EXPECT_TRUE(cursor.AtEnd());
}

TEST_F(TableCursorTest, EmptyFieldsReadAsZeroAndFlagsReadAsIntegers) {
  // Only METKA is filled, so the other fields are empty. ReadReal and ReadInteger turn empty into
  // 0, and a caller that must tell empty from a stored 0 has to use IsEmpty.
  TableCursor cursor(TableAtPath(Table({MakeRecord({{Field::METKA, std::int32_t{-1}}})})));
  cursor.Open();
  EXPECT_EQ(cursor.ReadReal(Field::X), 0.0);
  EXPECT_EQ(cursor.ReadInteger(Field::BRAK), 0);
  EXPECT_EQ(cursor.ReadInteger(Field::METKA), -1);
  EXPECT_EQ(cursor.ReadText(Field::METKA, ',').Bytes(), "-1");
  EXPECT_EQ(cursor.ReadText(Field::PRIM, ',').Bytes(), "");
  EXPECT_THROW(cursor.ReadInteger(Field::X), TableError);  // a real is no flag
}

TEST_F(TableCursorTest, ReadAsTextUsesTheGivenSeparator) {
  struct Case {
    double value;
    const char* comma;
    const char* point;
  };
  const Case cases[] = {{2.5, "2,5", "2.5"},
                        {0.0001, "0,0001", "0.0001"},
                        {0.00001, "1E-5", "1E-5"},
                        {0.000015, "1,5E-5", "1.5E-5"},
                        {1e15, "1E15", "1E15"},
                        {-3.0, "-3", "-3"},
                        {1.9628571428571428, "1,96285714285714", "1.96285714285714"}};
  std::vector<MeasurementRecord> records;
  for (const Case& c : cases) records.push_back(MakeRecord({{Field::X, c.value}}));
  TableCursor cursor(TableAtPath(Table(records)));
  cursor.Open();
  // These records have no NUM, so they all tie in the ordering. Cases and records stay in step
  // only because tied records are walked in the order they were written.
  for (const Case& c : cases) {
    EXPECT_EQ(cursor.ReadText(Field::X, ',').Bytes(), c.comma);
    EXPECT_EQ(cursor.ReadText(Field::X, '.').Bytes(), c.point);
    cursor.Next();
  }
}

TEST_F(TableCursorTest, PostStoresTheRecordBeforeReturningAndFollowsItsNum) {
  const auto file = Table({Point(1, 10, 1), Point(2, 20, 2), Point(3, 30, 3)});
  TableCursor cursor(TableAtPath(file));
  cursor.Open();
  cursor.Edit();
  // Changing NUM moves the record: 1 becomes 5 and the order becomes 2, 3, 5. The cursor follows
  // the record to its new position instead of staying at position 0.
  cursor.WriteReal(Field::NUM, 5);
  cursor.WriteReal(Field::Y1, 1.5);
  EXPECT_TRUE(cursor.IsModified());
  cursor.Post();
  EXPECT_EQ(cursor.State(), CursorState::kBrowse);
  EXPECT_EQ(cursor.Position(), 2);  // moved to its place in NUM order
  EXPECT_EQ(cursor.ReadReal(Field::Y1), 1.5);

  // A second cursor reads the table while the first is still open, so the new values must already
  // be stored and not merely held by the first.
  TableCursor other(TableAtPath(file));
  other.Open();
  EXPECT_EQ(WalkNums(other), (std::vector<double>{2, 3, 5}));
  other.Last();
  EXPECT_EQ(other.ReadReal(Field::Y1), 1.5);
}

TEST_F(TableCursorTest, RefusedPostKeepsTheEditAndTheStoredRecord) {
  const auto file = Table({Point(1, 10, 1)});
  const std::string before = ReadFileBytes(file);
  TableCursor cursor(TableAtPath(file));
  cursor.Open();
  cursor.Edit();
  cursor.WriteReal(Field::X, 99);
  // The write itself accepts 40000, and only Post refuses it. Post fails as a whole, so the valid
  // X of 99 is not stored either.
  cursor.WriteInteger(Field::METKA, 40000);
  EXPECT_THROW(cursor.Post(), TableError);
  EXPECT_EQ(cursor.State(), CursorState::kEdit);
  EXPECT_EQ(cursor.ReadReal(Field::X), 99.0);  // what was typed is kept
  EXPECT_EQ(ReadFileBytes(file), before);
  // The refused edit is still open, so correcting the one value and posting again is enough, with
  // no new call to Edit.
  cursor.WriteInteger(Field::METKA, 2);
  cursor.Post();
  EXPECT_NE(ReadFileBytes(file), before);
}

TEST_F(TableCursorTest, InsertRunsTheNewRecordHandlerAndPostAppends) {
  const auto file = Table({Point(1, 10, 1), Point(3, 30, 3)});
  TableCursor cursor(TableAtPath(file));
  // The handler runs inside Insert and Append, before the caller's own writes. It writes through
  // the cursor, so the cursor must already accept writes when it is called.
  cursor.SetNewRecordHandler([](TableCursor& c) { c.WriteInteger(Field::METKA, 1); });
  cursor.Open();
  cursor.Next();
  cursor.Insert();
  EXPECT_EQ(cursor.State(), CursorState::kInsert);
  EXPECT_EQ(cursor.Position(), 1);
  EXPECT_EQ(cursor.ReadInteger(Field::METKA), 1);
  EXPECT_TRUE(cursor.IsEmpty(Field::X));
  // The pending record sits at position 1, in front of NUM 3. With NUM 2 it also sorts between 1
  // and 3, so Post leaves it at position 1.
  cursor.WriteReal(Field::NUM, 2);
  cursor.Post();
  EXPECT_EQ(cursor.RecordCount(), 3);
  EXPECT_EQ(cursor.Position(), 1);

  cursor.Append();  // posted untouched: METKA = 1 and nothing else
  cursor.Post();
  EXPECT_EQ(cursor.Position(), 0);  // an empty NUM comes first
  EXPECT_TRUE(cursor.IsEmpty(Field::NUM));
  EXPECT_EQ(cursor.ReadInteger(Field::METKA), 1);

  TableCursor other(TableAtPath(file));
  other.Open();
  EXPECT_EQ(other.RecordCount(), 4);
}

TEST_F(TableCursorTest, CancelDropsEditsAndInsertions) {
  TableCursor cursor(TableAtPath(Table({Point(1, 10, 1)})));
  cursor.Open();
  cursor.Edit();
  cursor.WriteReal(Field::X, 5);
  cursor.Cancel();
  EXPECT_EQ(cursor.ReadReal(Field::X), 10.0);
  // Cancelling an edit brings back the stored value, whereas cancelling an insertion drops the
  // whole record, so the count is 1 again.
  cursor.Append();
  cursor.Cancel();
  EXPECT_EQ(cursor.RecordCount(), 1);
  EXPECT_EQ(cursor.State(), CursorState::kBrowse);
}

TEST_F(TableCursorTest, DeleteHidesTheRecordForGood) {
  const auto file = Table({Point(1, 10, 1), Point(2, 20, 2), Point(3, 30, 3)});
  TableCursor cursor(TableAtPath(file));
  cursor.Open();
  cursor.Next();
  // Delete takes effect without a Post, and the cursor moves to the record that followed. Of 1, 2,
  // 3 the record 2 goes and 3 becomes current.
  cursor.Delete();
  EXPECT_EQ(cursor.ReadReal(Field::NUM), 3.0);
  cursor.Delete();
  EXPECT_EQ(cursor.ReadReal(Field::NUM), 1.0);  // the last one gone: its predecessor
  TableCursor other(TableAtPath(file));
  other.Open();
  EXPECT_EQ(WalkNums(other), (std::vector<double>{1}));
}

TEST_F(TableCursorTest, RefreshShowsWhatAnotherCursorStored) {
  const auto file = Table({Point(1, 10, 1), Point(2, 20, 2)});
  TableCursor table1(TableAtPath(file));
  TableCursor table2(TableAtPath(file));
  table1.Open();
  // Puts table1 on NUM 2 at position 1. After the other cursor turns NUM 1 into 7, that record is
  // at position 0, so Refresh has to find it again by record and not by position.
  table1.Next();
  table2.Open();
  table2.Edit();
  table2.WriteReal(Field::NUM, 7);
  table2.Post();
  table2.Close();
  EXPECT_EQ(table1.RecordAt(0)[Field::NUM], FieldValue{1.0});  // not seen before Refresh
  table1.Refresh();
  EXPECT_EQ(table1.ReadReal(Field::NUM), 2.0);  // the current record stays current
  EXPECT_EQ(WalkNums(table1), (std::vector<double>{2, 7}));
}

TEST_F(TableCursorTest, PostKeepsWhatAnotherCursorStoredInTheOtherFields) {
  const auto file = Table({Point(1, 10, 1), Point(2, 20, 2)});
  TableCursor table1(TableAtPath(file));
  TableCursor table2(TableAtPath(file));
  table1.Open();  // reads the table before the command below runs
  table2.Open();
  table2.Edit();
  table2.WriteReal(Field::Y1, 7.5);
  table2.WriteInteger(Field::BRAK, 1);
  table2.Post();
  table2.Close();

  table1.Edit();  // not refreshed: its own image still has Y1 and BRAK empty
  table1.WriteText(Field::PRIM, CpText("поправка"));
  // Post must store only the fields written in this edit. Storing the whole image held by table1
  // would wipe out the Y1 of 7.5 and the BRAK of 1 stored by table2.
  table1.Post();
  EXPECT_EQ(table1.ReadReal(Field::Y1), 7.5);
  TableCursor check(TableAtPath(file));
  check.Open();
  EXPECT_EQ(check.ReadReal(Field::Y1), 7.5);
  EXPECT_EQ(check.ReadInteger(Field::BRAK), 1);
  EXPECT_EQ(check.ReadText(Field::PRIM, '.').Bytes(), Cp("поправка"));
}

// What this cursor had read of the fields it did not write is read again after its Post:
// another cursor may have stored newer values meanwhile.
TEST_F(TableCursorTest, PostShowsWhatAnotherCursorStoredInFieldsAlreadyRead) {
  const auto file = Table({Point(1, 10, 1)});
  TableCursor table1(TableAtPath(file));
  TableCursor table2(TableAtPath(file));
  table1.Open();
  // Reading both fields now makes table1 see them empty before table2 fills them. Without these
  // reads, a cursor that went on showing old values after Post would pass unnoticed.
  EXPECT_EQ(table1.ReadReal(Field::Y1), 0.0);  // read while still empty
  EXPECT_EQ(table1.ReadInteger(Field::BRAK), 0);
  table2.Open();
  table2.Edit();
  table2.WriteReal(Field::Y1, 7.5);
  table2.WriteInteger(Field::BRAK, 1);
  table2.Post();

  table1.Edit();
  table1.WriteReal(Field::X, 11);
  table1.Post();
  EXPECT_EQ(table1.ReadReal(Field::Y1), 7.5);
  EXPECT_EQ(table1.ReadInteger(Field::BRAK), 1);
  EXPECT_EQ(table1.ReadReal(Field::X), 11.0);
}

TEST_F(TableCursorTest, WritesNeedAnEditAndTheRightKind) {
  TableCursor cursor(TableAtPath(Table({Point(1, 10, 1)})));
  EXPECT_THROW(cursor.ReadReal(Field::X), TableError);  // closed
  cursor.Open();
  EXPECT_THROW(cursor.WriteReal(Field::X, 1), TableError);
  cursor.Edit();
  // The kind of the field decides, not the value: 1 would suit either call, but BRAK takes only
  // integers and X only reals. A refused write leaves the edit open, so the writes below continue
  // in it.
  EXPECT_THROW(cursor.WriteReal(Field::BRAK, 1), TableError);
  EXPECT_THROW(cursor.WriteInteger(Field::X, 1), TableError);
  cursor.WriteText(Field::PRIM, CpText("заметка"));
  // Clear makes the field empty, which is not the same as writing 0: IsEmpty must report true
  // after the Post.
  cursor.Clear(Field::X);
  PostIfEditing(cursor);
  EXPECT_EQ(cursor.State(), CursorState::kBrowse);
  EXPECT_TRUE(cursor.IsEmpty(Field::X));
  EXPECT_EQ(cursor.ReadText(Field::PRIM, ',').Bytes(), Cp("заметка"));
  PostIfEditing(cursor);  // nothing pending: nothing happens
}

// A cursor keeps what it had read for its next Open; the table written anew between the two
// (same header: same count, layout and date) must be read as it is now.
TEST_F(TableCursorTest, OpenAfterCloseReadsWhatChangedMeanwhile) {
  const auto file = Table({Point(1, 10, 1), Point(2, 20, 2), Point(3, 30, 3)});
  TableCursor cursor(TableAtPath(file));
  // Each call is a full open, walk and close of the same cursor object, so anything the cursor
  // keeps between opens is put to the test.
  auto read_x = [&] {
    std::vector<double> xs;
    cursor.Open();
    for (cursor.First(); !cursor.AtEnd(); cursor.Next()) xs.push_back(cursor.ReadReal(Field::X));
    cursor.Close();
    return xs;
  };
  EXPECT_EQ(read_x(), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(read_x(), (std::vector<double>{10, 20, 30}));  // unchanged file, kept values

  Table({Point(1, 10, 1), Point(2, 25, 2), Point(3, 30, 3)});  // one field of one record
  EXPECT_EQ(read_x(), (std::vector<double>{10, 25, 30}));
  // NUM 1 becomes 4 while the X values stay the same, so they must now come out as 25, 30, 10. A
  // kept record order can be out of date just as kept values can.
  Table({Point(4, 10, 1), Point(2, 25, 2), Point(3, 30, 3)});  // NUM: another order
  EXPECT_EQ(read_x(), (std::vector<double>{25, 30, 10}));

  TableCursor other(TableAtPath(file));  // a change through another cursor
  other.Open();
  // The other cursor stands on NUM 2, the first in order. Deleting it makes NUM 3 current, whose X
  // becomes 31, so NUM 3 and NUM 4 remain with X values 31 and 10.
  other.Delete();
  other.Edit();
  other.WriteReal(Field::X, 31);
  other.Post();
  other.Close();
  EXPECT_EQ(read_x(), (std::vector<double>{31, 10}));
  Table({Point(1, 10, 1)});  // another count
  EXPECT_EQ(read_x(), (std::vector<double>{10}));
}

TEST_F(TableCursorTest, OpenFailsCleanlyAndCanBeRetried) {
  // This must be the path that Table writes to, or the second Open would still find no file. The
  // failed Open leaves the cursor closed but usable, so the same object can try again.
  const auto file = dir_.Path() / "zNT.DBF";
  TableCursor cursor(TableAtPath(file));
  EXPECT_THROW(cursor.Open(), TableError);
  EXPECT_FALSE(cursor.IsOpen());
  Table({Point(1, 10, 1)});
  cursor.Open();
  EXPECT_EQ(cursor.RecordCount(), 1);
}

}  // namespace
}  // namespace znt
