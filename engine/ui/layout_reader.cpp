/*
 * Turns the JSON text of a layout into a tree of widgets in two passes. A Reader checks the whole
 * document and fills a tree of WidgetSpec, stopping at the first error; a Builder then creates
 * widgets from that tree and relies on those checks. Checked specs go into a cache under their
 * path and text, so a repeated load can skip straight to building. Inner sizes of scroll views are
 * applied last, after the tree is complete. A failure comes back as null plus a message, which is
 * logged, kept per thread and copied to the caller's string if there is one.
 */
#include "engine/ui/layout_reader.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "engine/services/file_utils.h"
#include "engine/services/parse_cache.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_field.h"

namespace eng {

namespace {

// One message per thread, so loads on different threads do not overwrite each other's. lastError()
// hands out a reference to it, so the text changes with the next load on the same thread.
thread_local std::string t_lastError;

// The root has depth 0, so 65 levels pass and the 66th fails. This bounds the recursion of
// Reader::widget() and, since specs come from there, of Builder::build() too.
constexpr int kMaxDepth = 64;

// Fields accepted for all kinds. A new one must be listed here as well as read in
// Reader::common(), or widget() refuses it as unknown.
const std::set<std::string> kCommonFields = {"name",        "kind",         "x",        "y",
                                             "width",       "height",       "anchor",   "visible",
                                             "enabled",     "touchEnabled", "bright",   "focused",
                                             "pressedZoom", "colour",       "opacity",  "scale",
                                             "scaleX",      "scaleY",       "rotation", "tag",
                                             "zOrder",      "children"};

// Extra fields of each kind, under its canonical name. A new kind needs an entry here and a line
// in Builder::make(), which otherwise returns null and build() then dereferences it; its own
// fields also need a branch in both kindFields() methods.
const std::map<std::string, std::set<std::string>> kKindFields = {
    {"Widget", {}},
    {"Panel",
     {"backgroundColour", "backgroundOpacity", "backgroundImage", "backgroundScale9", "clipping"}},
    {"ScrollView",
     {"backgroundColour", "backgroundOpacity", "backgroundImage", "backgroundScale9", "clipping",
      "direction", "innerWidth", "innerHeight"}},
    {"Button",
     {"normal", "pressed", "disabled", "plist", "scale9", "text", "font", "fontSize",
      "textColour"}},
    {"Label", {"text", "font", "fontSize", "hAlign", "vAlign"}},
    {"TextArea", {"text", "font", "fontSize", "hAlign", "vAlign"}},
    {"LabelBMFont", {"fntFile", "text", "fontSize"}},
    {"LabelAtlas", {"text", "charMap", "itemWidth", "itemHeight", "startChar"}},
    {"ImageView", {"picture", "plist", "scale9", "capInsets", "flipX"}},
    {"LoadingBar", {"picture", "plist", "percent", "direction"}},
    {"TextField", {"placeholder", "text", "font", "fontSize", "maxLength", "password"}},
};

// "Layout" is accepted as an alias and folded into "Panel" early, so that the field table and the
// later comparisons of kind know one name.
std::string canonicalKind(const std::string& kind) { return kind == "Layout" ? "Panel" : kind; }

// What one widget of a layout file says, checked and converted: reading a file once and building
// its tree many times (every battle builds the same screen) costs only the building.
// Unset optionals keep the new widget's own value.
struct WidgetSpec {
  std::string name, kind;
  std::vector<WidgetSpec> children;

  // Every kind
  float x = 0, y = 0, width = -1, height = -1;
  // Empty means not given; otherwise exactly two values.
  std::vector<float> anchor;
  std::optional<bool> visible, enabled, touchEnabled, bright, focused, pressedZoom;
  std::optional<Color3B> colour;
  int opacity = 255;
  // -1e9 marks scaleX and scaleY as not given. The Reader accepts only -100 to 100, so a file
  // cannot produce it.
  float scale = 1, scaleX = -1e9f, scaleY = -1e9f, rotation = 0;
  int tag = -1, zOrder = 0;

