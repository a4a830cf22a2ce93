#include "engine/ui/layout_reader.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "engine/services/file_utils.h"
#include "engine/ui/button.h"
#include "engine/ui/image_view.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/loading_bar.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/text_field.h"

namespace eng {

namespace {

thread_local std::string t_lastError;

constexpr int kMaxDepth = 64;

const std::set<std::string> kCommonFields = {"name",        "kind",         "x",        "y",
                                             "width",       "height",       "anchor",   "visible",
                                             "enabled",     "touchEnabled", "bright",   "focused",
                                             "pressedZoom", "colour",       "opacity",  "scale",
                                             "scaleX",      "scaleY",       "rotation", "tag",
                                             "zOrder",      "children"};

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

std::string canonicalKind(const std::string& kind) { return kind == "Layout" ? "Panel" : kind; }

class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}
  const std::string& error() const { return error_; }

  RefPtr<Widget> document(const JsonValue& doc) {
    if (!doc.isObject()) return fail("", "the document must be a JSON object");
    for (auto& k : doc.keys())
      if (k != "version" && k != "root" && !isComment(k))
        return fail("", "unknown field \"" + k + "\" at the top level");
    if (doc.has("version")) {
      JsonValue v = doc["version"];
      if (v.type() != JsonValue::Type::Int || v.asInt() != 1)
        return fail("", "\"version\" must be 1");
    }
    if (!doc.has("root")) return fail("", "missing \"root\" widget");
    RefPtr<Widget> root = widget(doc["root"], "root", 0);
    if (root) root->setLayoutFile(path_);
    return root;
  }

 private:
  static bool isComment(const std::string& key) { return key == "comment" || key[0] == '_'; }

  std::nullptr_t fail(const std::string& where, const std::string& what) {
    if (error_.empty()) error_ = path_ + ": " + (where.empty() ? "" : where + ": ") + what;
    return nullptr;
  }

  bool failB(const std::string& where, const std::string& what) {
    fail(where, what);
    return false;
  }

