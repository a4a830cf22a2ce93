/*
 * Builds the server's requests as JSON text and handles the answers. A payload builder writes the
 * inner members, postRequestFor wraps them in the envelope and adds the address, and send() passes
 * the request to the session's server with a callback. The handler then calls readAnswer to sort
 * out failures, and can turn the text into JSON or a number with the two parse functions. The
 * class keeps no state of its own between calls.
 */
#include "game/services/online_helper.h"

#include <cmath>

#include "engine/services/log.h"
#include "game/model/decimal.h"
#include "game/services/game_settings.h"
#include "game/services/helper.h"

using online::quoted;

// The payload is pasted between the inner braces unchanged, so it has to be a list of members
// without braces of its own: "query" : {...} becomes {"data" :{"query" : {...}}}.
std::string OnlineHelper::envelope(const std::string& payload) {
  return "{\"data\" :{" + payload + "}}";
}

eng::HttpRequest OnlineHelper::postRequestFor(const std::string& path, const std::string& operation,
                                              const std::string& payload) {
  eng::HttpRequest request;
  // The collection paths begin and end with a slash, so the operation is a bare word: "/pvp/" and
  // "count" give "/pvp/count".
  request.url = GameSettings::serverBaseUrl() + path + operation;
  request.method = eng::HttpRequest::Method::Post;
  request.headers = {kContentType};
  request.body = envelope(payload);
  // readAnswer logs this tag as "POST completed" and skips that line when the tag is empty.
  request.tag = "POST";
  return request;
}

eng::HttpRequest OnlineHelper::timeRequest() {
  eng::HttpRequest request;
  request.url = GameSettings::serverBaseUrl() + kTimePath;
  request.method = eng::HttpRequest::Method::Get;
  return request;
}

// --- Payloads ---------------------------------------------------------------------------

std::string OnlineHelper::postAllDataFromProfile(const UserProfile& profile) {
  // An insert carries the profile under "docs" and an update under "document"; the rest of the
  // text comes from the same function.
  return online::profileDocument(profile, "docs");
}

// The text is joined by hand, so names must go through quoted() to become JSON strings. The result
// has no outer braces because envelope() adds them.
std::string OnlineHelper::findProfilePayload(const std::string& username) {
  return "\"query\" : {\"username\" : " + quoted(username) + "}";
}

// The selector asks for both name and password, so a stored profile matches only if both are equal
// to those in `profile`. The new content follows as a second member.
std::string OnlineHelper::updateProfilePayload(const UserProfile& profile) {
  return "\"selector\" : {\"username\" : " + quoted(profile.username) +
         ",\"password\":" + quoted(profile.password) + "}," +
         online::profileDocument(profile, "document");
}

std::string OnlineHelper::setRecoverTimePayload(const std::string& username, const std::string& key,
                                                float oldTime, float interval) {
  const float value = oldTime + interval;
  return "[{\"selector\" : {\"username\" : " + quoted(username) +
         "},{\"document\" : {\"$set\" : {" + quoted(key) + " : " +
         quoted(Helper::floatToString(value)) + " }}}}]";
}

std::string OnlineHelper::findPvpRecordPayload(const std::string& username) {
  return findProfilePayload(username);
}

std::string OnlineHelper::insertPvpRecordPayload(const online::PvpDocumentFields& record) {
  return online::pvpDocument(record, "docs");
}

std::string OnlineHelper::updatePvpRecordPayload(const online::PvpDocumentFields& record) {
  return "\"selector\" : {\"username\" : " + quoted(record.username) + "}," +
         online::pvpDocument(record, "document");
}

// The bound is inclusive: a record with exactly n points is counted.
std::string OnlineHelper::countPvpAbovePayload(int n) {
  return "\"query\" : {\"point\" :{\"$gte\":" + Helper::intToString(n) + "}}";
}

// Both bounds are exclusive, unlike in countPvpAbovePayload: 10 and 13 match 11 and 12 points. If
// m is not above n, nothing matches.
std::string OnlineHelper::countPvpBetweenPayload(int n, int m) {
  return "\"query\" : {\"point\" :{\"$gt\":" + Helper::intToString(n) +
         ",\"$lt\":" + Helper::intToString(m) + "}}";
}

// Reuses the query of countPvpBetweenPayload, so k is an offset into the same records that call
// counts. At most two records come back: with five matches, k = 3 gives the last two and k = 4
// just one.
std::string OnlineHelper::findPvpOpponentsPayload(int n, int m, int k) {
  return countPvpBetweenPayload(n, m) + ",\"options\" : {\"skip\":" + Helper::intToString(k) +
         ",\"limit\":2}";
}

// There is no query, so all records take part. -1 sorts by points from high to low, and the limit
// applies after sorting. "_id" is switched off by name because MongoDB-style field lists include
// it by default.
std::string OnlineHelper::findPvpTop5Payload() {
  return "\"options\" : {\"sort\": {\"point\": -1},\"limit\":5,"
         "\"fields\":{\"point\":1,\"username\":1,\"_id\":0}}";
}

// --- Whole requests ---------------------------------------------------------------------

