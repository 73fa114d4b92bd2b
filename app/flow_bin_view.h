#pragma once

#include <qcustomplot.h>

#include <optional>
#include <vector>

#include "flow_profile/flow_profile.h"

namespace znt {

// One bin of a flow profile as a station: each pass's point (mean speed, mean value) and
// the line A·x + B through them, titled with the bin's interval, n, VPOT and flag.
class FlowBinView : public QCustomPlot {
  Q_OBJECT

 public:
  explicit FlowBinView(QWidget* parent = nullptr);

  // Shows bin `bin` of `profile` (nullopt: nothing). The profile must outlive the view's
  // next call.
  void ShowBin(const FlowProfile* profile, std::optional<std::size_t> bin, char decimal_separator);
  // The title as shown, for tests.
  QString Title() const;

 private:
  QCPTextElement* title_ = nullptr;
  QCPGraph* points_ = nullptr;
  QCPGraph* line_ = nullptr;
};

}  // namespace znt
