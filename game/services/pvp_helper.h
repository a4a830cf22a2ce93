#pragma once
// The PvP state the PvP menu, the PvP battle, the result and the hub hand to each other (in the
// session), and the PvP record's server calls. Other players' records come in here and are
// brought into range before any screen reads them.

#include <string>

#include "engine/core/ref.h"
#include "engine/services/json.h"
#include "game/model/pvp_data.h"
#include "game/model/user_profile.h"
#include "game/services/documents.h"
#include "game/services/online_helper.h"
#include "game/services/session.h"

class PvpHelper {
 public:
  // --- State (of the current session) -----------------------------------------------------
  static eng::RefPtr<PvpData>& pvpData() { return Session::current().pvpData; }
  static eng::RefPtr<PvpData>& enemyData() { return Session::current().enemyData; }
  static int& oldPoint() { return Session::current().pvpOldPoint; }
  static int& oldRating() { return Session::current().pvpOldRating; }
  static bool& isFriend() { return Session::current().pvpIsFriend; }
  static bool& isPvpMenu() { return Session::current().pvpIsPvpMenu; }
  static bool& recoverEnery() { return Session::current().pvpRecoverEnery; }

  // --- Records ----------------------------------------------------------------------------
  // The document's fields of `record` (its creature list encoded).
  static online::PvpDocumentFields fieldsOf(const PvpData& record);
  // The "docs" member of the record's document.
  static std::string postAllDataFromProfile(const PvpData& record);
  // A record read from a server document: the six numbers as integers, the name as text, the
  // creature list decoded (missing members: 0 or empty), then brought into PvpLimits. Never
  // null; a member of the wrong kind reads as missing.
  static eng::RefPtr<PvpData> readRecord(const eng::JsonValue& document);
  // A new record with its defaults for the profile's player: the name, a copy of the whole
  // roster, the flag level of the profile's flag building, and the new day's refill.
  static eng::RefPtr<PvpData> buildFromProfile(const UserProfile& profile);
  // When a new day has begun since the last load: 20 challenges, and the flag is cleared.
  static void applyNewDay(PvpData& record);
  // The documents of a find answer (an answer that is not a JSON array holds none).
  static std::vector<eng::JsonValue> documentsOf(const std::string& body);

  // --- Server calls -----------------------------------------------------------------------
  // insertPvpRecord / updatePvpRecord of `record`, with the stored profile's credentials;
  // answered by onGetFinished (logged only).
  static void insertRequest(eng::Ref* target, const PvpData& record);
  static void postUpdateRequest(eng::Ref* target, const PvpData& record);
  static void onGetFinished(const eng::HttpResponse* response);
  // The envelope on "/pvp/" (the find and count requests of the screens). The third argument
  // is unused.
  static void httpPost(eng::Ref* target, OnlineHandler handler, int unused,
                       const std::string& operation, const std::string& payload);
};
