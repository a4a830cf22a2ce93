/*
 * Hands out the shared Director in a fresh state at a given window size, and keeps one
 * process-wide screenshot function, null until set.
 */
#include "engine/backend/headless/headless_host.h"

namespace eng {

namespace {
HeadlessHost::ScreenshotFunction& screenshotSlot() {
  static HeadlessHost::ScreenshotFunction f = nullptr;
  return f;
}
}  // namespace

void HeadlessHost::setScreenshotFunction(ScreenshotFunction f) { screenshotSlot() = f; }
HeadlessHost::ScreenshotFunction HeadlessHost::screenshotFunction() { return screenshotSlot(); }

HeadlessHost::HeadlessHost(Size window) {
  // The reset must precede shared(), or director_ would point at the earlier director.
  Director::resetShared();
  director_ = &Director::shared();
  director_->setWindowSize(window);
}

HeadlessHost::~HeadlessHost() { Director::resetShared(); }

}  // namespace eng
