/*
 * Builds the help as one HTML string and shows it in a non-modal dialog. HelpText joins a fixed
 * table of keys, a table of file locations and the version line; ShowHelpWindow supplies the paths
 * and puts the result into a text browser. The text is made once per opening, so a change of
 * folders shows only when the help is opened again.
 */
#include "app/help_window.h"

#include <QDialog>
#include <QDir>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/recent_stations.h"
#include "app/work_folders.h"
#include "core/engine_config.h"

namespace znt {
namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString Path(const std::string& utf8) {
  // Escaping comes last and keeps a folder name from being read as markup: "A&B" becomes
  // "A&amp;B".
  return QDir::toNativeSeparators(QString::fromStdString(utf8)).toHtmlEscaped();
}

QString Path(const std::filesystem::path& path) { return Path(path.u8string()); }

}  // namespace

QString HelpText(const WorkFolders& folders, const std::filesystem::path& engine_config,
                 const std::filesystem::path& recent_stations) {
  const std::vector<std::pair<const char*, const char*>> keys = {
      {"F1", "эта справка"},
      {"Shift+F1", "версия и лицензия"},
      {"F9", "расчёт (кнопка с калькулятором)"},
      {"Ctrl+E", "сохранить результат в папку EXPORT"},
      {"Ctrl+P", "отчёт по станции: просмотр, печать, сохранение в PDF"},
      {"F10", "окно «Анализ»"},
      {"Ctrl+I", "импорт точек из файлов LAS"},
      {"Ctrl+N", "новая станция: папка и пустая таблица в ней"},
      {"Ctrl+O", "открыть станцию (папку с таблицей)"},
      {"Ctrl+L", "профиль притока по глубине из файлов LAS"},
      {"Ctrl+Z, Ctrl+Y", "отменить, повторить сохранённое изменение таблицы"},
      {"Tab, Shift+Tab", "следующий, предыдущий элемент окна; в таблице — соседняя ячейка"},
      {"Ctrl+Tab, Ctrl+Shift+Tab", "следующий, предыдущий элемент окна откуда угодно"},
      {"Пробел", "нажать кнопку с фокусом"},
      {"Вверх, Вниз", "предыдущая, следующая запись; Вниз на последней — новая запись"},
      {"PgUp, PgDn", "страница записей вверх, вниз"},
      {"Ctrl+Home, Ctrl+End", "первая, последняя запись"},
      {"Insert", "новая запись перед текущей"},
      {"Ctrl+Delete", "удалить текущую запись или выделенные строки (после вопроса)"},
      {"Enter", "сохранить изменённую запись (или открыть ячейку)"},
      {"Esc", "отменить изменение"},
      {"Shift+стрелки, Ctrl+A", "выделить ячейки"},
      {"Ctrl+C", "скопировать выделенные ячейки для электронной таблицы"},
      {"Точка цифровой клавиатуры", "десятичный разделитель системы (в русской — запятая)"},
  };
  QString text = U("<h3>Клавиши</h3><table cellspacing='0' cellpadding='2'>");
  for (const auto& [key, what] : keys) {
    text += U("<tr><td><b>") + U(key) + U("</b></td><td>") + U(what) + U("</td></tr>");
  }
  text += U("</table><h3>Файлы</h3><table cellspacing='0' cellpadding='2'>");
  // File names are appended without a separator, so data_dir and settings_dir must already end
  // with one.
  const std::vector<std::pair<const char*, QString>> files = {
      {"Таблица станции", Path(folders.data_dir + "zNT.DBF")},
      {"Описание станции", Path(folders.data_dir + "zNT-station.ini")},
      {"Протокол расчёта", Path(folders.data_dir + "!Res.txt")},
      {"Экспорт", Path(folders.data_dir + "EXPORT")},
      {"Размеры графика", Path(folders.settings_dir + "zNT.ini")},
      {"Настройки базы данных", Path(engine_config)},
      {"Последние станции", Path(recent_stations)},
  };
  for (const auto& [what, where] : files) {
    // The path was escaped by Path; escaping it again would show the entities themselves.
    text += U("<tr><td>") + U(what) + U("</td><td><tt>") + where + U("</tt></td></tr>");
  }
  text += U("</table><p>") + VersionLine().toHtmlEscaped() + U("</p>");
  return text;
}

void ShowHelpWindow(QWidget& window, const WorkFolders& folders) {
  // The earlier dialog is deleted at once, so there is one help window at a time and it has the
  // current folders.
  if (auto* old = window.findChild<QDialog*>(QStringLiteral("FormHelp"))) delete old;
  auto* help = new QDialog(&window);
  help->setObjectName(QStringLiteral("FormHelp"));
  // Closing frees the dialog instead of leaving it hidden under its parent.
  help->setAttribute(Qt::WA_DeleteOnClose);
  help->setWindowTitle(U("Справка"));
  help->resize(640, 560);
  auto* layout = new QVBoxLayout(help);
  auto* browser = new QTextBrowser(help);
  browser->setObjectName(QStringLiteral("HelpText"));
  browser->setHtml(HelpText(folders, EngineConfig::DefaultPath(), RecentStationsFile()));
  layout->addWidget(browser);
  // show returns immediately, so the dialog must live on the heap and outlast this function.
  help->show();
  help->raise();
  help->activateWindow();
}

}  // namespace znt
