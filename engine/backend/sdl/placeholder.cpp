#include "engine/backend/sdl/placeholder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/renderer.h"

namespace eng::sdl {

namespace {
// Takes h in degrees from 0, s and v in 0..1. Hue picks one of six sectors; c is the strongest
// channel, x the one rising or falling, and m lifts all three to the wanted brightness. For (120,
// 0.45, 0.62), c is 0.279, x is 0 and m is 0.341, which gives {87, 158, 87}.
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

// Factors above 1 brighten, and the clamp stops a channel from wrapping: 158 x 1.7 is 268.6 and
// becomes 255.
Color3B scaled(Color3B c, float f) {
  auto ch = [f](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * f, 0.f, 255.f)); };
  return {ch(c.r), ch(c.g), ch(c.b)};
}

// Both searches are needed, since "background" does not contain "bg".
bool looksLikeBackground(const std::string& name) {
  return name.find("bg") != std::string::npos || name.find("background") != std::string::npos;
}
}  // namespace

// The folder goes first, so a dot in a folder name cannot cut the result. "ui/castle_1.png" gives
// "castle_1", while ".png" stays whole because its dot is at position 0.
std::string shortPictureName(const std::string& image) {
  std::string s = image;
  if (auto slash = s.find_last_of('/'); slash != std::string::npos) s = s.substr(slash + 1);
  if (auto dot = s.find_last_of('.'); dot != std::string::npos && dot > 0) s.resize(dot);
  return s;
}

PlaceholderLook placeholderLook(const std::string& image, const std::string& label, bool animated) {
  PlaceholderLook look;
  std::string base = shortPictureName(image);
  const PlaceholderHints& hints = PlaceholderHints::shared();
  // Hints are looked up by the full image name, not the short one.
  const PlaceholderHint* hint = hints.find(image);
  if (hint) {
    look.fill = hint->fill;
    look.shape = hint->shape;
  } else {
    uint32_t h = 2166136261u;  // FNV-1a
    // Hashing the short name gives pictures of the same name in different folders, or with
    // different extensions, the same hue.
    for (unsigned char c : base) h = (h ^ c) * 16777619u;
    // Backgrounds are darker, so that things placed over them stand out.
    float value = looksLikeBackground(base) ? 0.32f : 0.62f;
    look.fill = fromHsv(static_cast<float>(h % 360), 0.45f, value);
    look.shape = animated ? PlaceholderShape::kEffect : PlaceholderShape::kBox;
  }
  look.translucent = look.shape == PlaceholderShape::kEffect;
  // The game's hint names what the picture shows; a node's own label (its widget name) and the
  // picture's name are a developer's view, shown only when names are asked for.
  bool ownLabel = !label.empty() && label != image;
  if (hint && !hint->label.empty()) {
    // An armature passes the hint's name with its movement below it: keep that.
    look.label = ownLabel && label.rfind(hint->label, 0) == 0 ? label : hint->label;
  } else if (hints.showNames()) {
    look.label = ownLabel ? label : base;
  }
  // Perceived brightness on a 0..255 scale decides whether the border is darkened or lightened.
  // The fill {87, 158, 87} has about 129, so its border is halved to {43, 79, 43}.
  float luma = 0.299f * look.fill.r + 0.587f * look.fill.g + 0.114f * look.fill.b;
  look.border = luma > 110 ? scaled(look.fill, 0.5f) : scaled(look.fill, 1.7f);
  if (look.translucent) look.border = scaled(look.fill, 1.6f);
  // The label is a watermark: readable, yet quieter than the texts a widget draws over it.
  Color3B ink = luma > 150 ? Color3B{20, 20, 20} : Color3B{255, 255, 255};
  // Two parts fill to three parts ink. With white ink, the fill {87, 158, 87} gives the text {187,
  // 216, 187}.
  auto mix = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * 2 + b * 3) / 5); };
  look.text = {mix(look.fill.r, ink.r), mix(look.fill.g, ink.g), mix(look.fill.b, ink.b)};
  // Silhouettes have parts in several shades, so a tint mixed from the fill alone could vanish on
  // some of them; white is used instead.
  if (look.shape != PlaceholderShape::kBox && !look.translucent) look.text = {255, 255, 255};
  // Scaling cannot change a black fill, nor brighten a white effect, so grey keeps the border
  // visible there.
  if (look.border == look.fill) look.border = {200, 200, 200};
  return look;
}

