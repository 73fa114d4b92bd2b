/*
 * Turns the exception being handled into text for the operator and shows it in an error box, at
 * once or from the event loop.
 */
#include "app/error_report.h"

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "app/message_box.h"
#include "errors/operator_error.h"
#include "errors/system_reason.h"

namespace znt {
namespace {

QString U(const std::string& utf8) { return QString::fromStdString(utf8); }

QString SystemReason(const std::error_code& code) { return U(RussianSystemReason(code)); }

}  // namespace

// The pointer must hold an exception, since rethrowing a null one is undefined. The clauses go
// from the particular to the general: filesystem_error derives from system_error, so placed after
// it the path would be lost.
QString OperatorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const OperatorError& operator_error) {
    return U(operator_error.Russian());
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
  // Formed now, because the exception is no longer current when the timer fires; the lambda
  // carries its own copy of the text.
  const QString text = OperatorText(std::current_exception());
  QTimer::singleShot(0, context, [text] { ShowErrorBox(text); });
}

}  // namespace znt
