/*
 * Checks the fixed descriptions of a record's fields: first their order and the lookups by index,
 * field and name, then each one's kind, visibility, width and title. The second test derives
 * visibility from the order that the first one pins.
 */
#include "core/measurement_record.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "core/cp1251.h"

namespace znt {
namespace {

TEST(MeasurementRecordTest, FieldsAreListedInGridOrderAndFoundByName) {
  const char* const names[] = {"NUM",  "X",    "Y",     "Y1", "D", "D1",    "BRAK", "METKA",
                               "PRIM", "VPOT", "DVPOT", "A",  "B", "SNESM", "GAMMA"};
  // Stops the test on a mismatch, since the loop below would read past the end of names if
  // kFieldCount were larger.
  ASSERT_EQ(std::size(names), static_cast<std::size_t>(kFieldCount));
  for (int i = 0; i < kFieldCount; ++i) {
    const FieldInfo& info = AllFields()[static_cast<std::size_t>(i)];
    EXPECT_EQ(info.name, names[i]);
    EXPECT_EQ(IndexOf(info.field), i);
    // Compares addresses: InfoOf must return the element of AllFields itself, not an equal copy.
    EXPECT_EQ(&InfoOf(info.field), &info);
    EXPECT_EQ(FieldByName(names[i]), info.field);
  }
  // Names match exactly, so lower case or a trailing space finds nothing.
  for (const char* unknown : {"", "num", "Num", "NUM ", "X1", "NOTE"}) {
    EXPECT_EQ(FieldByName(unknown), std::nullopt) << unknown;
  }
}

TEST(MeasurementRecordTest, KindsAndColumns) {
  for (const FieldInfo& info : AllFields()) {
    SCOPED_TRACE(std::string(info.name));
    const bool flag = info.field == Field::BRAK || info.field == Field::METKA;
    const FieldKind kind = flag                        ? FieldKind::kSmallInt
                           : info.field == Field::PRIM ? FieldKind::kText
                                                       : FieldKind::kReal;
    EXPECT_EQ(info.kind, kind);
    // VPOT has index 9, so NUM to PRIM (0 to 8) are shown and VPOT to GAMMA (9 to 14) are hidden.
    EXPECT_EQ(info.visible, IndexOf(info.field) < IndexOf(Field::VPOT));
    if (info.visible) {
      EXPECT_GT(info.display_width, 0);
      // Every title must be representable in the window's code page.
      EXPECT_TRUE(TryCp1251FromUtf8(info.title_utf8).has_value());
    } else {
      EXPECT_EQ(info.display_width, 0);
      EXPECT_TRUE(info.title_utf8.empty());
    }
  }
  // The first letters of these two titles are Latin, not Cyrillic look-alikes.
  EXPECT_EQ(InfoOf(Field::NUM).title_utf8.substr(0, 1), "N");
  EXPECT_EQ(InfoOf(Field::X).title_utf8.substr(0, 1), "V");
  // Alignment does not follow from the kind: X and Y are both kReal, yet differ.
  EXPECT_EQ(InfoOf(Field::PRIM).alignment, ColumnAlignment::kLeft);
  EXPECT_EQ(InfoOf(Field::X).alignment, ColumnAlignment::kRight);
  EXPECT_EQ(InfoOf(Field::Y).alignment, ColumnAlignment::kCentre);
}

}  // namespace
}  // namespace znt
