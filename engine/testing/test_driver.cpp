/*
 * Drives a headless game for tests: it feeds in touches and text, advances frames and reads the
 * scene, widgets and settings back. The by-name methods go through findWidget(), which walks the
 * running scene's tree; touchWidget() then turns the widget's centre into queued touches and runs
 * frames so that they take effect. Failed widget calls leave their reason in lastError_, which a
 * later success does not clear, so it is meant to be read right after a failure. An optional test
 * environment is created before the host and outlives it.
 */
#include "engine/testing/test_driver.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <typeinfo>

#include "engine/services/http_client.h"
#include "engine/services/log.h"
#include "engine/services/settings_store.h"
#include "engine/ui/ui.h"

namespace eng {

void TestDriver::setScreenshotFunction(ScreenshotFunction f) {
  HeadlessHost::setScreenshotFunction(f);
}

bool TestDriver::screenshot(const std::string& path) {
  ScreenshotFunction g_screenshot = HeadlessHost::screenshotFunction();
  if (!g_screenshot) {
    log("screenshot \"%s\": no renderer back end is installed", path.c_str());
    return false;
  }
  return g_screenshot(*director_, path);
}

// This form leaves env_ empty, so env() and http() throw std::logic_error on such a driver.
TestDriver::TestDriver(Size window) : host_(std::make_unique<HeadlessHost>(window)) {
  director_ = &host_->director();
}

TestDriver::TestDriver(Options options) {
  // The environment and its fake transport are in place before the host is created. Without
  // ownEnvironment, the environment and http options are ignored.
  if (options.ownEnvironment) {
    env_ = std::make_unique<TestEnvironment>(std::move(options.environment));
    if (options.http) env_->installFakeHttp(std::move(options.http));
  }
  host_ = std::make_unique<HeadlessHost>(options.window);
  director_ = &host_->director();
}

// The director goes first: its scenes may still hold the store or HTTP callbacks; env_ is
// removed after it.
TestDriver::~TestDriver() { host_.reset(); }

TestEnvironment& TestDriver::env() const {
  if (!env_) throw std::logic_error("TestDriver: made without an environment");
  return *env_;
}

void TestDriver::stepFrames(int n) { host_->stepFrames(n); }

void TestDriver::stepSeconds(double seconds) {
  // Rounded rather than cut off, because the division can land just below a whole number and would
  // lose a frame. At 1/60 s a frame, 0.5 s gives 30.
  stepFrames(static_cast<int>(std::lround(seconds / kFrame)));
}

// The condition is checked before each frame and once more after the last, so a condition met by
// the final frame still counts. If it holds at the start, no frame runs.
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

// Both phases are queued before a single frame, so the touch begins and ends within it; press()
// followed by release() takes two frames.
void TestDriver::tap(Vec2 at) {
  director_->queueTouch(TouchDispatcher::Phase::Began, at);
  director_->queueTouch(TouchDispatcher::Phase::Ended, at);
  stepFrames(1);
}

std::string TestDriver::storeString(const std::string& key) const {
  return SettingsStore::shared().getString(key);
}
int TestDriver::storeInt(const std::string& key) const {
  return SettingsStore::shared().getInt(key);
}
bool TestDriver::storeBool(const std::string& key) const {
  return SettingsStore::shared().getBool(key);
}
double TestDriver::storeDouble(const std::string& key) const {
  return SettingsStore::shared().getDouble(key);
}
bool TestDriver::storeHas(const std::string& key) const { return SettingsStore::shared().has(key); }

// The setters flush at once and return the flush's result, so the value is on its way to the file,
// not just in memory, when a test goes on.
bool TestDriver::setStoreString(const std::string& key, const std::string& value) {
  SettingsStore::shared().setString(key, value);
  return SettingsStore::shared().flush();
}
bool TestDriver::setStoreInt(const std::string& key, int value) {
  SettingsStore::shared().setInt(key, value);
  return SettingsStore::shared().flush();
}
bool TestDriver::setStoreBool(const std::string& key, bool value) {
  SettingsStore::shared().setBool(key, value);
  return SettingsStore::shared().flush();
}
bool TestDriver::setStoreDouble(const std::string& key, double value) {
  SettingsStore::shared().setDouble(key, value);
  return SettingsStore::shared().flush();
}

// The fake transport is installed on first use, and later calls return the one already there.
FakeHttpTransport& TestDriver::http() {
  TestEnvironment& e = env();
  if (FakeHttpTransport* fake = e.fakeHttp()) return *fake;
  return e.installFakeHttp();
}

int TestDriver::stepHttpAnswers() {
  HttpClient& client = HttpClient::shared();
  client.waitIdle();
  // Idle: every request sent has finished, and the frame hands over exactly those answers
  // (any its callbacks send are for a later frame).
  const int ready = client.pending();
  stepFrames(1);
  return ready;
}

std::string TestDriver::runningSceneName() const {
  Scene* s = runningScene();
  if (!s) return {};
  if (!s->getName().empty()) return s->getName();
  // An unnamed scene goes by its first named direct child; deeper nodes are not searched. The
  // result is empty when there is no scene or no such name.
  for (auto& c : s->getChildren())
    if (!c->getName().empty()) return c->getName();
  return {};
}

namespace {
void walkNode(Node* n, int depth, const std::function<void(Node*, int)>& visit) {
  visit(n, depth);
  // A copy of the list, so a visit that adds or removes children does not upset this loop. Parents
  // are visited before their children.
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
    // Two spaces of indent per level. The type is the node's dynamic type, spelled the way the
    // compiler's type information spells it.
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << n->getName() << " ("
        << typeid(*n).name() << ") tag=" << n->getTag() << (n->isVisible() ? "" : " hidden")
        << "\n";
  });
  return out.str();
}

