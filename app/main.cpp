// The entry routine of zNT: the single-instance guard, the application title, the main
// window and the message loop.

#include <QByteArray>
#include <QFile>
#include <exception>

#include "app/application_title.h"
#include "app/main_window.h"
#include "app/message_box.h"
#include "app/single_instance.h"
#include "app/startup_probe.h"
#include "app/znt_application.h"

int main(int argc, char** argv) {
  znt::ZntApplication app(argc, argv);
  // Until the program names itself, its messages bear the title derived from its file name.
  // The application name serves as the title: a display name would be appended to every
  // window's caption by Qt.
  QCoreApplication::setApplicationName(znt::DefaultApplicationTitle(
      QFile::decodeName(QByteArray::fromStdString(znt::RunningProgramFileName()))));
  if (!znt::CheckSingleInstance(true)) return 0;  // another copy runs: no window

  const QString title(znt::kApplicationTitle);
  QCoreApplication::setApplicationName(title);
  znt::TForm1 form;
  znt::ExitAfterFirstGraphIfAsked(form);
  form.show();
  app.exec();
  return 0;
}
