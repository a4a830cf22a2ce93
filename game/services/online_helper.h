#pragma once
// Client side of the game server protocol: the request envelope, the request builders, the
// senders and the common answer handling.

#include <functional>
#include <string>

#include "engine/core/ref.h"
#include "engine/services/http_client.h"
#include "engine/services/json.h"
#include "game/model/user_profile.h"
#include "game/services/documents.h"

// Handler of an answer. The response is null when there is none.
using OnlineHandler = std::function<void(const eng::HttpResponse* response)>;

class OnlineHelper {
 public:
  static constexpr const char* kProfilePath = "/db/";
  static constexpr const char* kPvpPath = "/pvp/";
  static constexpr const char* kTimePath = "/time/";
  static constexpr const char* kContentType = "Content-Type: application/json; charset=utf-8";

  // --- Envelope ---------------------------------------------------------------------------
  // "{\"data\" :{" + payload + "}}"
  static std::string envelope(const std::string& payload);
  // POST of base URL + path + operation with the envelope body.
  static eng::HttpRequest postRequestFor(const std::string& path, const std::string& operation,
                                         const std::string& payload);
  static eng::HttpRequest timeRequest();

  // --- Payloads ---------------------------------------------------------------------------
  static std::string postAllDataFromProfile(const UserProfile& profile);  // the "docs" member
  static std::string findProfilePayload(const std::string& username);
  static std::string updateProfilePayload(const UserProfile& profile);
  // Value = oldTime + interval in float arithmetic, written with "%.2f".
  static std::string setRecoverTimePayload(const std::string& username, const std::string& key,
                                           float oldTime, float interval);
  static std::string findPvpRecordPayload(const std::string& username);
  static std::string insertPvpRecordPayload(const online::PvpDocumentFields& record);
  static std::string updatePvpRecordPayload(const online::PvpDocumentFields& record);
  static std::string countPvpAbovePayload(int n);
  static std::string countPvpBetweenPayload(int n, int m);
  static std::string findPvpOpponentsPayload(int n, int m, int k);
  static std::string findPvpTop5Payload();

  // --- Whole requests, by name ------------------------------------------------------------
  static eng::HttpRequest findProfile(const std::string& username);
  static eng::HttpRequest insertProfile(const UserProfile& profile);
  static eng::HttpRequest updateProfile(const UserProfile& profile);
  static eng::HttpRequest setRecoverTime(const std::string& username, const std::string& key,
                                         float oldTime, float interval);
  static eng::HttpRequest getServerTime();
  static eng::HttpRequest findPvpRecord(const std::string& username);
  static eng::HttpRequest insertPvpRecord(const online::PvpDocumentFields& record);
  static eng::HttpRequest updatePvpRecord(const online::PvpDocumentFields& record);
  static eng::HttpRequest countPvpAbove(int n);
  static eng::HttpRequest countPvpBetween(int n, int m);
  static eng::HttpRequest findPvpOpponents(int n, int m, int k);
  static eng::HttpRequest findPvpTop5();

  // --- Senders ----------------------------------------------------------------------------
  // Hands the request to the HTTP client; `target` (may be null) is kept alive until the
  // handler has run.
  static void send(eng::HttpRequest request, eng::Ref* target, OnlineHandler handler);
  // Profile collection: base URL + "/db/" + operation. The third argument is unused.
  static void httpPost(eng::Ref* target, OnlineHandler handler, int unused,
                       const std::string& operation, const std::string& payload);
  // The same for another collection path ("/pvp/").
  static void httpPostTo(const std::string& path, eng::Ref* target, OnlineHandler handler,
                         const std::string& operation, const std::string& payload);
  // insertProfile / updateProfile of `profile`, answered by onGetFinished.
  static void postRequest(eng::Ref* target, const UserProfile& profile);
  static void postUpdateRequest(eng::Ref* target, const UserProfile& profile);
  static void onGetFinished(const eng::HttpResponse* response);

  // --- Answers ----------------------------------------------------------------------------
  enum class Answer { None, Failed, Ok };
  // The common handling: logs "%s completed", "response code: %d", and either "response failed"
  // + "error buffer: %s" or "Http Test, dump data: "; on Ok `body` gets the answer text.
  static Answer readAnswer(const eng::HttpResponse* response, std::string* body = nullptr);
  // JSON answer (false when not JSON); numeric answer (0 when the text is not a number).
  static bool parseJsonAnswer(const std::string& body, eng::JsonValue& out);
  static double parseNumberAnswer(const std::string& body);
};
