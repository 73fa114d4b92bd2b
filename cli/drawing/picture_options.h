#pragma once

#include <QGuiApplication>
#include <cstdint>
#include <memory>
#include <string>

namespace znt::cli {

// The size of the picture the graph and export commands draw, in pixels.
struct PictureSize {
  std::int32_t width = 760;
  std::int32_t height = 360;
};

// "WxH" with two whole numbers of at least 1; UsageError otherwise.
PictureSize ParsePictureSize(const std::string& text);

// The fonts of the picture need a QGuiApplication: one is made (offscreen unless
// QT_QPA_PLATFORM says otherwise) when none exists, and lives as long as the result.
std::unique_ptr<QGuiApplication> GuiApplicationIfNone();
// The same with widgets, for a plot drawn by a widget library.
std::unique_ptr<QGuiApplication> WidgetApplicationIfNone();

}  // namespace znt::cli