  // Panel, ScrollView
  std::optional<Color3B> backgroundColour;
  int backgroundOpacity = 255;
  std::string backgroundImage;
  bool backgroundScale9 = false;
  std::optional<bool> clipping;
  int direction = 0;  // ScrollView: 2 unless given; LoadingBar: 0 unless given
  float innerWidth = 0, innerHeight = 0;

  // Pictures and texts
  std::string normal, pressed, disabled;  // Button
  std::string picture;                    // ImageView, LoadingBar
  bool plist = false, scale9 = false, flipX = false;
  // Empty means not given; otherwise exactly four values, in the order the Rect constructor takes
  // them.
  std::vector<float> capInsets;
  std::string text, font;
  std::optional<float> fontSize;
  std::optional<Color3B> textColour;
  // Positions in the option lists of Reader::textStyle(), which the Builder casts to the alignment
  // enums.
  std::optional<int> hAlign, vAlign;
  std::string fntFile;
  std::string charMap, startChar = "0";
  int itemWidth = 1, itemHeight = 1;
  float percent = 0;
  std::string placeholder;
  int maxLength = 0;
  bool password = false;
};

// Checks a document and converts it to specs. The first error stays in error_ and is not reset, so
// use a new Reader for each document.
class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}
  const std::string& error() const { return error_; }

  // The root's spec, or null with error() set.
  std::unique_ptr<WidgetSpec> document(const JsonValue& doc) {
    if (!doc.isObject()) return fail("", "the document must be a JSON object");
    for (auto& k : doc.keys())
      if (k != "version" && k != "root" && !isComment(k))
        return fail("", "unknown field \"" + k + "\" at the top level");
    if (doc.has("version")) {
      JsonValue v = doc["version"];
      // The version may be left out, but if present it must be an integer: the string "1" is
      // refused.
      if (v.type() != JsonValue::Type::Int || v.asInt() != 1)
        return fail("", "\"version\" must be 1");
    }
    if (!doc.has("root")) return fail("", "missing \"root\" widget");
    auto root = std::make_unique<WidgetSpec>();
    if (!widget(doc["root"], "root", 0, *root)) return nullptr;
    return root;
  }

 private:
  // For an empty key, key[0] is the terminating null character, so such a key is no comment and
  // ends up reported as an unknown field.
  static bool isComment(const std::string& key) { return key == "comment" || key[0] == '_'; }

  // Keeps the first message only, so a later, more general failure cannot hide the cause.
  // Returning nullptr lets document() report and leave in one statement.
  std::nullptr_t fail(const std::string& where, const std::string& what) {
    if (error_.empty()) error_ = path_ + ": " + (where.empty() ? "" : where + ": ") + what;
    return nullptr;
  }

  // The same for the methods that return bool.
  bool failB(const std::string& where, const std::string& what) {
    fail(where, what);
    return false;
  }

