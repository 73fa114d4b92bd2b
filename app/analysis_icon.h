#pragma once

#include <QIcon>

namespace znt {

// The 16 x 16 picture of the analysis command: a scatter of points, a fitted line and a
// magnifying glass; greyed for the disabled state like the other tool buttons.
QIcon AnalysisIcon();

}  // namespace znt
