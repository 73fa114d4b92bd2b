// The error box's text for each kind of error that ends a handler: the operator's errors
// in Russian whichever library raised them, the system's failures in Russian words, and
// anything else (a programming error) as its text stands.
#include "app/error_report.h"

#include <QtTest>
#include <cerrno>
#include <exception>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

#include "app/cell_text.h"
#include "core/atomic_file.h"
#include "core/table_error.h"
#include "errors/operator_error.h"
#include "las/las_error.h"
#include "support/test_support.h"

using znt::OperatorText;

namespace {

// Wraps an error without throwing it, so that a table row can hold it. The copy is made by the
// static type: the argument must be of its concrete class, since a reference to a base would slice
// it and a different text would be checked.
template <typename Error>
std::exception_ptr Thrown(const Error& error) {
  return std::make_exception_ptr(error);
}

}  // namespace

// Qt Test keeps table columns as meta types, so this declaration has to stand before the column is
// added and fetched.
Q_DECLARE_METATYPE(std::exception_ptr)

class ErrorReportTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this first and then runs the test once per row. The column names must match the
  // variable names given to QFETCH.
  void ShowsTheOperatorsText_data() {
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("shown");
    QTest::newRow("operator error")
        << Thrown(znt::OperatorError("The table is not open", "Таблица не открыта"))
        << QString::fromUtf8("Таблица не открыта");
    QTest::newRow("table error") << Thrown(znt::TableError("Alias Z does not exist",
                                                           "Псевдоним Z не существует"))
                                 << QString::fromUtf8("Псевдоним Z не существует");
    // The shown text is put together from the file, the line number and the Russian reason.
    QTest::newRow("LAS error") << Thrown(znt::LasError("a.las", 7, "a number was expected",
                                                       "ожидалось число"))
                               << QString::fromUtf8("a.las, строка 7: ожидалось число");
    QTest::newRow("cell input") << Thrown(znt::CellInputError("not a number", "не число"))
                                << QString::fromUtf8("не число");
    // With no Russian text given, the English one is shown rather than an empty box.
    QTest::newRow("English only") << Thrown(znt::OperatorError("Too many records"))
                                  << QStringLiteral("Too many records");
    // filesystem_error derives from system_error, so it has to be recognised first or the path
    // would be lost. The operation name "copy" does not reach the operator. The generic category
    // gives ENOENT the same meaning on each platform.
    QTest::newRow("file system") << Thrown(std::filesystem::filesystem_error(
                                        "copy", std::filesystem::path("/x/zNT.DBF"),
                                        std::error_code(ENOENT, std::generic_category())))
                                 << QString::fromUtf8(
                                        "Ошибка файла /x/zNT.DBF: файл или папка не найдены");
    // No path is known here, so the text goes straight from "Ошибка" to the reason.
    QTest::newRow("system") << Thrown(std::system_error(
                                   std::error_code(ENOSPC, std::generic_category())))
                            << QString::fromUtf8("Ошибка: на диске нет места");
    QTest::newRow("memory") << Thrown(std::bad_alloc())
                            << QString::fromUtf8("Недостаточно памяти для этой операции.");
    // The error is only built here as a sample; no surface or font is involved, and its text
    // passes through unchanged.
    QTest::newRow("programming error")
        << Thrown(std::logic_error("the raster surface needs a QGuiApplication for its font"))
        << QStringLiteral("the raster surface needs a QGuiApplication for its font");
  }
  void ShowsTheOperatorsText() {
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, shown);
    QCOMPARE(OperatorText(error), shown);
  }

  // A file that cannot be read or replaced reaches the window in Russian, the system's
  // reason in the operator's words.
  void FileFailuresAreRussian() {
    znt::testing::TempDir dir;
    const std::filesystem::path missing = dir.Path() / "missing.txt";
    try {
      znt::ReadLines(missing);
      // QFAIL leaves the test by returning, not by throwing, so the catch below does not take it
      // for the expected error.
      QFAIL("a missing file was read");
    } catch (...) {
      // current_exception is null outside a handler, so the text has to be taken inside the catch.
      QCOMPARE(OperatorText(std::current_exception()),
               QString::fromUtf8("Не удается прочитать файл ") +
                   QString::fromStdString(missing.u8string()));
    }
    const std::filesystem::path folder = dir.Path() / "taken";
    // The folder is given content, so it cannot be replaced as an empty one might be.
    std::filesystem::create_directories(folder / "inside");
    try {
      znt::WriteBytesReplacing(folder, "data");
      QFAIL("a folder was replaced by a file");
    } catch (...) {
      const QString text = OperatorText(std::current_exception());
      // Only the beginning is fixed on all platforms: the path, then a colon and the system's
      // reason, which may differ.
      QVERIFY2(text.startsWith(QString::fromUtf8("Не удается заменить файл ") +
                               QString::fromStdString(folder.u8string()) + QStringLiteral(": ")),
               qPrintable(text));
#ifndef _WIN32
      QVERIFY2(text.endsWith(QString::fromUtf8("это папка, а не файл")), qPrintable(text));
#endif
    }
  }
};

// The texts need no window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(ErrorReportTest)
#include "error_report_test.moc"
