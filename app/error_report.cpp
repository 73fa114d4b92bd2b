/*
 * Turns a caught exception into one line of text for the operator and shows it, at once or from
 * the event loop. OperatorText rethrows the exception and lets the order of its catch clauses
 * choose the wording; SystemReason supplies the cause for file and system errors. Both report
 * functions take the exception being handled, so they work only while a catch block is active.
 */
#include "app/error_report.h"

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "app/message_box.h"
#include "core/operator_error.h"
#include "las/las_error.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

// The reason the operating system gives, in the operator's words where it is a common one.
QString SystemReason(const std::error_code& code) {
  // Mapping to the portable condition first lets one comparison serve the platform's own codes: on
  // Windows both "file not found" and "path not found" become no_such_file_or_directory.
  const std::error_condition condition = code.default_error_condition();
  if (condition == std::errc::no_such_file_or_directory) return U("файл или папка не найдены");
  if (condition == std::errc::permission_denied || condition == std::errc::operation_not_permitted)
    return U("нет доступа");
  if (condition == std::errc::no_space_on_device) return U("на диске нет места");
  if (condition == std::errc::read_only_file_system) return U("диск только для чтения");
  if (condition == std::errc::is_a_directory) return U("это папка, а не файл");
  if (condition == std::errc::not_a_directory) return U("часть пути - не папка");
  if (condition == std::errc::file_exists) return U("файл уже существует");
  if (condition == std::errc::file_too_large) return U("файл слишком велик");
  if (condition == std::errc::not_enough_memory) return U("недостаточно памяти");
  return U("системная ошибка ") + QString::number(code.value()) + U(" (") + U(code.message()) +
         U(")");
}

}  // namespace

QString OperatorText(const std::exception_ptr& error) {
  try {
    // The pointer must not be null: rethrowing a null one is undefined behaviour.
    std::rethrow_exception(error);
  } catch (const OperatorError& operator_error) {
    return U(operator_error.Russian());
  } catch (const LasError& las_error) {
    // filesystem_error derives from system_error, and that from std::exception, so the narrower
    // types must be caught first or the path would be lost.
    return U(las_error.Russian());
  } catch (const std::filesystem::filesystem_error& file_error) {
    QString text = U("Ошибка файла");
    if (!file_error.path1().empty()) text += U(" ") + U(file_error.path1().u8string());
    return text + U(": ") + SystemReason(file_error.code());
  } catch (const std::system_error& system_error) {
    return U("Ошибка: ") + SystemReason(system_error.code());
  } catch (const std::bad_alloc&) {
    return U("Недостаточно памяти для этой операции.");
  } catch (const std::exception& other) {
    return U(other.what());
  } catch (...) {
    return U("Неизвестная ошибка");
  }
}

void ReportCurrentError() { ShowErrorBox(OperatorText(std::current_exception())); }

void ReportCurrentErrorLater(QObject* context) {
  // The text is made now because the exception is no longer current when the timer fires.
  const QString text = OperatorText(std::current_exception());
  QTimer::singleShot(0, context, [text] { ShowErrorBox(text); });
}

}  // namespace znt