  // Field readers: false (and the error set) when present with the wrong type or range.
  bool number(const JsonValue& o, const char* key, float& out, const std::string& where,
              float lo = -1e7f, float hi = 1e7f) {
    // A missing key is a success that leaves out untouched. This is how the defaults in WidgetSpec
    // survive, and all the field readers below follow the same rule.
    if (!o.has(key)) return true;
    JsonValue v = o[key];
    double d = v.asDouble();
    // NaN compares false with both bounds and would pass the range test alone, hence isfinite().
    if (!v.isNumber() || !std::isfinite(d) || d < lo || d > hi) {
      fail(where,
           std::string("\"") + key + "\" must be a number from " + fmt(lo) + " to " + fmt(hi));
      return false;
    }
    out = static_cast<float>(d);
    return true;
  }
  bool number(const JsonValue& o, const char* key, std::optional<float>& out,
              const std::string& where, float lo, float hi) {
    // Reads into a local first, so out stays unset unless the key is present and valid.
    if (!o.has(key)) return true;
    float v = 0;
    if (!number(o, key, v, where, lo, hi)) return false;
    out = v;
    return true;
  }
  bool integer(const JsonValue& o, const char* key, int& out, const std::string& where,
               int lo = -1000000000, int hi = 1000000000) {
    if (!o.has(key)) return true;
    JsonValue v = o[key];
    double d = v.asDouble();
    // Comparing with floor() accepts 3.0 and refuses 3.5. The default bounds of a thousand million
    // fit in an int, so the cast below cannot overflow.
    if (!v.isNumber() || !std::isfinite(d) || std::floor(d) != d || d < lo || d > hi) {
      fail(where, std::string("\"") + key + "\" must be a whole number from " + std::to_string(lo) +
                      " to " + std::to_string(hi));
      return false;
    }
    out = static_cast<int>(d);
    return true;
  }
  bool boolean(const JsonValue& o, const char* key, bool& out, const std::string& where) {
    if (!o.has(key)) return true;
    JsonValue v = o[key];
    // Numbers do not stand in for booleans: 0 and 1 are refused.
    if (v.type() != JsonValue::Type::Bool) {
      fail(where, std::string("\"") + key + "\" must be true or false");
      return false;
    }
    out = v.asBool();
    return true;
  }
  bool boolean(const JsonValue& o, const char* key, std::optional<bool>& out,
               const std::string& where) {
    if (!o.has(key)) return true;
    bool b = false;
    if (!boolean(o, key, b, where)) return false;
    out = b;
    return true;
  }
  bool text(const JsonValue& o, const char* key, std::string& out, const std::string& where) {
    if (!o.has(key)) return true;
    JsonValue v = o[key];
    if (!v.isString()) {
      fail(where, std::string("\"") + key + "\" must be a string");
      return false;
    }
    out = v.asString();
    return true;
  }
  // Demands exactly n numbers within the bounds. With n above zero, a vector that is still empty
  // after success tells the caller that the key was absent.
  bool numbers(const JsonValue& o, const char* key, size_t n, std::vector<float>& out,
               const std::string& where, float lo, float hi, bool whole) {
    if (!o.has(key)) return true;
    JsonValue v = o[key];
    bool ok = v.isArray() && v.size() == n;
    out.clear();
    for (size_t i = 0; ok && i < n; ++i) {
      JsonValue e = v[i];
      double d = e.asDouble();
      ok = e.isNumber() && std::isfinite(d) && d >= lo && d <= hi && (!whole || std::floor(d) == d);
      out.push_back(static_cast<float>(d));
    }
    if (!ok) {
      fail(where, std::string("\"") + key + "\" must be an array of " + std::to_string(n) +
                      (whole ? " whole numbers" : " numbers") + " from " + fmt(lo) + " to " +
                      fmt(hi));
      return false;
    }
    return true;
  }
  bool colour(const JsonValue& o, const char* key, std::optional<Color3B>& out,
              const std::string& where) {
    std::vector<float> c;
    // Whole numbers from 0 to 255 are enforced here, so the casts to uint8_t lose nothing. An
    // empty array fails the length check, which leaves an empty c to mean an absent key.
    if (!numbers(o, key, 3, c, where, 0, 255, true)) return false;
    if (!c.empty())
      out = Color3B{static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]),
                    static_cast<uint8_t>(c[2])};
    return true;
  }
  // Stores the position of the matching string, not the string itself. With the options left,
  // center, right, the value "right" gives 2. The order of a list is therefore part of its
  // meaning, because the Builder casts the position to an enum.
  bool choice(const JsonValue& o, const char* key, const std::vector<std::string>& options,
              int& out, const std::string& where) {
    if (!o.has(key)) return true;
    JsonValue v = o[key];
    // A value that is not a string skips the loop and gets the same message as an unknown option.
    for (size_t i = 0; v.isString() && i < options.size(); ++i)
      if (v.asString() == options[i]) {
        out = static_cast<int>(i);
        return true;
      }
    std::string list;
    for (auto& s : options) list += (list.empty() ? "\"" : ", \"") + s + "\"";
    fail(where, std::string("\"") + key + "\" must be one of " + list);
    return false;
  }
  bool choice(const JsonValue& o, const char* key, const std::vector<std::string>& options,
              std::optional<int>& out, const std::string& where) {
    if (!o.has(key)) return true;
    int v = 0;
    if (!choice(o, key, options, v, where)) return false;
    out = v;
    return true;
  }
  // Drops the fraction, which suits the whole-number bounds used in this class: 1e7 prints as
  // 10000000 and not 10000000.000000.
  static std::string fmt(float v) {
    std::string s = std::to_string(static_cast<long long>(v));
    return s;
  }

  // Checks one widget and then its children, depth first. Until the name is known, errors give the
  // position in at, such as menu/children[2]; after that they give the name. On failure w may be
  // partly filled, and document() discards the whole tree.
  bool widget(const JsonValue& o, const std::string& at, int depth, WidgetSpec& w) {
    if (depth > kMaxDepth)
      return failB("widget at " + at, "widgets nest deeper than " + std::to_string(kMaxDepth));
    if (!o.isObject()) return failB("widget at " + at, "a widget must be a JSON object");
    if (!o.has("name") || !o["name"].isString() || o["name"].asString().empty())
      return failB("widget at " + at, "missing \"name\" (a non-empty string)");
    w.name = o["name"].asString();
    std::string where = "widget \"" + w.name + "\"";
    if (!o.has("kind") || !o["kind"].isString()) return failB(where, "missing \"kind\"");
    // Must be set before kindFields(), which chooses its branch by w.kind.
    w.kind = canonicalKind(o["kind"].asString());
    auto fields = kKindFields.find(w.kind);
    if (fields == kKindFields.end())
      return failB(where, "unknown kind \"" + o["kind"].asString() + "\"");
    // Unknown fields are errors, so a misspelt one cannot be silently ignored. A field of another
    // kind counts as unknown too: "flipX" is refused on a Button.
    for (auto& k : o.keys())
      if (!kCommonFields.count(k) && !fields->second.count(k) && !isComment(k))
        return failB(where, "unknown field \"" + k + "\" for a " + w.kind);

    if (!kindFields(o, w, where)) return false;
    if (!common(o, w, where)) return false;

    if (o.has("children")) {
      JsonValue kids = o["children"];
      if (!kids.isArray()) return failB(where, "\"children\" must be an array");
      // Sized before the loop so that each child is filled in place. The recursion resizes only
      // the child's own vector, so the reference passed down stays valid.
      w.children.resize(kids.size());
      for (size_t i = 0; i < kids.size(); ++i) {
        if (!widget(kids[i], w.name + "/children[" + std::to_string(i) + "]", depth + 1,
                    w.children[i]))
          return false;
      }
    }
    return true;
  }

  bool common(const JsonValue& o, WidgetSpec& w, const std::string& where) {
    if (!number(o, "x", w.x, where) || !number(o, "y", w.y, where)) return false;
    // The lower bound of 0 keeps negative sizes out, so a stored -1 can only mean not given.
    if (!number(o, "width", w.width, where, 0) || !number(o, "height", w.height, where, 0))
      return false;
    // A width of 100 without a height compares true with false and fails. The Builder depends on
    // this, as it tests the width alone.
    if ((w.width >= 0) != (w.height >= 0))
      return failB(where, "\"width\" and \"height\" go together");
    if (!numbers(o, "anchor", 2, w.anchor, where, -10, 10, false)) return false;
    if (!boolean(o, "visible", w.visible, where) || !boolean(o, "enabled", w.enabled, where) ||
        !boolean(o, "touchEnabled", w.touchEnabled, where) ||
        !boolean(o, "bright", w.bright, where) || !boolean(o, "focused", w.focused, where) ||
        !boolean(o, "pressedZoom", w.pressedZoom, where))
      return false;
    if (!colour(o, "colour", w.colour, where)) return false;
    if (!integer(o, "opacity", w.opacity, where, 0, 255)) return false;
    if (!number(o, "scale", w.scale, where, -100, 100) ||
        !number(o, "scaleX", w.scaleX, where, -100, 100) ||
        !number(o, "scaleY", w.scaleY, where, -100, 100) ||
        !number(o, "rotation", w.rotation, where, -3600, 3600))
      return false;
    if (!integer(o, "tag", w.tag, where) || !integer(o, "zOrder", w.zOrder, where)) return false;
    return true;
  }

  // Shared by Panel and ScrollView, whose field sets both contain these names.
  bool panel(const JsonValue& o, WidgetSpec& w, const std::string& where) {
    if (!colour(o, "backgroundColour", w.backgroundColour, where)) return false;
    if (!integer(o, "backgroundOpacity", w.backgroundOpacity, where, 0, 255)) return false;
    if (!text(o, "backgroundImage", w.backgroundImage, where) ||
        !boolean(o, "backgroundScale9", w.backgroundScale9, where) ||
        !boolean(o, "clipping", w.clipping, where))
      return false;
    return true;
  }

  // The && chain stops at the first bad field, which is the one reported.
  bool textStyle(const JsonValue& o, WidgetSpec& w, const std::string& where) {
    return text(o, "text", w.text, where) && text(o, "font", w.font, where) &&
           number(o, "fontSize", w.fontSize, where, 1, 500) &&
           choice(o, "hAlign", {"left", "center", "right"}, w.hAlign, where) &&
           choice(o, "vAlign", {"top", "center", "bottom"}, w.vAlign, where);
  }

  bool kindFields(const JsonValue& o, WidgetSpec& w, const std::string& where) {
    const std::string& kind = w.kind;
    if (kind == "Panel") return panel(o, w, where);
    if (kind == "ScrollView") {
      // Set before choice() runs, because that leaves the value alone when the key is missing. The
      // struct's own 0 would mean "none" here.
      w.direction = 2;
      return panel(o, w, where) &&
             choice(o, "direction", {"none", "vertical", "horizontal", "both"}, w.direction,
                    where) &&
             number(o, "innerWidth", w.innerWidth, where, 0) &&
             number(o, "innerHeight", w.innerHeight, where, 0);
    }
    if (kind == "Button") {
      return text(o, "normal", w.normal, where) && text(o, "pressed", w.pressed, where) &&
             text(o, "disabled", w.disabled, where) && boolean(o, "plist", w.plist, where) &&
             boolean(o, "scale9", w.scale9, where) && text(o, "text", w.text, where) &&
             text(o, "font", w.font, where) && number(o, "fontSize", w.fontSize, where, 1, 500) &&
             colour(o, "textColour", w.textColour, where);
    }
    if (kind == "Label" || kind == "TextArea") return textStyle(o, w, where);
    if (kind == "LabelBMFont") {
      return text(o, "fntFile", w.fntFile, where) && text(o, "text", w.text, where) &&
             number(o, "fontSize", w.fontSize, where, 1, 500);
    }
    if (kind == "LabelAtlas") {
      if (!text(o, "text", w.text, where) || !text(o, "charMap", w.charMap, where) ||
          !integer(o, "itemWidth", w.itemWidth, where, 1, 4096) ||
          !integer(o, "itemHeight", w.itemHeight, where, 1, 4096) ||
          !text(o, "startChar", w.startChar, where))
        return false;
      // size() counts bytes, so a character stored in several bytes is refused, as is an empty
      // string.
      if (w.startChar.size() != 1) return failB(where, "\"startChar\" must be one character");
      return true;
    }
    if (kind == "ImageView") {
      return text(o, "picture", w.picture, where) && boolean(o, "plist", w.plist, where) &&
             boolean(o, "scale9", w.scale9, where) && boolean(o, "flipX", w.flipX, where) &&
             numbers(o, "capInsets", 4, w.capInsets, where, 0, 1e5f, false);
    }
    if (kind == "LoadingBar") {
      return text(o, "picture", w.picture, where) && boolean(o, "plist", w.plist, where) &&
             number(o, "percent", w.percent, where, 0, 100) &&
             choice(o, "direction", {"left", "right"}, w.direction, where);
    }
    if (kind == "TextField") {
      return text(o, "placeholder", w.placeholder, where) && text(o, "text", w.text, where) &&
             text(o, "font", w.font, where) && number(o, "fontSize", w.fontSize, where, 1, 500) &&
             integer(o, "maxLength", w.maxLength, where, 0, 100000) &&
             boolean(o, "password", w.password, where);
    }
    return true;  // Widget: common fields only
  }

  std::string path_;
  std::string error_;
};

