#pragma once
// Reads layout files ("Export/UI/<screen>.ExportJson") into widget trees. The schema is
// documented in resources/Export/UI/README.md. Errors never throw: the reader returns null and
// an error text naming the file (and the widget, where there is one), and logs it.

#include <string>

#include "engine/services/json.h"
#include "engine/services/log.h"
#include "engine/ui/widget.h"

namespace eng {

class LayoutReader {
 public:
  // "Export/UI/" + screen + ".ExportJson".
  static std::string pathForScreen(const std::string& screen);
  // A file by name through the file search paths.
  static RefPtr<Widget> widgetFromJsonFile(const std::string& path, std::string* error = nullptr);
  static RefPtr<Widget> widgetFromScreen(const std::string& screen, std::string* error = nullptr) {
    return widgetFromJsonFile(pathForScreen(screen), error);
  }
  // A document already read; `path` names it in errors.
  static RefPtr<Widget> widgetFromJsonText(const std::string& text, const std::string& path,
                                           std::string* error = nullptr);
  // The error of the last failed read on this thread ("" after a success).
  static const std::string& lastError();
  // Kinds the reader knows, as the files spell them.
  static const std::vector<std::string>& kinds();
};

// The widget a screen cannot do without: null, with an error naming the layout file and the
// widget (and logged), when it is missing or of another kind.
std::string missingWidgetError(const Widget* root, const std::string& name, const char* kind,
                               bool wrongKind);
template <class T>
T* requireWidget(Widget* root, const std::string& name, std::string* error = nullptr) {
  Widget* w = root ? seekWidgetByName(root, name) : nullptr;
  if (T* t = dynamic_cast<T*>(w)) return t;
  std::string e = missingWidgetError(root, name, T().kind(), w != nullptr);
  logLine(e);
  if (error) *error = e;
  return nullptr;
}

}  // namespace eng
