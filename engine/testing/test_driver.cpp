#include "engine/testing/test_driver.h"

#include <cmath>
#include <sstream>
#include <typeinfo>

namespace eng {

TestDriver::TestDriver(Size window) {
  Director::resetShared();
  director_ = &Director::shared();
  director_->setWindowSize(window);
}

TestDriver::~TestDriver() { Director::resetShared(); }

void TestDriver::stepFrames(int n) {
  for (int i = 0; i < n; ++i) director_->mainLoop(kFrame);
}

void TestDriver::stepSeconds(double seconds) {
  stepFrames(static_cast<int>(std::lround(seconds / kFrame)));
}

bool TestDriver::stepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    director_->mainLoop(kFrame);
  }
  return done();
}

void TestDriver::press(Vec2 at) {
  director_->queueTouch(TouchDispatcher::Phase::Began, at);
  stepFrames(1);
}

void TestDriver::move(Vec2 to) {
  director_->queueTouch(TouchDispatcher::Phase::Moved, to);
  stepFrames(1);
}

void TestDriver::release(Vec2 at) {
  director_->queueTouch(TouchDispatcher::Phase::Ended, at);
  stepFrames(1);
}

void TestDriver::cancel(Vec2 at) {
  director_->queueTouch(TouchDispatcher::Phase::Cancelled, at);
  stepFrames(1);
}

void TestDriver::tap(Vec2 at) {
  director_->queueTouch(TouchDispatcher::Phase::Began, at);
  director_->queueTouch(TouchDispatcher::Phase::Ended, at);
  stepFrames(1);
}

std::string TestDriver::runningSceneName() const {
  Scene* s = runningScene();
  if (!s) return {};
  if (!s->getName().empty()) return s->getName();
  for (auto& c : s->getChildren())
    if (!c->getName().empty()) return c->getName();
  return {};
}

namespace {
void walkNode(Node* n, int depth, const std::function<void(Node*, int)>& visit) {
  visit(n, depth);
  auto kids = n->getChildren();
  for (auto& c : kids) walkNode(c.get(), depth + 1, visit);
}
}  // namespace

void TestDriver::walk(const std::function<void(Node*, int)>& visit) const {
  if (Scene* s = runningScene()) walkNode(s, 0, visit);
}

std::string TestDriver::dumpTree() const {
  std::ostringstream out;
  walk([&](Node* n, int depth) {
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << n->getName() << " ("
        << typeid(*n).name() << ") tag=" << n->getTag() << (n->isVisible() ? "" : " hidden")
        << "\n";
  });
  return out.str();
}

}  // namespace eng
