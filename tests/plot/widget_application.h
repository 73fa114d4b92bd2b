#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace znt::testing {

// The widget application that the plot's widgets need, for the whole test program (its
// main is GoogleTest's own): offscreen unless QT_QPA_PLATFORM says otherwise, destroyed
// after the last test.
class WidgetApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance() != nullptr) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[10] = "znt_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

inline ::testing::Environment* const kWidgetApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new WidgetApplicationEnvironment);

}  // namespace znt::testing
