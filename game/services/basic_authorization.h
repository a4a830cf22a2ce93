#pragma once
// The "Authorization: Basic" header line that lets the server know a write (or a find of
// one's own profile) comes from the account's owner: base64 of "username:password".

#include <string>

namespace online {

// "Authorization: Basic " + base64(username + ":" + password), as a request header line.
std::string basicAuthorizationHeader(const std::string& username, const std::string& password);

}  // namespace online