// Builds the widgets of a spec, kind fields first, then the common ones, then the children.
class Builder {
 public:
  // Returns a finished subtree, except for the inner sizes of its scroll views: call
  // finishScrollViews() afterwards, while the tree is still held.
  RefPtr<Widget> build(const WidgetSpec& s) {
    RefPtr<Widget> w = make(s.kind);
    w->setName(s.name);
    kindFields(s, w.get());
    common(s, w.get());
    auto* scroll = dynamic_cast<ScrollView*>(w.get());
    for (const WidgetSpec& child : s.children) {
      // The child is complete before it is added, because addChild() needs the z-order that
      // common() has set on it.
      RefPtr<Widget> c = build(child);
      // Looks addChild() up on the derived type, which matters if ScrollView hides the Widget
      // method instead of overriding it.
      if (scroll)
        scroll->addChild(c, c->getLocalZOrder());
      else
        w->addChild(c, c->getLocalZOrder());
    }
    return w;
  }

  // Inner sizes of scroll views are applied once the view has its own size.
  void finishScrollViews() {
    // The stored pointers do not own their views, so the tree must still be alive here. Parents
    // come before nested views, as build() handles a widget's own fields before its children.
    for (auto& [sv, size] : pendingInner_) sv->setInnerContainerSize(size);
    pendingInner_.clear();
  }

