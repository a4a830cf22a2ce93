#pragma once
// A new account on the game server: what happens after the login screen has sent the insert of
// the starter profile. The handlers act on behalf of the login screen that sent the request.

#include "engine/services/http_client.h"

class Login;

class RegisterMenu {
 public:
  // The insert's answer: a failure (an existing name among them) shows "网络异常！" and lets the
  // player tap again; otherwise the server time is asked for.
  static void onGetFinished(Login* login, const eng::HttpResponse* response);
  // The time answer: the new profile's times, the catch-up, and the starter choice.
  static void onGetTimeResponse(Login* login, const eng::HttpResponse* response);
};
