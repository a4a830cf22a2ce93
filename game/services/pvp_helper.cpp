#include "game/services/pvp_helper.h"

#include "engine/services/log.h"
#include "game/rules/pvp.h"
#include "game/services/credentials.h"
#include "game/services/user_profile_manager.h"

online::PvpDocumentFields PvpHelper::fieldsOf(const PvpData& r) {
  online::PvpDocumentFields f;
  f.username = r.username;
  f.rating = r.rating;
  f.point = r.point;
  f.topRating = r.topRating;
  f.energy = r.energy;
  f.maxEnergy = r.maxEnergy;
  f.flagLevel = r.flagLevel;
  f.creatureList = UserProfileManager::ArrayToString(r.creatureList.get());
  return f;
}

std::string PvpHelper::postAllDataFromProfile(const PvpData& record) {
  return online::pvpDocument(fieldsOf(record), "docs");
}

eng::RefPtr<PvpData> PvpHelper::readRecord(const eng::JsonValue& doc) {
  auto r = eng::make<PvpData>();
  auto number = [&](const char* key) {
    const eng::JsonValue v = doc[key];
    return v.isNumber() ? v.asInt() : 0;
  };
  auto text = [&](const char* key) {
    const eng::JsonValue v = doc[key];
    return v.isString() ? v.asString() : std::string();
  };
  r->rating = number("rating");
  r->point = number("point");
  r->flagLevel = number("flagLevel");
  r->topRating = number("topRating");
  r->maxEnergy = number("maxEnergy");
  r->energy = number("energy");
  r->username = text("username");
  std::string list = text("creatureList");
  // More than any roster the server accepts: not worth decoding.
  if (list.size() > 65536) list.clear();
  r->creatureList = UserProfileManager::StringToArray(list);
  if (r->clampToLimits()) eng::log("PvpHelper: a record's values brought into range");
  return r;
}

eng::RefPtr<PvpData> PvpHelper::buildFromProfile(const UserProfile& profile) {
  auto r = eng::make<PvpData>();
  r->username = profile.username;
  r->creatureList = rules::pvp::copyRoster(profile.creatureList.get());
  r->flagLevel = profile.buildingFlag;
  applyNewDay(*r);
  r->clampToLimits();
  return r;
}

void PvpHelper::applyNewDay(PvpData& record) {
  if (!recoverEnery()) return;
  record.energy = rules::pvp::kChallengesPerDay;
  recoverEnery() = false;
}

std::vector<eng::JsonValue> PvpHelper::documentsOf(const std::string& body) {
  std::vector<eng::JsonValue> docs;
  eng::JsonValue answer;
  if (!OnlineHelper::parseJsonAnswer(body, answer) || !answer.isArray()) return docs;
  for (size_t i = 0; i < answer.size(); ++i)
    if (answer[i].isObject()) docs.push_back(answer[i]);
  return docs;
}

namespace {

void sendWrite(eng::HttpRequest request, eng::Ref* target) {
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  online::authorize(request, profile->username, profile->password);
  OnlineHelper::send(std::move(request), target, &PvpHelper::onGetFinished);
}

}  // namespace

void PvpHelper::insertRequest(eng::Ref* target, const PvpData& record) {
  sendWrite(OnlineHelper::insertPvpRecord(fieldsOf(record)), target);
}

void PvpHelper::postUpdateRequest(eng::Ref* target, const PvpData& record) {
  sendWrite(OnlineHelper::updatePvpRecord(fieldsOf(record)), target);
}

void PvpHelper::onGetFinished(const eng::HttpResponse* response) {
  OnlineHelper::readAnswer(response);
}

void PvpHelper::httpPost(eng::Ref* target, OnlineHandler handler, int, const std::string& operation,
                         const std::string& payload) {
  OnlineHelper::httpPostTo(OnlineHelper::kPvpPath, target, std::move(handler), operation, payload);
}