 private:
  // Has a line for each key of kKindFields, so a kind that passed the Reader does not reach the
  // final null.
  static RefPtr<Widget> make(const std::string& kind) {
    if (kind == "Widget") return Widget::create();
    if (kind == "Panel") return Layout::create();
    if (kind == "ScrollView") return ScrollView::create();
    if (kind == "Button") return Button::create();
    if (kind == "Label") return Label::create();
    if (kind == "TextArea") return TextArea::create();
    if (kind == "LabelBMFont") return LabelBMFont::create();
    if (kind == "LabelAtlas") return LabelAtlas::create();
    if (kind == "ImageView") return ImageView::create();
    if (kind == "LoadingBar") return LoadingBar::create();
    if (kind == "TextField") return TextField::create();
    return nullptr;
  }

  static void common(const WidgetSpec& s, Widget* w) {
    w->setPosition(s.x, s.y);
    // A width of 0 or more means that both sizes were given. Labels take the size as their text
    // area and scroll views through setSize(), so the order of these casts chooses the setter.
    if (s.width >= 0) {
      Size size{s.width, s.height};
      if (auto* label = dynamic_cast<Label*>(w))
        label->setTextAreaSize(size);
      else if (auto* scroll = dynamic_cast<ScrollView*>(w))
        scroll->setSize(size);
      else
        w->setContentSize(size);
    }
    if (!s.anchor.empty())
      w->setAnchorPoint({s.anchor[0], s.anchor[1]});
    else if (s.kind == "Panel" || s.kind == "ScrollView" || s.kind == "Widget")
      w->setAnchorPoint({0, 0});
    // For this and the next five settings, a missing field writes back the widget's current value.
    w->setVisible(s.visible.value_or(w->isVisible()));
    w->setEnabled(s.enabled.value_or(w->isEnabled()));
    w->setTouchEnabled(s.touchEnabled.value_or(w->isTouchEnabled()));
    w->setBright(s.bright.value_or(w->isBright()));
    w->setFocused(s.focused.value_or(w->isFocused()));
    w->setPressedActionEnabled(s.pressedZoom.value_or(w->isPressedActionEnabled()));
    if (s.colour) w->setColor(*s.colour);
    w->setOpacity(static_cast<uint8_t>(s.opacity));
    // The common scale goes first so that one axis can then differ: scale 2 with scaleX 3 gives 3
    // across and 2 up.
    w->setScale(s.scale);
    // The limit lies between the -1e9 marker and the lowest accepted value, -100, so rounding of
    // the float cannot matter.
    if (s.scaleX > -1e8f) w->setScaleX(s.scaleX);
    if (s.scaleY > -1e8f) w->setScaleY(s.scaleY);
    w->setRotation(s.rotation);
    w->setTag(s.tag);
    // build() reads this back when it adds the widget to its parent.
    w->setLocalZOrder(s.zOrder);
  }

