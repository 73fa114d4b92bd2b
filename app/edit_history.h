#pragma once

#include <QObject>
#include <QString>
#include <vector>

#include "core/measurement_record.h"

namespace znt {

class DataSource;

// One change of the table the operator stored: a record changed, records added (a new
// record, an import of LAS points) or records deleted. The records are whole, as stored.
struct StoredChange {
  enum class Kind { kEdit, kAdd, kRemove };
  Kind kind = Kind::kEdit;
  std::vector<MeasurementRecord> before;  // kEdit: the record before; kRemove: the records
  std::vector<MeasurementRecord> after;   // kEdit: the record after; kAdd: the records
};

// The stored changes made since the window opened its station, for undo and redo. Each
// undo or redo is itself one stored change through the engine (held writes, stored in one
// step under the table's lock). A record is found again by the fields the operator types
// (everything the calculation does not write), so a calculation in between does not hide
// it; a field the calculation has written since keeps the calculation's value.
class EditHistory : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // A new stored change; what was undone can no longer be redone.
  void Record(StoredChange change);
  bool CanUndo() const { return !done_.empty(); }
  bool CanRedo() const { return !undone_.empty(); }
  // Takes back the latest change (or makes the latest undone one again) through the data
  // source's cursor. OperatorError, and the history unchanged, when its records are no
  // longer in the table as it left them or the table refuses the store.
  void Undo(DataSource& source);
  void Redo(DataSource& source);
  void Clear();

 signals:
  void Changed();

 private:
  std::vector<StoredChange> done_;
  std::vector<StoredChange> undone_;
};

// The change that takes `change` back.
StoredChange Inverse(const StoredChange& change);

}  // namespace znt
