#pragma once
// What a back end draws. Nodes describe themselves through these calls while the director
// visits the tree; the headless back end has no renderer at all.

#include <map>
#include <string>
#include <utility>

#include "engine/core/geometry.h"

namespace eng {

struct SpriteFrame;

struct TextStyle {
  std::string font;  // font name as the layout says it; the back end maps it to a real font
  float size = 18;
  Color3B color;
  // Horizontal alignment inside the box: 0 left, 1 centre, 2 right; vertical 0 top, 1 centre, 2
  // bottom.
  int hAlign = 1, vAlign = 1;
};

// How a back end draws a picture that has no file: the game may give pictures a fill colour and
// a label (a creature's family colour and name, a chapter's colour), by exact name or by name
// prefix. The longest matching prefix wins; an exact name beats every prefix.
// What a placeholder draws: a box (pictures, creatures), a translucent outlined box (effects, so
// they never hide what they play over), or the silhouette of one of the base's buildings.
enum class PlaceholderShape {
  kBox,
  kEffect,
  kCastle,
  kFlag,
  kMine,
  kFuse,
  kNest,
  kGate,
  kHall,
  kBird
};

struct PlaceholderHint {
  Color3B fill{96, 96, 110};
  std::string label;  // empty: the label the node passes
  PlaceholderShape shape = PlaceholderShape::kBox;
};

class PlaceholderHints {
 public:
  static PlaceholderHints& shared() {
    static PlaceholderHints hints;
    return hints;
  }
  void set(const std::string& image, PlaceholderHint hint) { exact_[image] = std::move(hint); }
  void setPrefix(const std::string& prefix, PlaceholderHint hint) {
    prefixes_[prefix] = std::move(hint);
  }
  const PlaceholderHint* find(const std::string& image) const {
    if (auto it = exact_.find(image); it != exact_.end()) return &it->second;
    const PlaceholderHint* best = nullptr;
    size_t bestLength = 0;
    for (auto& [prefix, hint] : prefixes_) {
      if (image.compare(0, prefix.size(), prefix) == 0 && (!best || prefix.size() > bestLength)) {
        best = &hint;
        bestLength = prefix.size();
      }
    }
    return best;
  }
  void clear() {
    exact_.clear();
    prefixes_.clear();
  }
  // Asset and widget names are drawn on placeholders only when asked for (a developer's view);
  // otherwise a placeholder shows the game's hint label or nothing.
  bool showNames() const { return showNames_; }
  void setShowNames(bool on) { showNames_ = on; }

 private:
  bool showNames_ = false;
  std::map<std::string, PlaceholderHint> exact_;
  std::map<std::string, PlaceholderHint> prefixes_;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  virtual void beginFrame(Color4B clear) = 0;
  virtual void endFrame() = 0;
  // A filled rectangle in node space.
  virtual void drawRect(const Affine& world, const Rect& rect, Color4B color) = 0;
  // A picture by name (texture file or sprite-frame name) stretched into `rect`; `tint` and
  // `opacity` modulate it. `placeholderLabel` is shown when the picture is missing.
  virtual void drawImage(const Affine& world, const std::string& image, const Rect& rect,
                         Color3B tint, uint8_t opacity, const std::string& placeholderLabel) = 0;
  // An animated picture (an armature's current one): `movement` and `progress` (0..1 through
  // its current pass) let a back end animate the placeholder of a missing picture, so a movement
  // visibly plays for its length. Back ends without animation draw the picture still.
  virtual void drawAnimated(const Affine& world, const std::string& image, const Rect& rect,
                            Color3B tint, uint8_t opacity, const std::string& placeholderLabel,
                            const std::string& movement, float progress) {
    (void)movement;
    (void)progress;
    drawImage(world, image, rect, tint, opacity, placeholderLabel);
  }
  // One particle: its picture, or while that is absent a plain square of the particle's colour.
  virtual void drawParticle(const Affine& world, const std::string& image, const Rect& rect,
                            Color3B tint, uint8_t opacity) {
    drawImage(world, image, rect, tint, opacity, "");
  }
  // Text laid out in `box` (node space).
  virtual void drawText(const Affine& world, const std::string& text, const Rect& box,
                        const TextStyle& style, uint8_t opacity) = 0;
  // Measures a single-line text.
  virtual Size measureText(const std::string& text, const TextStyle& style) = 0;

  // Stencil clipping: draw calls between beginStencil and beginClippedContent define the mask;
  // calls until endStencil are clipped to it (or to its complement when inverted).
  virtual void beginStencil(bool inverted) = 0;
  virtual void beginClippedContent() = 0;
  virtual void endStencil() = 0;
};

}  // namespace eng