  static void panel(const WidgetSpec& s, Layout* p) {
    // Setting a colour also switches the background to Solid. A Panel without one stays at None
    // and draws no colour, whatever its opacity.
    if (s.backgroundColour) p->setBackGroundColor(*s.backgroundColour);
    p->setBackGroundColorOpacity(static_cast<uint8_t>(s.backgroundOpacity));
    // The fallback is read from the object, since this also serves ScrollView and the two kinds
    // need not start with the same setting.
    bool clip = s.clipping.value_or(p->isClippingEnabled());
    if (!s.backgroundImage.empty()) p->setBackGroundImage(s.backgroundImage);
    p->setBackGroundImageScale9Enabled(s.backgroundScale9);
    p->setClippingEnabled(clip);
  }

  static void textStyle(const WidgetSpec& s, Label* l) {
    // The fallbacks are read before the first setter runs, so no setter can influence them. Font
    // and text are not optional: a missing one is passed on as an empty string.
    float size = s.fontSize.value_or(l->getFontSize());
    int h = s.hAlign.value_or(static_cast<int>(l->getTextHorizontalAlignment()));
    int v = s.vAlign.value_or(static_cast<int>(l->getTextVerticalAlignment()));
    l->setFontName(s.font);
    l->setFontSize(size);
    // The cast works only while the enum order matches the option list in Reader::textStyle().
    l->setTextHorizontalAlignment(static_cast<TextHAlignment>(h));
    l->setTextVerticalAlignment(static_cast<TextVAlignment>(v));
    l->setText(s.text);
  }