namespace {
// These helpers list corners in the same direction round the outline, starting at the bottom.
ShapePart rect(float x0, float y0, float x1, float y1, float shade) {
  return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, shade};
}
ShapePart quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float shade) { return {{a, b, c, d}, shade}; }
// Repeats the last corner so that a triangle fits the four-point part.
ShapePart triangle(Vec2 a, Vec2 b, Vec2 c, float shade) { return {{a, b, c, c}, shade}; }
// rx and ry are half extents: centre 0.14 with radius 0.06 spans 0.08 to 0.20.
ShapePart diamond(float cx, float cy, float rx, float ry, float shade) {
  return {{{cx, cy - ry}, {cx + rx, cy}, {cx, cy + ry}, {cx - rx, cy}}, shade};
}

// Parts overlap and are listed from back to front: the wall covers the inner edges of the towers,
// and the gate comes after the wall it sits in. Keep that order when adding parts, here and in the
// other shapes.
std::vector<ShapePart> castle() {
  return {
      rect(0.06f, 0, 0.28f, 0.70f, 0.85f),  // towers
      rect(0.72f, 0, 0.94f, 0.70f, 0.85f),
      triangle({0.02f, 0.70f}, {0.32f, 0.70f}, {0.17f, 0.92f}, 0.55f),
      triangle({0.68f, 0.70f}, {0.98f, 0.70f}, {0.83f, 0.92f}, 0.55f),
      rect(0.20f, 0, 0.80f, 0.48f, 1.0f),  // wall and battlements
      rect(0.26f, 0.48f, 0.33f, 0.55f, 1.0f),
      rect(0.67f, 0.48f, 0.74f, 0.55f, 1.0f),
      rect(0.38f, 0.40f, 0.62f, 0.78f, 1.15f),  // keep
      triangle({0.34f, 0.78f}, {0.66f, 0.78f}, {0.50f, 1.0f}, 0.55f),
      rect(0.43f, 0, 0.57f, 0.24f, 0.3f),       // gate
      rect(0.13f, 0.50f, 0.21f, 0.58f, 0.35f),  // windows
      rect(0.79f, 0.50f, 0.87f, 0.58f, 0.35f),
  };
}

std::vector<ShapePart> flag() {
  return {
      rect(0.28f, 0, 0.72f, 0.07f, 0.55f),                                         // plinth
      rect(0.45f, 0.07f, 0.51f, 1.0f, 0.45f),                                      // pole
      quad({0.51f, 0.52f}, {0.96f, 0.60f}, {0.96f, 0.90f}, {0.51f, 0.97f}, 1.0f),  // banner
      diamond(0.73f, 0.75f, 0.09f, 0.10f, 1.6f),                                   // emblem
  };
}

// The entrance, 0.36 to 0.64 wide, lies inside the frame at 0.30 to 0.70 and so follows it in the
// list; the ore is given the highest shade.
std::vector<ShapePart> mine() {
  return {
      quad({0, 0}, {1, 0}, {0.80f, 0.62f}, {0.20f, 0.62f}, 0.8f),  // mound
      quad({0.28f, 0.62f}, {0.72f, 0.62f}, {0.60f, 0.80f}, {0.40f, 0.80f}, 0.7f),
      rect(0.30f, 0, 0.70f, 0.46f, 0.5f),         // timber frame
      rect(0.36f, 0, 0.64f, 0.40f, 0.15f),        // the dark entrance
      diamond(0.14f, 0.14f, 0.06f, 0.06f, 1.7f),  // ore
      diamond(0.84f, 0.20f, 0.07f, 0.07f, 1.7f),
      diamond(0.75f, 0.45f, 0.05f, 0.05f, 1.7f),
  };
}

std::vector<ShapePart> fuse() {
  return {
      rect(0.08f, 0, 0.92f, 0.12f, 0.55f),  // steps
      rect(0.18f, 0.12f, 0.82f, 0.24f, 0.7f),
      rect(0.22f, 0.24f, 0.32f, 0.76f, 0.9f),  // pillars and lintel
      rect(0.68f, 0.24f, 0.78f, 0.76f, 0.9f),
      rect(0.14f, 0.76f, 0.86f, 0.88f, 0.7f),
      diamond(0.50f, 0.50f, 0.17f, 0.22f, 1.4f),  // the fusing orb
      diamond(0.50f, 0.50f, 0.08f, 0.11f, 1.9f),
  };
}

