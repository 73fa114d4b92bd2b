// The main window's stations: switching to another folder's table in place, a new station,
// and the offer of one for a folder without a table.
#include <QLabel>
#include <QString>
#include <filesystem>
#include <string>

#include "app/alias_registration.h"
#include "app/analysis_window.h"
#include "app/data_source.h"
#include "app/edit_history.h"
#include "app/handler_guard.h"
#include "app/las_import_action.h"
#include "app/main_window.h"
#include "app/recent_stations.h"
#include "app/station_folder.h"
#include "core/engine_config.h"
#include "core/table_cursor.h"
#include "errors/operator_error.h"

namespace znt {
namespace {

// Moves the running window from one station folder to another. The menu commands, a folder handed
// over by another copy and the start-up offer all end in OpenStation, which stores open input,
// settles what to do about a missing table and then calls SwitchTo. SwitchTo proves that the new
// table opens, redirects the alias and the folders, and refreshes whatever shows the station. A
// failure while the tables change over restores the old folders and is thrown on.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

void TForm1::OfferStationForMissingTable() {
  if (Table1->IsOpen() || HasStationTable(Folders.data_dir)) return;
  OpenStation(Folders.data_dir);
}

// The open edit is posted first, so a failed post throws while the window is still wholly on its
// old station. A false result can still follow a stored edit, since cancelling comes later.
bool TForm1::OpenStation(const std::string& folder) {
  PostPendingEdit();
  if (FormAnalysis && !FormAnalysis->LeaveInputs()) return false;
  const WorkFolders folders = ResolveWorkFolders(AppDir, folder, ProgramInstalledLayout(AppDir));
  bool import_las = false;
  if (!HasStationTable(folders.data_dir)) {
    switch (AskAboutMissingTable(this, folders.data_dir)) {
      case MissingTableChoice::kCreateEmpty:
        CreateEmptyStationTable(folders.data_dir);
        break;
      case MissingTableChoice::kImportLas:
        CreateEmptyStationTable(folders.data_dir);
        import_las = true;
        break;
      // The nested call runs the whole sequence for the other folder, so a second folder without a
      // table brings the question up again.
      case MissingTableChoice::kOtherFolder: {
        const QString other = ChooseStationFolder(U("Открыть станцию"));
        return !other.isEmpty() && OpenStation(other.toStdString());
      }
      case MissingTableChoice::kCancel:
        return false;
    }
  }
  SwitchTo(folders);
  // The import works on the window's cursors, so it has to wait until they are on the new station.
  if (import_las) ImportLas(*this);
  return true;
}

void TForm1::SwitchTo(const WorkFolders& folders) {
  // The new table must open before the old one is let go: a damaged one leaves the window
  // on its station.
  {
    // The probe opens the table by path because the alias still names the old folder; its scope
    // ends before the window's own cursors close.
    TableCursor probe(TableAtPath(std::filesystem::u8path(StationTablePath(folders.data_dir))));
    probe.Open();
  }
  const WorkFolders old = Folders;
  Table1->Close();
  Table2->Close();
  try {
    EnsureDatabaseAlias(true, "zNT", folders.data_dir, "PARADOX", EngineConfig::DefaultPath());
    Folders = folders;
    Table1->Open();
  } catch (...) {
    // Folders goes back first, then the alias and Table1. An error in that reopening is swallowed,
    // so the final throw passes on the one that stopped the switch.
    Folders = old;
    try {
      EnsureDatabaseAlias(true, "zNT", old.data_dir, "PARADOX", EngineConfig::DefaultPath());
      Table1->Open();
    } catch (...) {
      // The first error is the one the operator needs to read.
    }
    DataSource1->NotifyDataChanged();
    throw;
  }
  // Runs before the notification, so the controls refresh with the new station's read-only state
  // already set.
  FollowWritability();
  DataSource1->NotifyDataChanged();
  station_caption_ = ReadStationCaption(Folders.data_dir, DecimalSeparator());
  ShowCaption();
  ShowLog();
  list_buf_lines_.clear();
  ShowReportLines();
  if (FormAnalysis) {
    // The analysis window is made anew on the new folder's description.
    const bool shown = FormAnalysis->isVisible();
    delete FormAnalysis;
    FormAnalysis = nullptr;
    if (shown) {
      SpeedButton3Click();
      // The operator switched the main window; it stays in front.
      raise();
      activateWindow();
    }
  }
  // Reached only after the new table has opened, so a failed switch is not remembered.
  RememberStation(RecentStationsFile(), Folders.data_dir);
  History->Clear();
  LabelStale->setVisible(false);
  DrawGraph();
}

void TForm1::FollowWritability() {
  const bool writable = StationWritable(Folders.data_dir);
  DataSource1->SetReadOnly(!writable, writable ? QString() : ReadOnlyStationText(Folders.data_dir));
  LabelReadOnly->setVisible(!writable);
  LabelReadOnly->setToolTip(writable ? QString() : ReadOnlyStationText(Folders.data_dir));
}

void TForm1::RequireWritableStation() const {
  // Tests the flag FollowWritability last set, not the folder itself.
  if (!DataSource1->ReadOnly()) return;
  const std::string text = ReadOnlyStationText(Folders.data_dir).toStdString();
  throw OperatorError(text, text);
}

void TForm1::TakeHandedOverStation(const std::string& folder) {
  // Only the minimised bit is cleared, so a maximised window comes back maximised.
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
  RunHandler([this, &folder] { OpenStation(folder); });
}

void TForm1::NewStation() {
  PostPendingEdit();
  const QString chosen = ChooseStationFolder(U("Новая станция: папка"));
  if (chosen.isEmpty()) return;
  const std::string folder =
      ResolveWorkFolders(AppDir, chosen.toStdString(), ProgramInstalledLayout(AppDir)).data_dir;
  if (HasStationTable(folder)) {
    if (AskToOpenExistingTable(this, folder)) OpenStation(folder);
    return;
  }
  CreateEmptyStationTable(folder);
  // The table exists by now, so OpenStation switches without asking about a missing one.
  OpenStation(folder);
}

void TForm1::ChooseStation() {
  PostPendingEdit();
  const QString chosen = ChooseStationFolder(U("Открыть станцию"));
  if (!chosen.isEmpty()) OpenStation(chosen.toStdString());
}

}  // namespace znt
