#pragma once
// The look of a picture whose file is absent: a filled box with a border and a label, coloured
// by the game's hint when it gave one, else by a colour derived from the name, so different
// pictures stay apart and the same picture always looks the same.

#include <string>

#include "engine/core/geometry.h"

namespace eng::sdl {

struct PlaceholderLook {
  Color3B fill;
  Color3B border;
  Color3B text;
  std::string label;
};

// `label` is what the node asked to show: the picture's own name (or nothing) gives way to the
// hint's label; any other text is shown as it is.
PlaceholderLook placeholderLook(const std::string& image, const std::string& label);

// "ui/head_dragon.png" -> "head_dragon".
std::string shortPictureName(const std::string& image);

}  // namespace eng::sdl
