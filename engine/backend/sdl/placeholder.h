#pragma once
// The look of a picture whose file is absent: a filled box with a border, coloured by the game's
// hint when it gave one, else by a colour derived from the name, so different pictures stay
// apart and the same picture always looks the same. Effects are translucent outlines so they
// never hide what they play over; the base's buildings are silhouettes in their colour. Labels
// are the game's hint texts; asset and widget names only when names are asked for.

#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/renderer.h"

namespace eng::sdl {

struct PlaceholderLook {
  Color3B fill;
  Color3B border;
  Color3B text;
  std::string label;  // empty: nothing written
  PlaceholderShape shape = PlaceholderShape::kBox;
  bool translucent = false;  // an effect: a faint fill inside a clear outline
};

// `label` is what the node asked to show (its widget or armature name, or nothing): a hint's
// label wins; a node's own label and the picture's name are shown only while
// PlaceholderHints::showNames() is on. `animated` marks an armature: without a hint of its own
// it is an effect.
PlaceholderLook placeholderLook(const std::string& image, const std::string& label,
                                bool animated = false);

// "ui/head_dragon.png" -> "head_dragon".
std::string shortPictureName(const std::string& image);

// One piece of a silhouette: a convex quad (a triangle repeats a corner) in the unit square
// (0, 0 bottom left to 1, 1 top right), drawn in the fill colour times `shade`.
struct ShapePart {
  Vec2 corners[4];
  float shade = 1;
};
// The pieces of a building's silhouette, back to front; empty for kBox and kEffect.
const std::vector<ShapePart>& shapeParts(PlaceholderShape shape);

}  // namespace eng::sdl
