#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>

namespace znt::testing {

// Owns the application object that fonts need and ends it when the tests are done, inside
// main: Qt's font caches are then freed before the program's static objects go.
class GuiApplicationEnvironment : public ::testing::Environment {
 public:
  GuiApplicationEnvironment() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[17] = "znt_export_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QGuiApplication> application_;
};

// Makes the application object on first use: the test program's main is GoogleTest's own.
// Offscreen unless QT_QPA_PLATFORM says otherwise.
inline void EnsureGuiApplication() {
  if (QGuiApplication::instance() != nullptr) return;
  ::testing::AddGlobalTestEnvironment(new GuiApplicationEnvironment);
}

}  // namespace znt::testing
