#pragma once

#include <QString>
#include <exception>

class QObject;

namespace znt {

// The operator's text for an error that ended a handler: the Russian text of a table
// error, a Russian text for the system's own failures (memory, files), and the text of
// any other error as it stands (the window's own errors are Russian already).
QString OperatorText(const std::exception_ptr& error);

// Shows the error being handled in the error box. Call only inside a catch block.
void ReportCurrentError();

// The same, but the box follows once the event loop runs again: for errors caught where
// a box must not open at once (during construction, in the middle of a focus change).
// The box does not open when `context` is gone by then.
void ReportCurrentErrorLater(QObject* context);

}  // namespace znt
