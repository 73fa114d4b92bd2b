// The entry routine of zNT: the command line, the single-instance guard, the application
// title, the main window and the message loop.

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <exception>
#include <functional>

#include "app/about_box.h"
#include "app/application_title.h"
#include "app/command_line.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/single_instance.h"
#include "app/startup_probe.h"
#include "app/station_handover.h"
#include "app/znt_application.h"

int main(int argc, char** argv) {
  // The version and the usage need no display.
  switch (znt::EarlyAction(argc, argv)) {
    case znt::CommandLine::Action::kShowVersion:
      std::fputs(qPrintable(znt::VersionLine() + '\n'), stdout);
      return 0;
    case znt::CommandLine::Action::kShowHelp:
      std::fputs(qPrintable(znt::UsageText()), stdout);
      return 0;
    default:
      break;
  }
  znt::ZntApplication app(argc, argv);
  const znt::CommandLine command_line = znt::ParseCommandLine(QCoreApplication::arguments());
  switch (command_line.action) {
    case znt::CommandLine::Action::kWrong:
      std::fputs(
          qPrintable(QStringLiteral("zNT: ") + command_line.error + "\n\n" + znt::UsageText()),
          stderr);
      return 2;
    default:
      break;
  }
  // Until the program names itself, its messages bear the title derived from its file name.
  // The application name serves as the title: a display name would be appended to every
  // window's caption by Qt.
  QCoreApplication::setApplicationName(znt::DefaultApplicationTitle(
      QFile::decodeName(QByteArray::fromStdString(znt::RunningProgramFileName()))));
  // Another copy runs: no window. Given a folder, this copy hands it to the running one,
  // which switches to it; without one, or when that fails, it says so and ends.
  const QString folder =
      command_line.folder.isEmpty()
          ? QString()
          : QDir::cleanPath(QDir::current().absoluteFilePath(command_line.folder));
  const auto hand_over = [&folder] {
    return znt::HandOverFolder(znt::RunningProgramFileName(), folder);
  };
  if (!znt::CheckSingleInstance(true, folder.isEmpty() ? std::function<bool()>() : hand_over)) {
    return 0;
  }

  const QString title(znt::kApplicationTitle);
  QCoreApplication::setApplicationName(title);
  znt::TForm1 form(std::string(), command_line.folder.toStdString());
  // Later copies started with a folder hand it over here.
  znt::StationHandover handover(znt::RunningProgramFileName(),
                                [] { return QApplication::activeModalWidget() == nullptr; });
  QObject::connect(
      &handover, &znt::StationHandover::FolderHandedOver, &form,
      [&form](const QString& handed) { form.TakeHandedOverStation(handed.toStdString()); });
  znt::InstallAboutShortcut(form);
  znt::ExitAfterFirstGraphIfAsked(form);
  form.show();
  app.exec();
  return 0;
}
