#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graph/drawing_surface.h"
#include "support/gui_application.h"

namespace znt::testing {

// One drawing call with the colours current at the time.
struct SurfaceCall {
  std::string op;  // "SetSize", "FillRect", "MoveTo", "LineTo", "Rectangle", "Ellipse", "TextOut"
  std::vector<std::int32_t> args = {};
  std::string text = {};  // the Windows-1251 bytes of TextOut's text
  Color pen = 0;
  Color brush = 0;
  Color font = 0;
};

// A drawing surface that only records what is drawn on it. Its texts are 7 pixels wide per
// character and 13 high, so that positions computed from them are easy to follow.
class RecordingSurface : public DrawingSurface {
 public:
  void SetSize(std::int32_t width, std::int32_t height) override {
    width_ = width > 0 && height > 0 ? width : 0;
    height_ = width > 0 && height > 0 ? height : 0;
    Record("SetSize", {width, height});
  }
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  void SetPenColor(Color color) override { pen_ = color; }
  void SetBrushColor(Color color) override { brush_ = color; }
  void SetFontColor(Color color) override { font_ = color; }
  void FillRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override {
    Record("FillRect", {l, t, r, b});
  }
  void MoveTo(std::int32_t x, std::int32_t y) override { Record("MoveTo", {x, y}); }
  void LineTo(std::int32_t x, std::int32_t y) override { Record("LineTo", {x, y}); }
  void Rectangle(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override {
    Record("Rectangle", {x1, y1, x2, y2});
  }
  void Ellipse(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override {
    Record("Ellipse", {x1, y1, x2, y2});
  }
  void TextOut(std::int32_t x, std::int32_t y, const Cp1251Text& text) override {
    Record("TextOut", {x, y}, text.Bytes());
  }
  std::int32_t TextWidth(const Cp1251Text& text) const override {
    return 7 * static_cast<std::int32_t>(text.size());
  }
  std::int32_t TextHeight(const Cp1251Text& /*text*/) const override { return 13; }
  void SaveToFile(const std::filesystem::path& /*path*/) const override {}
  void CheckCanSave(const std::filesystem::path& /*path*/) const override {}
  std::string BmpFileBytes(const std::filesystem::path& /*path*/) const override { return {}; }

  const std::vector<SurfaceCall>& Calls() const { return calls_; }
  // The calls of one kind, in order.
  std::vector<SurfaceCall> CallsOf(const std::string& op) const {
    std::vector<SurfaceCall> found;
    for (const auto& call : calls_) {
      if (call.op == op) found.push_back(call);
    }
    return found;
  }

 private:
  void Record(const std::string& op, std::vector<std::int32_t> args, std::string text = {}) {
    calls_.push_back({op, std::move(args), std::move(text), pen_, brush_, font_});
  }

  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  Color pen_ = clBlack;
  Color brush_ = clWhite;
  Color font_ = clBlack;
  std::vector<SurfaceCall> calls_;
};

// The pixel at (x, y) as 0xRRGGBB.
inline Color ColorAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

}  // namespace znt::testing
