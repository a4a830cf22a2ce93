#include "engine/backend/sdl/placeholder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/renderer.h"

namespace eng::sdl {

namespace {
Color3B fromHsv(float h, float s, float v) {
  float c = v * s, hp = std::fmod(h / 60.f, 6.f), x = c * (1 - std::fabs(std::fmod(hp, 2.f) - 1));
  float r = 0, g = 0, b = 0;
  if (hp < 1) {
    r = c, g = x;
  } else if (hp < 2) {
    r = x, g = c;
  } else if (hp < 3) {
    g = c, b = x;
  } else if (hp < 4) {
    g = x, b = c;
  } else if (hp < 5) {
    r = x, b = c;
  } else {
    r = c, b = x;
  }
  float m = v - c;
  auto byte = [m](float f) { return static_cast<uint8_t>(std::lround((f + m) * 255)); };
  return {byte(r), byte(g), byte(b)};
}

Color3B scaled(Color3B c, float f) {
  auto ch = [f](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * f, 0.f, 255.f)); };
  return {ch(c.r), ch(c.g), ch(c.b)};
}

bool looksLikeBackground(const std::string& name) {
  return name.find("bg") != std::string::npos || name.find("background") != std::string::npos;
}
}  // namespace

std::string shortPictureName(const std::string& image) {
  std::string s = image;
  if (auto slash = s.find_last_of('/'); slash != std::string::npos) s = s.substr(slash + 1);
  if (auto dot = s.find_last_of('.'); dot != std::string::npos && dot > 0) s.resize(dot);
  return s;
}

PlaceholderLook placeholderLook(const std::string& image, const std::string& label) {
  PlaceholderLook look;
  std::string base = shortPictureName(image);
  const PlaceholderHint* hint = PlaceholderHints::shared().find(image);
  if (hint) {
    look.fill = hint->fill;
  } else {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : base) h = (h ^ c) * 16777619u;
    float value = looksLikeBackground(base) ? 0.32f : 0.62f;
    look.fill = fromHsv(static_cast<float>(h % 360), 0.45f, value);
  }
  // The game's hint names what the picture shows; a node's own label (its widget name) comes
  // next, and the picture's name last.
  bool ownLabel = !label.empty() && label != image;
  if (hint && !hint->label.empty()) {
    // An armature passes the hint's name with its movement below it: keep that.
    look.label = ownLabel && label.rfind(hint->label, 0) == 0 ? label : hint->label;
  } else {
    look.label = ownLabel ? label : base;
  }
  float luma = 0.299f * look.fill.r + 0.587f * look.fill.g + 0.114f * look.fill.b;
  look.border = luma > 110 ? scaled(look.fill, 0.5f) : scaled(look.fill, 1.7f);
  // The label is a watermark: readable, yet quieter than the texts a widget draws over it.
  Color3B ink = luma > 150 ? Color3B{20, 20, 20} : Color3B{255, 255, 255};
  auto mix = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * 2 + b * 3) / 5); };
  look.text = {mix(look.fill.r, ink.r), mix(look.fill.g, ink.g), mix(look.fill.b, ink.b)};
  if (look.border == look.fill) look.border = {200, 200, 200};
  return look;
}

}  // namespace eng::sdl
