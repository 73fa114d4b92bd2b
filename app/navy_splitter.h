#pragma once

#include <QSplitter>

namespace znt {

// A splitter whose 3-pixel handle is a plain navy bar.
class NavySplitter : public QSplitter {
  Q_OBJECT

 public:
  NavySplitter(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  QSplitterHandle* createHandle() override;
};

}  // namespace znt
