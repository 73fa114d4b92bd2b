#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

namespace znt::testing {

// The application object that fonts need, for the whole test program (its main is
// GoogleTest's own): made before the first test, offscreen unless QT_QPA_PLATFORM says
// otherwise, and destroyed after the last, before any static destructor of Qt runs, so
// that Qt's font caches are freed.
class GuiApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance() != nullptr) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[10] = "znt_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> application_;
};

// Including this header registers the environment once for the test program.
inline ::testing::Environment* const kGuiApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);

}  // namespace znt::testing
