#pragma once
// Plays a QA script against the running game through the test driver: one command per line,
// so that play can be automated without compiling. A failed expectation stops the script.
//
//   # comment                      blank lines and comments are skipped
//   step N                         N frames of 1/60 s
//   wait SECONDS                   that many seconds of frames
//   tap NAME | press NAME | move NAME | release NAME     touches at a widget's centre
//   tap-at X Y                     a tap at design point (X, Y)
//   press-at X Y | move-at X Y | release-at X Y    one touch phase there (a drag, a long press)
//   type NAME TEXT...              types into a text field
//   until-scene NAME [SECONDS]     steps until the running scene has that name (default 10 s)
//   until-shown NAME [SECONDS]     steps until the widget is drawn
//   expect-scene NAME
//   expect-text NAME TEXT...       the rest of the line, spaces included
//   expect-shown NAME | expect-hidden NAME
//   expect-enabled NAME true|false | expect-bright NAME true|false | expect-focused NAME true|false
//   expect-percent NAME N
//   expect-store KEY VALUE...      the text of KEY in the store file (what a restart reads)
//   set-store KEY VALUE...         writes and flushes a text value
//   dump                           prints the node tree

#include <iosfwd>
#include <string>

#include "engine/testing/test_driver.h"

namespace eng {

class ScriptRunner {
 public:
  ScriptRunner(TestDriver& driver, std::ostream& out) : driver_(driver), out_(out) {}

  // Runs every line; returns false at the first failure, after printing
  // "NAME:LINE: COMMAND: reason" to the output stream. A script that passes prints one line:
  // "NAME: passed, C commands on L lines, S s of play".
  bool run(const std::string& script, const std::string& name = "script");
  bool runFile(const std::string& path);

 private:
  bool runLine(const std::string& line, std::string& why);

  TestDriver& driver_;
  std::ostream& out_;
};

}  // namespace eng