  // Field readers: false (and the error set) when present with the wrong type or range.
  bool number(const JsonValue& o, const char* key, float& out, const std::string& where,
              float lo = -1e7f, float hi = 1e7f) {
    if (!o.has(key)) return true;
    JsonValue v = o[key];
    double d = v.asDouble();
    if (!v.isNumber() || !std::isfinite(d) || d < lo || d > hi) {
      fail(where,
           std::string("\"") + key + "\" must be a number from " + fmt(lo) + " to " + fmt(hi));
      return false;
    }
    out = static_cast<float>(d);
    return true;
  }
  bool integer(const JsonValue& o, const char* key, int& out, const std::string& where,
               int lo = -1000000000, int hi = 1000000000) {
    if (!o.has(key)) return true;
    JsonValue v = o[key];
    double d = v.asDouble();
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
    if (v.type() != JsonValue::Type::Bool) {
      fail(where, std::string("\"") + key + "\" must be true or false");
      return false;
    }
    out = v.asBool();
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
  bool colour(const JsonValue& o, const char* key, Color3B& out, bool& given,
              const std::string& where) {
    std::vector<float> c;
    if (!numbers(o, key, 3, c, where, 0, 255, true)) return false;
    given = !c.empty();
    if (given)
      out = {static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2])};
    return true;
  }
  bool choice(const JsonValue& o, const char* key, const std::vector<std::string>& options,
              int& out, const std::string& where) {
    if (!o.has(key)) return true;
    JsonValue v = o[key];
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
  static std::string fmt(float v) {
    std::string s = std::to_string(static_cast<long long>(v));
    return s;
  }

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

  RefPtr<Widget> widget(const JsonValue& o, const std::string& at, int depth) {
    if (depth > kMaxDepth)
      return fail("widget at " + at, "widgets nest deeper than " + std::to_string(kMaxDepth));
    if (!o.isObject()) return fail("widget at " + at, "a widget must be a JSON object");
    std::string name;
    if (!o.has("name") || !o["name"].isString() || o["name"].asString().empty())
      return fail("widget at " + at, "missing \"name\" (a non-empty string)");
    name = o["name"].asString();
    std::string where = "widget \"" + name + "\"";
    if (!o.has("kind") || !o["kind"].isString()) return fail(where, "missing \"kind\"");
    std::string kind = canonicalKind(o["kind"].asString());
    auto fields = kKindFields.find(kind);
    if (fields == kKindFields.end())
      return fail(where, "unknown kind \"" + o["kind"].asString() + "\"");
    for (auto& k : o.keys())
      if (!kCommonFields.count(k) && !fields->second.count(k) && !isComment(k))
        return fail(where, "unknown field \"" + k + "\" for a " + kind);

    RefPtr<Widget> w = make(kind);
    w->setName(name);
    if (!kindFields(kind, o, w.get(), where)) return nullptr;
    if (!common(o, w.get(), kind, where)) return nullptr;

    if (o.has("children")) {
      JsonValue kids = o["children"];
      if (!kids.isArray()) return fail(where, "\"children\" must be an array");
      auto* scroll = dynamic_cast<ScrollView*>(w.get());
      for (size_t i = 0; i < kids.size(); ++i) {
        RefPtr<Widget> c =
            widget(kids[i], name + "/children[" + std::to_string(i) + "]", depth + 1);
        if (!c) return nullptr;
        if (scroll)
          scroll->addChild(c, c->getLocalZOrder());
        else
          w->addChild(c, c->getLocalZOrder());
      }
    }
    return w;
  }

  bool common(const JsonValue& o, Widget* w, const std::string& kind, const std::string& where) {
    float x = 0, y = 0;
    if (!number(o, "x", x, where) || !number(o, "y", y, where)) return false;
    w->setPosition(x, y);
    float width = -1, height = -1;
    if (!number(o, "width", width, where, 0) || !number(o, "height", height, where, 0))
      return false;
    if ((width >= 0) != (height >= 0)) return failB(where, "\"width\" and \"height\" go together");
    if (width >= 0) {
      Size s{width, height};
      if (auto* label = dynamic_cast<Label*>(w))
        label->setTextAreaSize(s);
      else if (auto* scroll = dynamic_cast<ScrollView*>(w))
        scroll->setSize(s);
      else
        w->setContentSize(s);
    }
    std::vector<float> anchor;
    if (!numbers(o, "anchor", 2, anchor, where, -10, 10, false)) return false;
    if (!anchor.empty())
      w->setAnchorPoint({anchor[0], anchor[1]});
    else if (kind == "Panel" || kind == "ScrollView" || kind == "Widget")
      w->setAnchorPoint({0, 0});

    bool b;
    b = w->isVisible();
    if (!boolean(o, "visible", b, where)) return false;
    w->setVisible(b);
    b = w->isEnabled();
    if (!boolean(o, "enabled", b, where)) return false;
    w->setEnabled(b);
    b = w->isTouchEnabled();
    if (!boolean(o, "touchEnabled", b, where)) return false;
    w->setTouchEnabled(b);
    b = w->isBright();
    if (!boolean(o, "bright", b, where)) return false;
    w->setBright(b);
    b = w->isFocused();
    if (!boolean(o, "focused", b, where)) return false;
    w->setFocused(b);
    b = w->isPressedActionEnabled();
    if (!boolean(o, "pressedZoom", b, where)) return false;
    w->setPressedActionEnabled(b);

    Color3B c;
    bool given = false;
    if (!colour(o, "colour", c, given, where)) return false;
    if (given) w->setColor(c);
    int opacity = 255;
    if (!integer(o, "opacity", opacity, where, 0, 255)) return false;
    w->setOpacity(static_cast<uint8_t>(opacity));
    float scale = 1, sx = -1e9f, sy = -1e9f, rotation = 0;
    if (!number(o, "scale", scale, where, -100, 100) ||
        !number(o, "scaleX", sx, where, -100, 100) || !number(o, "scaleY", sy, where, -100, 100) ||
        !number(o, "rotation", rotation, where, -3600, 3600))
      return false;
    w->setScale(scale);
    if (sx > -1e8f) w->setScaleX(sx);
    if (sy > -1e8f) w->setScaleY(sy);
    w->setRotation(rotation);
    int tag = -1, z = 0;
    if (!integer(o, "tag", tag, where) || !integer(o, "zOrder", z, where)) return false;
    w->setTag(tag);
    w->setLocalZOrder(z);
    return true;
  }

  bool panel(const JsonValue& o, Layout* p, const std::string& where) {
    Color3B c;
    bool given = false;
    if (!colour(o, "backgroundColour", c, given, where)) return false;
    if (given) p->setBackGroundColor(c);
    int opacity = 255;
    if (!integer(o, "backgroundOpacity", opacity, where, 0, 255)) return false;
    p->setBackGroundColorOpacity(static_cast<uint8_t>(opacity));
    std::string image;
    bool scale9 = false, clip = p->isClippingEnabled();
    if (!text(o, "backgroundImage", image, where) ||
        !boolean(o, "backgroundScale9", scale9, where) || !boolean(o, "clipping", clip, where))
      return false;
    if (!image.empty()) p->setBackGroundImage(image);
    p->setBackGroundImageScale9Enabled(scale9);
    p->setClippingEnabled(clip);
    return true;
  }

  bool textStyle(const JsonValue& o, Label* l, const std::string& where) {
    std::string s, font;
    float size = l->getFontSize();
    int h = static_cast<int>(l->getTextHorizontalAlignment());
    int v = static_cast<int>(l->getTextVerticalAlignment());
    if (!text(o, "text", s, where) || !text(o, "font", font, where) ||
        !number(o, "fontSize", size, where, 1, 500) ||
        !choice(o, "hAlign", {"left", "center", "right"}, h, where) ||
        !choice(o, "vAlign", {"top", "center", "bottom"}, v, where))
      return false;
    l->setFontName(font);
    l->setFontSize(size);
    l->setTextHorizontalAlignment(static_cast<TextHAlignment>(h));
    l->setTextVerticalAlignment(static_cast<TextVAlignment>(v));
    l->setText(s);
    return true;
  }

  bool kindFields(const std::string& kind, const JsonValue& o, Widget* w,
                  const std::string& where) {
    if (kind == "Panel") return panel(o, static_cast<Layout*>(w), where);
    if (kind == "ScrollView") {
      auto* sv = static_cast<ScrollView*>(w);
      if (!panel(o, sv, where)) return false;
      int dir = 2;
      float iw = 0, ih = 0;
      if (!choice(o, "direction", {"none", "vertical", "horizontal", "both"}, dir, where) ||
          !number(o, "innerWidth", iw, where, 0) || !number(o, "innerHeight", ih, where, 0))
        return false;
      sv->setDirection(static_cast<ScrollDirection>(dir));
      // The view's own size comes with the common fields; keep the inner size for after it.
      pendingInner_[sv] = {iw, ih};
      return true;
    }
    if (kind == "Button") {
      auto* b = static_cast<Button*>(w);
      std::string normal, pressed, disabled, title, font;
      bool plist = false, scale9 = false;
      float size = b->getTitleFontSize();
      Color3B c = b->getTitleColor();
      bool given = false;
      if (!text(o, "normal", normal, where) || !text(o, "pressed", pressed, where) ||
          !text(o, "disabled", disabled, where) || !boolean(o, "plist", plist, where) ||
          !boolean(o, "scale9", scale9, where) || !text(o, "text", title, where) ||
          !text(o, "font", font, where) || !number(o, "fontSize", size, where, 1, 500) ||
          !colour(o, "textColour", c, given, where))
        return false;
      b->setScale9Enabled(scale9);
      b->loadTextures(normal, pressed, disabled,
                      plist ? TextureResType::Plist : TextureResType::Local);
      b->setTitleText(title);
      b->setTitleFontName(font);
      b->setTitleFontSize(size);
      b->setTitleColor(c);
      return true;
    }
    if (kind == "Label" || kind == "TextArea") return textStyle(o, static_cast<Label*>(w), where);
    if (kind == "LabelBMFont") {
      auto* l = static_cast<LabelBMFont*>(w);
      std::string fnt, s;
      float size = l->getFontSize();
      if (!text(o, "fntFile", fnt, where) || !text(o, "text", s, where) ||
          !number(o, "fontSize", size, where, 1, 500))
        return false;
      l->setFntFile(fnt);
      l->setFontSize(size);
      l->setText(s);
      return true;
    }
    if (kind == "LabelAtlas") {
      auto* l = static_cast<LabelAtlas*>(w);
      std::string s, map, start = "0";
      int iw = 1, ih = 1;
      if (!text(o, "text", s, where) || !text(o, "charMap", map, where) ||
          !integer(o, "itemWidth", iw, where, 1, 4096) ||
          !integer(o, "itemHeight", ih, where, 1, 4096) || !text(o, "startChar", start, where))
        return false;
      if (start.size() != 1) return failB(where, "\"startChar\" must be one character");
      l->setProperty(s, map, iw, ih, start);
      return true;
    }
    if (kind == "ImageView") {
      auto* v = static_cast<ImageView*>(w);
      std::string picture;
      bool plist = false, scale9 = false, flip = false;
      std::vector<float> insets;
      if (!text(o, "picture", picture, where) || !boolean(o, "plist", plist, where) ||
          !boolean(o, "scale9", scale9, where) || !boolean(o, "flipX", flip, where) ||
          !numbers(o, "capInsets", 4, insets, where, 0, 1e5f, false))
        return false;
      v->setScale9Enabled(scale9);
      v->loadTexture(picture, plist ? TextureResType::Plist : TextureResType::Local);
      v->setFlipX(flip);
      if (!insets.empty()) v->setCapInsets(Rect(insets[0], insets[1], insets[2], insets[3]));
      return true;
    }
    if (kind == "LoadingBar") {
      auto* b = static_cast<LoadingBar*>(w);
      std::string picture;
      bool plist = false;
      float percent = 0;
      int dir = 0;
      if (!text(o, "picture", picture, where) || !boolean(o, "plist", plist, where) ||
          !number(o, "percent", percent, where, 0, 100) ||
          !choice(o, "direction", {"left", "right"}, dir, where))
        return false;
      b->loadTexture(picture, plist ? TextureResType::Plist : TextureResType::Local);
      b->setPercent(percent);
      b->setDirection(static_cast<LoadingBar::Direction>(dir));
      return true;
    }
    if (kind == "TextField") {
      auto* f = static_cast<TextField*>(w);
      std::string placeholder, s, font;
      float size = f->getFontSize();
      int maxLength = 0;
      bool password = false;
      if (!text(o, "placeholder", placeholder, where) || !text(o, "text", s, where) ||
          !text(o, "font", font, where) || !number(o, "fontSize", size, where, 1, 500) ||
          !integer(o, "maxLength", maxLength, where, 0, 100000) ||
          !boolean(o, "password", password, where))
        return false;
      f->setPlaceHolder(placeholder);
      f->setFontName(font);
      f->setFontSize(size);
      f->setMaxLength(maxLength);
      f->setMaxLengthEnabled(maxLength > 0);
      f->setPasswordEnabled(password);
      f->setText(s);
      return true;
    }
    return true;  // Widget: common fields only
  }

 public:
  // Inner sizes of scroll views are applied once the view has its own size.
  void finishScrollViews() {
    for (auto& [sv, size] : pendingInner_) sv->setInnerContainerSize(size);
    pendingInner_.clear();
  }

 private:
  std::string path_;
  std::string error_;
  std::map<ScrollView*, Size> pendingInner_;
};

}  // namespace