// Widgets

namespace {
std::vector<std::string> splitPath(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t slash = path.find('/', start);
    // Empty segments are dropped, so "a//b/" gives "a" and "b", and an empty path gives no parts.
    std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

// The last segment names the widget; the earlier ones name ancestors, in order, not
// necessarily direct parents.
bool matchesPath(Widget* w, const std::vector<std::string>& parts) {
  if (parts.empty() || w->getName() != parts.back()) return false;
  // want counts the ancestor names still to be found, nearest first. For "shop/menu/ok" it starts
  // at 2; climbing past an unrelated row leaves it alone, "menu" brings it to 1 and "shop" to 0,
  // which is a match.
  size_t want = parts.size() - 1;
  for (Node* n = w->getParent(); n && want > 0; n = n->getParent())
    if (n->getName() == parts[want - 1]) --want;
  return want == 0;
}
}  // namespace

// Several widgets may share a name. The last match in walk order that is enabled along with its
// ancestors wins; if none is, the last match of any kind is returned, so callers can still inspect
// a disabled widget.
Widget* TestDriver::findWidget(const std::string& name) const {
  auto parts = splitPath(name);
  Widget* last = nullptr;
  Widget* lastEnabled = nullptr;
  walk([&](Node* n, int) {
    auto* w = dynamic_cast<Widget*>(n);
    if (!w || !matchesPath(w, parts)) return;
    last = w;
    if (w->isEnabledInTree()) lastEnabled = w;
  });
  Widget* found = lastEnabled ? lastEnabled : last;
  if (!found) lastError_ = "no widget \"" + name + "\" in the running scene";
  return found;
}

namespace {
std::string widgetLabel(const Node* n) {
  if (!n) return "nothing";
  std::string name = n->getName().empty() ? "an unnamed " + std::string(typeid(*n).name())
                                          : "\"" + n->getName() + "\"";
  return name;
}
}  // namespace

std::string TestDriver::whyNotTouchable(Widget* w) const {
  // The climb starts at the widget itself, so the nearest disabled widget is the one named. An
  // empty result means that none of these flags stands in the way; what lies over the widget is
  // not examined here.
  for (const Node* n = w; n; n = n->getParent())
    if (auto* ww = dynamic_cast<const Widget*>(n); ww && !ww->isEnabled())
      return n == w ? "it is disabled" : "it is inside disabled " + widgetLabel(n);
  if (!w->isTouchEnabled()) return "it is not touch enabled";
  if (dynamic_cast<Button*>(w) && !w->isBright()) return "it is greyed (not bright)";
  return {};
}

// phase is 0 for a tap, 1 for a press, 2 for a move and 3 for a release. Taps and presses are
// checked to reach the widget; moves and releases just go to its centre, whichever widget holds
// the touch.
bool TestDriver::touchWidget(const std::string& name, int phase) {
  Widget* w = findWidget(name);
  if (!w) return false;
  Vec2 at = w->getWorldCenter();
  if (phase == 0 || phase == 1) {
    // A touch that would not reach the widget fails, naming what took it, instead of
    // pressing whatever lies beneath.
    if (std::string why = whyNotTouchable(w); !why.empty()) {
      lastError_ = "widget \"" + name + "\" would not get the touch: " + why;
      return false;
    }
    // The frames below run game code that may remove the widget from the tree; this reference
    // keeps w valid for the comparison and for the final release.
    RefPtr<Widget> keep(w);
    director_->queueTouch(TouchDispatcher::Phase::Began, at);
    stepFrames(1);
    Widget* got = nullptr;
    // After the frame, the UI layers are asked which widget they are tracking. Comparing that with
    // w shows whether the press arrived or something else took it.
    walk([&](Node* n, int) {
      if (auto* layer = dynamic_cast<UILayer*>(n); layer && layer->touchedWidget())
        got = layer->touchedWidget();
    });
    if (got != w) {
      std::string taker;
      if (got) {
        taker = "widget " + widgetLabel(got) + " takes it";
      } else if (const Node* owner = director_->getTouchDispatcher().firstClaimant()) {
        // owner is first compared with the nodes in the running scene and is asked for its name
        // only if found there, so a pointer to a node outside the tree is never followed.
        bool live = false;
        walk([&](Node* n, int) { live = live || n == owner; });
        taker = live ? "a touch handler of " + widgetLabel(owner) + " takes it"
                     : "a touch handler takes it";
      } else {
        taker = "nothing takes it";
      }
      // The misdirected press is cancelled rather than released, so it neither stays down nor ends
      // as a tap on whatever took it.
      director_->queueTouch(TouchDispatcher::Phase::Cancelled, at);
      stepFrames(1);
      char point[48];
      std::snprintf(point, sizeof point, "(%.0f, %.0f)", at.x, at.y);
      lastError_ =
          "widget \"" + name + "\" would not get the touch at its centre " + point + ": " + taker;
      return false;
    }
    // A tap lifts where the widget is now: a popup still scaling in has moved its buttons
    // since the press.
    if (phase == 0) release(w->getWorldCenter());
    return true;
  }
  if (phase == 2)
    move(at);
  else
    release(at);
  return true;
}

bool TestDriver::tapWidget(const std::string& name) { return touchWidget(name, 0); }
bool TestDriver::pressWidget(const std::string& name) { return touchWidget(name, 1); }
bool TestDriver::moveToWidget(const std::string& name) { return touchWidget(name, 2); }
bool TestDriver::releaseOnWidget(const std::string& name) { return touchWidget(name, 3); }

void TestDriver::drag(Vec2 from, Vec2 to, int steps) {
  press(from);
  // At least one move is made, and the last one lands exactly on the target since f is then 1.
  // From (0, 0) to (100, 0) in 4 steps, the moves go to x = 25, 50, 75 and 100. With the press and
  // the release this takes steps + 2 frames.
  if (steps < 1) steps = 1;
  for (int i = 1; i <= steps; ++i) {
    float f = static_cast<float>(i) / static_cast<float>(steps);
    move(from + (to - from) * f);
  }
  release(to);
}

bool TestDriver::typeInto(const std::string& name, const std::string& text) {
  Widget* w = findWidget(name);
  auto* field = dynamic_cast<TextField*>(w);
  if (!field) {
    if (w) lastError_ = "widget \"" + name + "\" is not a text field";
    return false;
  }
  RefPtr<TextField> keep(field);
  // The field must have input focus before text goes in. The tap's result is not used: the check
  // after it decides, and its message replaces the tap's.
  if (!field->isAttachedWithIME()) tapWidget(name);
  if (!field->isAttachedWithIME()) {
    lastError_ = "text field \"" + name + "\" does not take input";
    return false;
  }
  field->insertText(text);
  stepFrames(1);
  return true;
}

std::string TestDriver::widgetText(const std::string& name) const {
  // A missing widget makes each cast below null, so the call falls through to an empty string and
  // keeps the error set by findWidget(). An existing widget with empty text returns the same
  // value, so callers that care must look it up first.
  Widget* w = findWidget(name);
  if (auto* l = dynamic_cast<Label*>(w)) return l->getStringValue();
  if (auto* l = dynamic_cast<LabelBMFont*>(w)) return l->getStringValue();
  if (auto* l = dynamic_cast<LabelAtlas*>(w)) return l->getStringValue();
  if (auto* f = dynamic_cast<TextField*>(w)) return f->getStringValue();
  if (auto* b = dynamic_cast<Button*>(w)) return b->getTitleText();
  if (w) lastError_ = "widget \"" + name + "\" has no text";
  return {};
}

// These queries return false for a missing widget as well. This one takes the ancestors into
// account, while widgetVisible() and widgetEnabled() report the widget's own flag.
bool TestDriver::widgetShown(const std::string& name) const {
  Widget* w = findWidget(name);
  return w && w->isShownInTree();
}
bool TestDriver::widgetVisible(const std::string& name) const {
  Widget* w = findWidget(name);
  return w && w->isVisible();
}
bool TestDriver::widgetEnabled(const std::string& name) const {
  Widget* w = findWidget(name);
  return w && w->isEnabled();
}
bool TestDriver::widgetTouchEnabled(const std::string& name) const {
  Widget* w = findWidget(name);
  return w && w->isTouchEnabled();
}
bool TestDriver::widgetBright(const std::string& name) const {
  Widget* w = findWidget(name);
  return w && w->isBright();
}
bool TestDriver::widgetFocused(const std::string& name) const {
  Widget* w = findWidget(name);
  return w && w->isFocused();
}

// -1 means a missing widget or one without a percent, with the reason in lastError_. A scroll view
// reports its vertical position if its direction is Vertical and the horizontal one for any other
// direction.
float TestDriver::widgetPercent(const std::string& name) const {
  Widget* w = findWidget(name);
  if (auto* bar = dynamic_cast<LoadingBar*>(w)) return bar->getPercent();
  if (auto* sv = dynamic_cast<ScrollView*>(w))
    return sv->getDirection() == ScrollDirection::Vertical ? sv->getScrolledPercentVertical()
                                                           : sv->getScrolledPercentHorizontal();
  if (w) lastError_ = "widget \"" + name + "\" has no percent";
  return -1;
}

}  // namespace eng