eng::HttpRequest OnlineHelper::findProfile(const std::string& username) {
  return postRequestFor(kProfilePath, "find", findProfilePayload(username));
}
eng::HttpRequest OnlineHelper::insertProfile(const UserProfile& profile) {
  return postRequestFor(kProfilePath, "insert", postAllDataFromProfile(profile));
}
eng::HttpRequest OnlineHelper::updateProfile(const UserProfile& profile) {
  return postRequestFor(kProfilePath, "update", updateProfilePayload(profile));
}
eng::HttpRequest OnlineHelper::setRecoverTime(const std::string& username, const std::string& key,
                                              float oldTime, float interval) {
  return postRequestFor(kProfilePath, "update",
                        setRecoverTimePayload(username, key, oldTime, interval));
}
eng::HttpRequest OnlineHelper::getServerTime() { return timeRequest(); }
eng::HttpRequest OnlineHelper::findPvpRecord(const std::string& username) {
  return postRequestFor(kPvpPath, "find", findPvpRecordPayload(username));
}
eng::HttpRequest OnlineHelper::insertPvpRecord(const online::PvpDocumentFields& record) {
  return postRequestFor(kPvpPath, "insert", insertPvpRecordPayload(record));
}
eng::HttpRequest OnlineHelper::updatePvpRecord(const online::PvpDocumentFields& record) {
  return postRequestFor(kPvpPath, "update", updatePvpRecordPayload(record));
}
eng::HttpRequest OnlineHelper::countPvpAbove(int n) {
  return postRequestFor(kPvpPath, "count", countPvpAbovePayload(n));
}
eng::HttpRequest OnlineHelper::countPvpBetween(int n, int m) {
  return postRequestFor(kPvpPath, "count", countPvpBetweenPayload(n, m));
}
eng::HttpRequest OnlineHelper::findPvpOpponents(int n, int m, int k) {
  return postRequestFor(kPvpPath, "find", findPvpOpponentsPayload(n, m, k));
}
eng::HttpRequest OnlineHelper::findPvpTop5() {
  return postRequestFor(kPvpPath, "find", findPvpTop5Payload());
}

// --- Senders ----------------------------------------------------------------------------

void OnlineHelper::send(eng::HttpRequest request, eng::Ref* target, OnlineHandler handler) {
  // The callback captures this pointer without using it. Without the capture, the target could be
  // freed while the request is under way, and a handler that refers to it would run on a dead
  // object.
  eng::RefPtr<eng::Ref> keepAlive(target);
  Session::current().server().send(std::move(request), [keepAlive, handler = std::move(handler)](
                                                           const eng::HttpResponse& response) {
    // An empty handler is allowed and drops the answer. The response belongs to the caller of this
    // callback, so a handler must copy what it wants to keep.
    if (handler) handler(&response);
  });
}

// Fixes the path to the profile collection; PvP requests must use httpPostTo, or they would reach
// the wrong one.
void OnlineHelper::httpPost(eng::Ref* target, OnlineHandler handler, int,
                            const std::string& operation, const std::string& payload) {
  httpPostTo(kProfilePath, target, std::move(handler), operation, payload);
}

void OnlineHelper::httpPostTo(const std::string& path, eng::Ref* target, OnlineHandler handler,
                              const std::string& operation, const std::string& payload) {
  send(postRequestFor(path, operation, payload), target, std::move(handler));
}

// The caller gets no word of the outcome, because onGetFinished only logs it. Code that needs the
// result has to use send() with its own handler.
void OnlineHelper::postRequest(eng::Ref* target, const UserProfile& profile) {
  httpPost(target, &OnlineHelper::onGetFinished, 0, "insert", postAllDataFromProfile(profile));
}

void OnlineHelper::postUpdateRequest(eng::Ref* target, const UserProfile& profile) {
  httpPost(target, &OnlineHelper::onGetFinished, 0, "update", updateProfilePayload(profile));
}

void OnlineHelper::onGetFinished(const eng::HttpResponse* response) {
  // The answer is not read; a failure is only logged and the local state stays.
  readAnswer(response);
}

// --- Answers ----------------------------------------------------------------------------

OnlineHelper::Answer OnlineHelper::readAnswer(const eng::HttpResponse* response,
                                              std::string* body) {
  // The null test comes before any field is read. None means that there was no response at all,
  // Failed that one came but did not succeed.
  if (!response) return Answer::None;
  if (!response->request.tag.empty()) eng::log("%s completed", response->request.tag.c_str());
  eng::log("response code: %d", static_cast<int>(response->responseCode));
  // Success is judged by this flag alone; the response code is logged but not tested. On None or
  // Failed, `body` keeps what it held before.
  if (!response->succeed) {
    eng::log("response failed");
    eng::log("error buffer: %s", response->errorBuffer.c_str());
    return Answer::Failed;
  }
  eng::log("Http Test, dump data: ");
  if (body) *body = response->data;
  return Answer::Ok;
}

bool OnlineHelper::parseJsonAnswer(const std::string& body, eng::JsonValue& out) {
  std::string error;
  if (eng::JsonValue::parse(body, out, error)) return true;
  eng::log("answer is not JSON: %s", error.c_str());
  // Resets the output, so a caller that ignores the result finds a default value and no remains of
  // a broken parse.
  out = eng::JsonValue();
  return false;
}

double OnlineHelper::parseNumberAnswer(const std::string& body) {
  // "1e400" has no value a count or a time could take: it reads as no number at all.
  const double v = decimal::toDouble(body);
  // An answer of 0 and a text without a usable number give the same result, so callers cannot tell
  // them apart here.
  return std::isfinite(v) ? v : 0.0;
}