// Eggs come before the bowl, whose rim at 0.40 then overlaps their lower ends at about 0.30 to
// 0.34.
std::vector<ShapePart> nest() {
  return {
      diamond(0.32f, 0.50f, 0.12f, 0.20f, 1.7f),  // eggs
      diamond(0.50f, 0.56f, 0.13f, 0.22f, 1.8f),
      diamond(0.68f, 0.50f, 0.12f, 0.20f, 1.7f),
      quad({0.20f, 0.04f}, {0.80f, 0.04f}, {0.97f, 0.40f}, {0.03f, 0.40f}, 0.75f),  // bowl
      quad({0.10f, 0.30f}, {0.55f, 0.12f}, {0.58f, 0.17f}, {0.13f, 0.35f}, 0.5f),   // twigs
      quad({0.45f, 0.14f}, {0.90f, 0.30f}, {0.87f, 0.35f}, {0.42f, 0.19f}, 0.5f),
  };
}

// The arch spans both towers, and the dark opening fills the gap from 0.25 to 0.75 up to its
// underside at 0.70.
std::vector<ShapePart> gate() {
  return {
      rect(0.05f, 0, 0.25f, 0.85f, 0.8f),  // towers either side
      rect(0.75f, 0, 0.95f, 0.85f, 0.8f),
      rect(0.05f, 0.70f, 0.95f, 0.92f, 1.0f),  // arch
      rect(0.25f, 0, 0.75f, 0.70f, 0.25f),     // the way through
      triangle({0.40f, 0.92f}, {0.60f, 0.92f}, {0.50f, 1.0f}, 1.3f),
  };
}

std::vector<ShapePart> hall() {
  return {
      rect(0.05f, 0, 0.95f, 0.10f, 0.6f),      // base
      rect(0.14f, 0.10f, 0.24f, 0.66f, 1.0f),  // columns
      rect(0.34f, 0.10f, 0.44f, 0.66f, 1.0f),
      rect(0.56f, 0.10f, 0.66f, 0.66f, 1.0f),
      rect(0.76f, 0.10f, 0.86f, 0.66f, 1.0f),
      rect(0.08f, 0.66f, 0.92f, 0.74f, 0.8f),
      triangle({0.05f, 0.74f}, {0.95f, 0.74f}, {0.50f, 1.0f}, 0.65f),  // pediment
  };
}

// Two wings share the edge at x = 0.50 from 0.40 to 0.55, so they meet without a gap.
std::vector<ShapePart> bird() {
  return {
      quad({0.05f, 0.75f}, {0.50f, 0.40f}, {0.50f, 0.55f}, {0.10f, 0.85f}, 1.0f),
      quad({0.50f, 0.40f}, {0.95f, 0.75f}, {0.90f, 0.85f}, {0.50f, 0.55f}, 1.0f),
  };
}
}  // namespace

const std::vector<ShapePart>& shapeParts(PlaceholderShape shape) {
  static const std::vector<ShapePart> kNone;
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // returned reference.
  static const std::vector<ShapePart> kCastle = castle(), kFlag = flag(), kMine = mine(),
                                      kFuse = fuse(), kNest = nest(), kGate = gate(),
                                      kHall = hall(), kBird = bird();
  switch (shape) {
    case PlaceholderShape::kCastle:
      return kCastle;
    case PlaceholderShape::kFlag:
      return kFlag;
    case PlaceholderShape::kMine:
      return kMine;
    case PlaceholderShape::kFuse:
      return kFuse;
    case PlaceholderShape::kNest:
      return kNest;
    case PlaceholderShape::kGate:
      return kGate;
    case PlaceholderShape::kHall:
      return kHall;
    case PlaceholderShape::kBird:
      return kBird;
    // These two have no silhouette and get the empty list. Naming them instead of using a default
    // lets compiler switch warnings point out a newly added shape.
    case PlaceholderShape::kBox:
    case PlaceholderShape::kEffect:
      break;
  }
  return kNone;
}

}  // namespace eng::sdl
