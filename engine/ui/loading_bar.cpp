#include "engine/ui/loading_bar.h"

#include <cmath>

#include "engine/core/renderer.h"
#include "engine/ui/image_view.h"

namespace eng {

RefPtr<LoadingBar> LoadingBar::create(const std::string& image, float percent) {
  auto b = make<LoadingBar>();
  b->loadTexture(image);
  b->setPercent(percent);
  return b;
}

void LoadingBar::loadTexture(const std::string& image, TextureResType type) {
  image_ = image;
  resType_ = type;
  if (!scale9_ && !image_.empty()) setContentSize(pictureSize(image_));
}

void LoadingBar::setPercent(float percent) {
  if (std::isnan(percent)) percent = 0;
  // Head panels set their bars on every battle tick: values inside the range skip the calls.
  if (percent > 0 && percent < 100)
    percent_ = percent;
  else
    percent_ = std::fmin(100.0f, std::fmax(0.0f, percent));
}

void LoadingBar::setSize(Size s) {
  if (scale9_) setContentSize(s);
}

void LoadingBar::draw(Renderer& r, const Affine& world, uint8_t opacity) {
  if (image_.empty() || percent_ <= 0) return;
  Size s = getContentSize();
  float w = s.width * percent_ / 100.0f;
  float x = direction_ == Direction::Left ? 0 : s.width - w;
  // The picture keeps its proportions; the filled part is cut out of it.
  r.beginStencil(false);
  r.drawRect(world, Rect(x, 0, w, s.height), {255, 255, 255, 255});
  r.beginClippedContent();
  r.drawImage(world, image_, Rect(0, 0, s.width, s.height), getColor(), opacity, "");
  r.endStencil();
}

}  // namespace eng
