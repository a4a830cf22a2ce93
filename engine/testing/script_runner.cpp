/*
 * Plays a text script against the running game, one line at a time, and reports the first line
 * that fails. A file is read whole and passed on as text; the text is split into lines, and each
 * line is split into words whose first picks a branch that acts on the driver or the settings
 * store. A branch returns false and leaves its reason in a string, which the line loop prints with
 * the script name and line number. The driver is shared by all lines, so each command starts from
 * the scene and widgets the earlier ones left behind.
 */
#include "engine/testing/script_runner.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <vector>

#include "engine/services/settings_store.h"

namespace eng {

namespace {

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The text after the first `skip` words, as written (inner spaces kept).
std::string restAfter(const std::string& line, size_t skip) {
  // Each pass skips blanks and then one word, leaving pos just after it. With skip 2, "type a_Name
  // big  cat" gives "big  cat"; a line that ends within the skipped words gives an empty string.
  size_t pos = 0;
  for (size_t i = 0; i < skip; ++i) {
    pos = line.find_first_not_of(" \t", pos);
    pos = line.find_first_of(" \t", pos);
    if (pos == std::string::npos) return "";
  }
  pos = line.find_first_not_of(" \t", pos);
  if (pos == std::string::npos) return "";
  // Scripts are read in binary, so a line from a CRLF file still ends in '\r'; it is cut here
  // along with trailing blanks.
  size_t end = line.find_last_not_of(" \t\r");
  return line.substr(pos, end - pos + 1);
}

// The whole text must parse and be finite: "1.5" and "1e3" pass, while "12x", "inf" and "nan"
// fail. The output is written even on failure.
bool number(const std::string& text, double& out) {
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0' && std::isfinite(out);
}

// Both accepted words return true after storing their value; other text returns false and leaves
// the output untouched.
bool flag(const std::string& text, bool& out) {
  if (text == "true") return out = true, true;
  if (text == "false") return !(out = false);
  return false;
}

const char* yesNo(bool b) { return b ? "true" : "false"; }

}  // namespace

bool ScriptRunner::runFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    out_ << path << ": cannot read the script\n";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return run(text.str(), path);
}

bool ScriptRunner::run(const std::string& script, const std::string& name) {
  std::istringstream in(script);
  std::string line;
  int commands = 0, lines = 0;
  // Kept so that the play time covers this script alone when the driver has already stepped
  // frames.
  const uint64_t startFrame = driver_.director().getTotalFrames();
  for (int number = 1; std::getline(in, line); ++number) {
    ++lines;
    // Must start empty for each line, because runLine tests it to see whether an argument check
    // has already given a reason.
    std::string why;
    if (!runLine(line, why)) {
      std::string shown = restAfter(line, 0);
      out_ << name << ':' << number << ": " << shown << ": " << why << '\n';
      return false;
    }
    std::vector<std::string> w = words(line);
    if (!w.empty() && w[0][0] != '#') ++commands;
  }
  // Frames become seconds at 1/60 s each, so 90 frames print as 1.5.
  const double seconds =
      static_cast<double>(driver_.director().getTotalFrames() - startFrame) * TestDriver::kFrame;
  char played[32];
  std::snprintf(played, sizeof played, "%.1f", seconds);
  out_ << name << ": passed, " << commands << " command" << (commands == 1 ? "" : "s") << " on "
       << lines << " line" << (lines == 1 ? "" : "s") << ", " << played << " s of play\n";
  return true;
}

