#include "cli/drawing/picture_options.h"

#include <QApplication>
#include <array>
#include <charconv>
#include <string_view>
#include <system_error>

#include "cli/cli_command.h"

namespace znt::cli {
namespace {

// A whole number of at least 1 that fills `text` exactly.
bool ParsePositive(std::string_view text, std::int32_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && value > 0;
}

}  // namespace

PictureSize ParsePictureSize(const std::string& text) {
  const auto cross = text.find('x');
  PictureSize size;
  if (cross == std::string::npos ||
      !ParsePositive(std::string_view(text).substr(0, cross), size.width) ||
      !ParsePositive(std::string_view(text).substr(cross + 1), size.height)) {
    throw UsageError("--size expects WIDTHxHEIGHT in pixels, e.g. 760x360, not \"" + text + "\"");
  }
  return size;
}

namespace {

template <typename Application>
std::unique_ptr<QGuiApplication> ApplicationIfNone() {
  if (QCoreApplication::instance() != nullptr) return nullptr;
#ifndef _WIN32
  // No display is needed; Windows's own platform draws without showing a window anyway,
  // with the system's fonts, which the offscreen platform there would not find.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
  static int argc = 1;
  static std::array<char, 7> name = {"zntcli"};
  static std::array<char*, 2> argv = {name.data(), nullptr};
  return std::make_unique<Application>(argc, argv.data());
}

}  // namespace

std::unique_ptr<QGuiApplication> GuiApplicationIfNone() {
  return ApplicationIfNone<QGuiApplication>();
}

std::unique_ptr<QGuiApplication> WidgetApplicationIfNone() {
  return ApplicationIfNone<QApplication>();
}

}  // namespace znt::cli
