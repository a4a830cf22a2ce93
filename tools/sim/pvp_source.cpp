/*
 * Turns a PvP document, given as text or fetched over HTTP, into the opponent members of a battle
 * set-up. Both entry points hand one document to PvpHelper::readRecord and its result to take(),
 * the only code here that writes the set-up. Every failure returns before that step, so the set-up
 * is then unchanged.
 */
#include "tools/sim/pvp_source.h"

#include "engine/services/http_client.h"
#include "engine/services/json.h"
#include "game/services/game_settings.h"
#include "game/services/online_helper.h"
#include "game/services/pvp_helper.h"
#include "game/services/user_profile_manager.h"

namespace {

void take(const PvpData& record, BattleSetup& setup) {
  setup.pvp = true;
  setup.pvpTeam = UserProfileManager::ArrayToString(record.creatureList.get());
  setup.pvpFlagLevel = record.flagLevel;
}

}  // namespace

bool pvpFromDocumentText(const std::string& text, BattleSetup& setup, std::string& error) {
  eng::JsonValue doc;
  if (!eng::JsonValue::parse(text, doc, error)) return false;
  if (doc.isArray()) {
    // Only the first element counts: [a, b] yields a, while [] and [3] are refused. The size test
    // must precede doc[0].
    if (doc.size() == 0 || !doc[0].isObject()) {
      error = "the answer holds no PvP document";
      return false;
    }
    doc = doc[0];
  }
  if (!doc.isObject() || !doc.has("creatureList")) {
    error = "a PvP document is an object with a \"creatureList\"";
    return false;
  }
  // The same reading as the game's: other players' records are brought into range.
  take(*PvpHelper::readRecord(doc), setup);
  return true;
}

bool pvpFromServer(const std::string& baseUrl, const std::string& username, BattleSetup& setup,
                   std::string& error) {
  // The request builder receives only the user name, so the address is set first; it is not
  // restored afterwards.
  GameSettings::setServerBaseUrl(baseUrl);
  eng::HttpRequest request = OnlineHelper::findPvpRecord(username);
  bool answered = false;
  eng::HttpResponse answer;
  // The callback writes to locals by reference, so it must not run after this function returns.
  eng::HttpClient::shared().send(std::move(request), [&](const eng::HttpResponse& r) {
    answered = true;
    answer = r;
  });
  eng::HttpClient::shared().waitIdle();
  eng::HttpClient::shared().dispatchFinished();
  eng::HttpClient::shared().shutdown();
  if (!answered || !answer.succeed) {
    error = "the server at " + baseUrl + " did not answer (" +
            (answered ? answer.errorBuffer : std::string("no answer")) + ")";
    return false;
  }
  std::vector<eng::JsonValue> docs = PvpHelper::documentsOf(answer.data);
  if (docs.empty()) {
    error = "the server holds no PvP record of " + username;
    return false;
  }
  take(*PvpHelper::readRecord(docs.front()), setup);
  return true;
}
