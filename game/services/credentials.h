#pragma once
// Account credentials on the wire: the server takes `Authorization: Basic` of the user name and
// the account's password on every write and on a find of one's own profile. The body of each
// request stays exactly as the protocol prints it; the credentials travel only in this header.

#include <string>

#include "engine/services/http_client.h"
#include "game/services/basic_authorization.h"

namespace online {

// "Authorization: Basic " + base64(username ":" password) (basicAuthorizationHeader).
std::string basicAuthorization(const std::string& username, const std::string& password);

// Adds the header to `request` (replacing one already there). Nothing is added for an empty
// user name; an empty password is sent as it is, so the server refuses it rather than the
// client guessing.
void authorize(eng::HttpRequest& request, const std::string& username, const std::string& password);

// A new account's password, made on this device: 24 characters from the system's secure
// random source (letters and digits), never the game's seeded generator.
std::string newAccountPassword();

}  // namespace online
