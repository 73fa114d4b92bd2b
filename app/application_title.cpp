/*
 * Cuts a program file's name at its first full stop, so "My.Tool.exe" becomes "My", and normalises
 * its case.
 */
#include "app/application_title.h"

#include <QFileInfo>

namespace znt {

QString DefaultApplicationTitle(const QString& program_file_name) {
  QString name = QFileInfo(program_file_name).fileName();
  const qsizetype full_stop = name.indexOf(QLatin1Char('.'));
  if (full_stop >= 0) name.truncate(full_stop);
  return name.left(1).toUpper() + name.mid(1).toLower();
}

}  // namespace znt
