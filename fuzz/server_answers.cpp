// Server answers: any body, with any status, goes through the common answer handling; a JSON
// answer is read as profile documents (a find answer) and a number answer as a count or a time.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/services/http_client.h"
#include "fuzz/fuzz_support.h"
#include "game/services/documents.h"
#include "game/services/online_helper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::quiet();
  if (size < 1) return 0;
  eng::HttpResponse response;
  const uint8_t head = data[0];
  response.responseCode = head & 1 ? 200 : static_cast<long>(head) * 3;
  response.succeed = (head & 1) != 0;
  response.request.tag = head & 2 ? "POST" : "";
  response.data.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  if (!response.succeed) response.errorBuffer = response.data.substr(0, 64);
  std::string body;
  if (OnlineHelper::readAnswer(&response, &body) != OnlineHelper::Answer::Ok) return 0;
  eng::JsonValue doc;
  if (OnlineHelper::parseJsonAnswer(body, doc)) {
    for (size_t i = 0; i < doc.size() && i < 4; ++i) {
      auto profile = eng::make<UserProfile>();
      online::readProfileDocument(doc[i], *profile);
      fuzz::check(profile->buildingFlag >= 0 && profile->buildingFlag <= 10, "flag level");
      (void)online::profileDocument(*profile);
    }
  }
  // Counts and times are converted to int and float by the screens: the answer must be finite.
  const double number = OnlineHelper::parseNumberAnswer(body);
  fuzz::check(std::isfinite(number), "a number answer that is not finite");
  return 0;
}