  // The static casts rely on w coming from make() with this same s.kind.
  void kindFields(const WidgetSpec& s, Widget* w) {
    const std::string& kind = s.kind;
    if (kind == "Panel") {
      panel(s, static_cast<Layout*>(w));
    } else if (kind == "ScrollView") {
      auto* sv = static_cast<ScrollView*>(w);
      panel(s, sv);
      sv->setDirection(static_cast<ScrollDirection>(s.direction));
      // The view's own size comes with the common fields; keep the inner size for after it.
      pendingInner_.emplace_back(sv, Size{s.innerWidth, s.innerHeight});
    } else if (kind == "Button") {
      auto* b = static_cast<Button*>(w);
      // Size and colour are read up front, so the fallbacks are the new button's own values,
      // whatever the calls below change.
      float size = s.fontSize.value_or(b->getTitleFontSize());
      Color3B c = s.textColour.value_or(b->getTitleColor());
      b->setScale9Enabled(s.scale9);
      b->loadTextures(s.normal, s.pressed, s.disabled,
                      s.plist ? TextureResType::Plist : TextureResType::Local);
      b->setTitleText(s.text);
      b->setTitleFontName(s.font);
      b->setTitleFontSize(size);
      b->setTitleColor(c);
    } else if (kind == "Label" || kind == "TextArea") {
      textStyle(s, static_cast<Label*>(w));
    } else if (kind == "LabelBMFont") {
      auto* l = static_cast<LabelBMFont*>(w);
      float size = s.fontSize.value_or(l->getFontSize());
      l->setFntFile(s.fntFile);
      l->setFontSize(size);
      l->setText(s.text);
    } else if (kind == "LabelAtlas") {
      static_cast<LabelAtlas*>(w)->setProperty(s.text, s.charMap, s.itemWidth, s.itemHeight,
                                               s.startChar);
    } else if (kind == "ImageView") {
      auto* v = static_cast<ImageView*>(w);
      v->setScale9Enabled(s.scale9);
      v->loadTexture(s.picture, s.plist ? TextureResType::Plist : TextureResType::Local);
      v->setFlipX(s.flipX);
      const auto& in = s.capInsets;
      // The Reader has ensured that a list that is not empty holds four values.
      if (!in.empty()) v->setCapInsets(Rect(in[0], in[1], in[2], in[3]));
    } else if (kind == "LoadingBar") {
      auto* b = static_cast<LoadingBar*>(w);
      b->loadTexture(s.picture, s.plist ? TextureResType::Plist : TextureResType::Local);
      b->setPercent(s.percent);
      // 0 is "left" and 1 is "right", after the option list in the Reader.
      b->setDirection(static_cast<LoadingBar::Direction>(s.direction));
    } else if (kind == "TextField") {
      auto* f = static_cast<TextField*>(w);
      float size = s.fontSize.value_or(f->getFontSize());
      f->setPlaceHolder(s.placeholder);
      f->setFontName(s.font);
      f->setFontSize(size);
      f->setMaxLength(s.maxLength);
      // A maxLength of 0, also the value when the field is missing, turns the limit off.
      f->setMaxLengthEnabled(s.maxLength > 0);
      f->setPasswordEnabled(s.password);
      // Comes last, so that the text is set with the length limit and password mode already in
      // place.
      f->setText(s.text);
    }
  }

