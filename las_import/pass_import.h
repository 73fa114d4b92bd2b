#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/cp1251_text.h"
#include "las/pass_point.h"

namespace znt {

class TableCursor;

// The note (PRIM) of a pass's point: the file's name (with its extension) and, when one was
// given, the interval ("down1.las 1500-1520 M"), in Windows-1251; longer than the note's 48
// characters, its end is kept. A character Windows-1251 cannot hold becomes '?'; a text that
// is not UTF-8 is taken as Windows-1251 bytes already.
Cp1251Text PassNote(const PassPoint& point);

// The number the first of `count` new points gets: one after the whole part of the highest
// NUM of the table the cursor reads (1 for a table without numbered records).
double NextPointNumber(TableCursor& cursor);

// Appends one record per point to the cursor's table (opened when closed): NUM numbered on
// after the highest, X = speed, Y = value, METKA = 1, PRIM = the note. When a record cannot
// be stored, the ones this call stored are deleted again and the error goes on. Returns the
// NUM of the first point.
double AppendPassPoints(TableCursor& cursor, const std::vector<PassPoint>& points);

// Creates `table_file` as a new table holding the points (NUM 1, 2, ...). Throws TableError
// when the file exists already, also when another import creates it at the same moment
// (nothing is overwritten), or cannot be written.
void CreateTableWithPassPoints(const std::filesystem::path& table_file,
                               const std::vector<PassPoint>& points);

}  // namespace znt