std::string LayoutReader::pathForScreen(const std::string& screen) {
  return "Export/UI/" + screen + ".ExportJson";
}

const std::string& LayoutReader::lastError() { return t_lastError; }

const std::vector<std::string>& LayoutReader::kinds() {
  static const std::vector<std::string> k = [] {
    std::vector<std::string> out;
    for (auto& [kind, fields] : kKindFields) out.push_back(kind);
    return out;
  }();
  return k;
}

static RefPtr<Widget> failed(const std::string& e, std::string* error) {
  t_lastError = e;
  logLine(e);
  if (error) *error = e;
  return nullptr;
}

RefPtr<Widget> LayoutReader::widgetFromJsonText(const std::string& text, const std::string& path,
                                                std::string* error) {
  try {
    JsonValue doc;
    std::string parseError;
    if (!JsonValue::parse(text, doc, parseError)) return failed(path + ": " + parseError, error);
    Reader reader(path);
    RefPtr<Widget> root = reader.document(doc);
    if (!root) return failed(reader.error(), error);
    reader.finishScrollViews();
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
    text = FileUtils::shared().getStringFromFile(path);
  } catch (...) {
    text.reset();
  }
  if (!text) return failed(path + ": layout file not found", error);
  return widgetFromJsonText(*text, path, error);
}

std::string missingWidgetError(const Widget* root, const std::string& name, const char* kind,
                               bool wrongKind) {
  std::string file = root ? root->getLayoutFile() : std::string();
  if (file.empty()) file = "(no layout)";
  if (wrongKind) return file + ": widget \"" + name + "\" is not a " + kind;
  return file + ": missing widget \"" + name + "\" (" + kind + ")";
}

}  // namespace eng