  // Scroll views waiting for their inner size: filled by kindFields(), emptied by
  // finishScrollViews().
  std::vector<std::pair<ScrollView*, Size>> pendingInner_;
};

// A local static is created on first use, so it does not depend on the order in which globals are
// initialised. All threads share this one cache.
ParseCache<WidgetSpec>& parsedLayouts() {
  static ParseCache<WidgetSpec> parsed;
  return parsed;
}

}  // namespace

std::string LayoutReader::pathForScreen(const std::string& screen) {
  return "Export/UI/" + screen + ".ExportJson";
}

const std::string& LayoutReader::lastError() { return t_lastError; }

// Built once from the keys of a std::map, so the names come out sorted, from "Button" on. The
// alias "Layout" is not among them.
const std::vector<std::string>& LayoutReader::kinds() {
  static const std::vector<std::string> k = [] {
    std::vector<std::string> out;
    for (auto& [kind, fields] : kKindFields) out.push_back(kind);
    return out;
  }();
  return k;
}

// The failure exits of both loaders go through here, so that lastError(), the log and the caller's
// string carry the same message.
static RefPtr<Widget> failed(const std::string& e, std::string* error) {
  t_lastError = e;
  logLine(e);
  if (error) *error = e;
  return nullptr;
}

RefPtr<Widget> LayoutReader::widgetFromJsonText(const std::string& text, const std::string& path,
                                                std::string* error) {
  try {
    // The text takes part in the lookup, so that new contents under an old path can be told from
    // the contents already read.
    std::shared_ptr<const WidgetSpec> spec = parsedLayouts().find(path, text);
    if (!spec) {
      JsonValue doc;
      std::string parseError;
      if (!JsonValue::parse(text, doc, parseError)) return failed(path + ": " + parseError, error);
      Reader reader(path);
      std::shared_ptr<const WidgetSpec> root = reader.document(doc);
      if (!root) return failed(reader.error(), error);
      // Only checked specs are kept, so a faulty document is parsed again on the next try. This
      // must come before the move below, which empties root.
      parsedLayouts().keep(path, text, root);
      spec = std::move(root);
    }
    Builder builder;
    RefPtr<Widget> root = builder.build(*spec);
    // Only the root carries the path; missingWidgetError() reads it from there.
    root->setLayoutFile(path);
    // Has to follow build(), when the views have received their own size from common().
    builder.finishScrollViews();
    t_lastError.clear();
    if (error) error->clear();
    return root;
  } catch (const std::exception& e) {
    return failed(path + ": cannot read the layout: " + e.what(), error);
  } catch (...) {
    return failed(path + ": cannot read the layout", error);
  }
}

RefPtr<Widget> LayoutReader::widgetFromJsonFile(const std::string& path, std::string* error) {
  std::optional<std::string> text;
  try {
    // An exception while reading ends up as the same "not found" failure as an empty result.
    text = FileUtils::shared().getStringFromFile(path);
  } catch (...) {
    text.reset();
  }
  if (!text) return failed(path + ": layout file not found", error);
  return widgetFromJsonText(*text, path, error);
}

// Only composes the message; it neither logs it nor changes lastError(). A missing bar could read:
// Export/UI/Battle.ExportJson: missing widget "hp" (LoadingBar).
std::string missingWidgetError(const Widget* root, const std::string& name, const char* kind,
                               bool wrongKind) {
  // A null root and a root with no recorded path both end up as "(no layout)".
  std::string file = root ? root->getLayoutFile() : std::string();
  if (file.empty()) file = "(no layout)";
  if (wrongKind) return file + ": widget \"" + name + "\" is not a " + kind;
  return file + ": missing widget \"" + name + "\" (" + kind + ")";
}

}  // namespace eng
