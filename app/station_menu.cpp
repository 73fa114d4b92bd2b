/*
 * Builds the station menu once for a window and hangs it on a new tool-strip button. The two
 * station commands are actions of the window as well as of the menu, so their shortcuts work while
 * the menu is closed. The recent folders are read afresh whenever the menu is about to show, and
 * the entries of the last showing are dropped first. Clicks and shortcuts go through RunHandler
 * into the window's own station methods.
 */
#include "app/station_menu.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <algorithm>
#include <string>
#include <vector>

#include "app/handler_guard.h"
#include "app/main_window.h"
#include "app/recent_stations.h"
#include "app/station_folder.h"

namespace znt {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The recent folders at the menu's end, numbered for the keyboard; rebuilt at each opening.
void FillRecent(TForm1& form, QMenu& menu, const std::vector<QAction*>& fixed) {
  // Whatever is not in `fixed` came from an earlier opening, its separator included. The loop
  // walks the list actions() returned by value, so removing from the menu does not disturb it.
  for (QAction* action : menu.actions()) {
    if (std::find(fixed.begin(), fixed.end(), action) == fixed.end()) {
      menu.removeAction(action);
      action->deleteLater();
    }
  }
  const std::vector<std::string> folders = ReadRecentStations(RecentStationsFile());
  if (folders.empty()) return;
  menu.addSeparator();
  int number = 0;
  for (const std::string& folder : folders) {
    QString text = ShownStationFolder(folder);
    // A single & would mark a shortcut letter and vanish: "R&D" becomes "R&&D" and is shown as
    // "R&D".
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The number is put in before the folder is joined on, so a "%1" in a folder's name stays as
    // it is.
    QAction* action = menu.addAction(QStringLiteral("&%1 ").arg(++number) + text);
    action->setObjectName(QStringLiteral("ActionRecentStation%1").arg(number));
    // The folder is captured by value, since the list it comes from ends with this function.
    QObject::connect(action, &QAction::triggered, &form, [&form, folder] {
      RunHandler([&form, folder] { form.OpenStation(folder); });
    });
  }
}

}  // namespace

void InstallStationMenu(TForm1& form) {
  // A chooser set before this call is kept. The default one reads data_dir at each use, so it
  // starts from the folder the window has then.
  if (!form.ChooseStationFolder) {
    form.ChooseStationFolder = [&form](const QString& caption) {
      return QFileDialog::getExistingDirectory(&form, caption,
                                               QString::fromStdString(form.Folders.data_dir));
    };
  }
  auto* new_station = new QAction(U("Новая станция…"), &form);
  new_station->setObjectName(QStringLiteral("ActionNewStation"));
  new_station->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  auto* open_station = new QAction(U("Открыть станцию…"), &form);
  open_station->setObjectName(QStringLiteral("ActionOpenStation"));
  open_station->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  for (QAction* action : {new_station, open_station}) {
    action->setShortcutContext(Qt::WindowShortcut);
    form.addAction(action);
  }
  QObject::connect(new_station, &QAction::triggered, &form,
                   [&form] { RunHandler([&form] { form.NewStation(); }); });
  QObject::connect(open_station, &QAction::triggered, &form,
                   [&form] { RunHandler([&form] { form.ChooseStation(); }); });

  auto* menu = new QMenu(&form);
  menu->setObjectName(QStringLiteral("MenuStation"));
  menu->addAction(new_station);
  menu->addAction(open_station);
  std::vector<QAction*> fixed = {new_station, open_station};
  // The station's flow profile over depth, when the window has that action.
  if (auto* profile = form.findChild<QAction*>(QStringLiteral("ActionFlowProfile"))) {
    // The separator must be listed too, or the first opening would remove it. The list has to be
    // complete before the connection below copies it.
    fixed.push_back(menu->addSeparator());
    menu->addAction(profile);
    fixed.push_back(profile);
  }
  QObject::connect(menu, &QMenu::aboutToShow, &form,
                   [&form, menu, fixed] { FillRecent(form, *menu, fixed); });

  auto* button = form.ButtonStation = new QToolButton(form.Panel5);
  button->setObjectName(QStringLiteral("ButtonStation"));
  button->setIcon(form.style()->standardIcon(QStyle::SP_DirOpenIcon));
  button->setIconSize(QSize(16, 16));
  button->setFixedSize(23, 22);
  button->setToolTip(U("Станция"));
  button->setAccessibleName(U("Станция"));
  button->setFocusPolicy(Qt::TabFocus);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setMenu(menu);
  // Beside the analysis button, as far from it as the commands are from each other.
  auto* strip = static_cast<QHBoxLayout*>(form.Panel5->layout());
  const int after = strip->indexOf(form.SpeedButton3);
  // The gap is 248 - 208 - 23 = 17 pixels. It takes the place right after the analysis button,
  // which leaves after + 2 for the new one.
  strip->insertSpacing(after + 1, 248 - 208 - 23);
  strip->insertWidget(after + 2, button);
}

}  // namespace znt