bool ScriptRunner::runLine(const std::string& line, std::string& why) {
  std::vector<std::string> w = words(line);
  if (w.empty() || w[0][0] == '#') return true;
  const std::string& cmd = w[0];
  // Sets a minimum, not an exact count: w[0] is the command, so n arguments need n + 1 words, and
  // extra words pass.
  auto need = [&](size_t n) {
    if (w.size() >= n + 1) return true;
    why = "expects " + std::to_string(n) + " argument" + (n == 1 ? "" : "s");
    return false;
  };
  // Passes the driver's result through and, on failure, takes the reason from its last error.
  auto widgetCall = [&](bool ok) {
    if (!ok) why = driver_.lastError().empty() ? "no such widget" : driver_.lastError();
    return ok;
  };
  double x = 0, y = 0;
  bool b = false;

  if (cmd == "step") {
    // The tests run left to right, so w[1] is read only once it is known to exist. An empty reason
    // here means the count was right and the value was bad.
    if (!need(1) || !number(w[1], x) || x < 0)
      return why.empty() ? (why = "bad frame count", false) : false;
    // A fraction is dropped: "step 2.9" plays 2 frames.
    driver_.stepFrames(static_cast<int>(x));
    return true;
  }
  if (cmd == "wait") {
    if (!need(1) || !number(w[1], x) || x < 0)
      return why.empty() ? (why = "bad seconds", false) : false;
    driver_.stepSeconds(x);
    return true;
  }
  if (cmd == "tap" || cmd == "press" || cmd == "move" || cmd == "release") {
    if (!need(1)) return false;
    if (cmd == "tap") return widgetCall(driver_.tapWidget(w[1]));
    if (cmd == "press") return widgetCall(driver_.pressWidget(w[1]));
    if (cmd == "move") return widgetCall(driver_.moveToWidget(w[1]));
    return widgetCall(driver_.releaseOnWidget(w[1]));
  }
  if (cmd == "tap-at" || cmd == "press-at" || cmd == "move-at" || cmd == "release-at") {
    if (!need(2) || !number(w[1], x) || !number(w[2], y))
      return why.empty() ? (why = "bad point", false) : false;
    const eng::Vec2 at{static_cast<float>(x), static_cast<float>(y)};
    if (cmd == "tap-at") driver_.tap(at);
    if (cmd == "press-at") driver_.press(at);
    if (cmd == "move-at") driver_.move(at);
    if (cmd == "release-at") driver_.release(at);
    return true;
  }
  if (cmd == "type") {
    if (!need(2)) return false;
    return widgetCall(driver_.typeInto(w[1], restAfter(line, 2)));
  }
  if (cmd == "until-scene" || cmd == "until-shown") {
    if (!need(1)) return false;
    double seconds = 10;
    // The limit is optional and replaces the default of 10 only when a third word is present; zero
    // is accepted.
    if (w.size() > 2 && (!number(w[2], seconds) || seconds < 0)) return why = "bad seconds", false;
    const std::string target = w[1];
    bool scene = cmd == "until-scene";
    // The limit is turned into whole frames at 60 a second: 10 s gives 600 and 0.25 s gives 15.
    bool done = driver_.stepUntil(
        [&] { return scene ? driver_.runningSceneName() == target : driver_.widgetShown(target); },
        static_cast<int>(std::lround(seconds * 60)));
    if (!done)
      why = scene ? "the running scene is still \"" + driver_.runningSceneName() + "\""
                  : "the widget is not shown";
    return done;
  }
  if (cmd == "expect-scene") {
    if (!need(1)) return false;
    if (driver_.runningSceneName() == w[1]) return true;
    return why = "the running scene is \"" + driver_.runningSceneName() + "\"", false;
  }
  if (cmd == "expect-text") {
    if (!need(1)) return false;
    // Looked up first so that a missing widget is reported as such and not as one with empty text.
    if (!driver_.findWidget(w[1])) return widgetCall(false);
    std::string want = restAfter(line, 2), got = driver_.widgetText(w[1]);
    if (got == want) return true;
    return why = "the text is \"" + got + "\"", false;
  }
  if (cmd == "expect-shown" || cmd == "expect-hidden") {
    if (!need(1)) return false;
    // A missing widget fails both commands, so expect-hidden needs a widget that exists but is not
    // drawn.
    if (!driver_.findWidget(w[1])) return widgetCall(false);
    bool want = cmd == "expect-shown";
    if (driver_.widgetShown(w[1]) == want) return true;
    return why = want ? "the widget is not shown" : "the widget is shown", false;
  }
  if (cmd == "expect-enabled" || cmd == "expect-bright" || cmd == "expect-focused") {
    if (!need(2) || !flag(w[2], b))
      return why.empty() ? (why = "expects true or false", false) : false;
    if (!driver_.findWidget(w[1])) return widgetCall(false);
    bool got = cmd == "expect-enabled"  ? driver_.widgetEnabled(w[1])
               : cmd == "expect-bright" ? driver_.widgetBright(w[1])
                                        : driver_.widgetFocused(w[1]);
    if (got == b) return true;
    return why = std::string("it is ") + yesNo(got), false;
  }
  if (cmd == "expect-percent") {
    if (!need(2) || !number(w[2], x)) return why.empty() ? (why = "bad percent", false) : false;
    float got = driver_.widgetPercent(w[1]);
    // The script's number is a double and the widget's a float, so values such as 33.3 differ
    // slightly; a gap under 0.001 counts as equal.
    if (std::fabs(got - x) < 1e-3) return true;
    return why = "the percent is " + std::to_string(got), false;
  }
  if (cmd == "expect-store") {
    if (!need(1)) return false;
    // What a restart would read: the file, not writes still waiting for a flush.
    std::string want = restAfter(line, 2), got, error;
    if (!SettingsStore::shared().readOnDisk(w[1], got, error))
      return why = "the store file cannot be read: " + error, false;
    if (got == want) return true;
    // The file differs from the wanted text, but the store in memory already has it, so the
    // message can tell an unsaved value from a wrong one.
    if (SettingsStore::shared().getString(w[1]) == want)
      return why = "the store on disk holds \"" + got + "\"; \"" + want +
                   "\" is only pending (the save failed: " + SettingsStore::shared().lastError() +
                   ")",
             false;
    return why = "the store holds \"" + got + "\"", false;
  }
  if (cmd == "set-store") {
    if (!need(1)) return false;
    SettingsStore::shared().setString(w[1], restAfter(line, 2));
    // The flush puts the value in the file, which is where expect-store looks.
    if (SettingsStore::shared().flush()) return true;
    return why = "the store could not be written", false;
  }
  if (cmd == "dump") {
    out_ << driver_.dumpTree();
    return true;
  }
  return why = "unknown command", false;
}

}  // namespace eng
