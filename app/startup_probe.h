#pragma once

class QWidget;

namespace znt {

// For the start-up benchmark only (bench/startup_bench.sh): when the environment variable
// ZNT_EXIT_AFTER_FIRST_GRAPH is set, the process ends right after the picture control of
// `form` has painted its first graph. Without it, nothing happens.
void ExitAfterFirstGraphIfAsked(QWidget& form);

}  // namespace znt
