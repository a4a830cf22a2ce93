/*
 * Checks logins and limits how often they may fail. A Basic header is decoded into a name and
 * password, and verify() compares them with the stored PBKDF2 hash. That hash is slow by design,
 * so a verified pair is remembered as a fast keyed digest, which later requests match instead. The
 * digests and the per-minute counters for accounts, addresses and sign-ups share one mutex, which
 * is not held while a password is hashed.
 */
#include "server/src/auth.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace longgu::server {

namespace {

constexpr const char* kB64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kMaxCacheEntries = 100000;
constexpr size_t kMaxLimitEntries = 100000;

std::string hex(const unsigned char* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[p[i] >> 4];
    out += digits[p[i] & 0xF];
  }
  return out;
}

// Gives two characters per byte, so the 16-byte salt is 32 characters long. It throws rather than
// go on with a predictable value.
std::string randomHex(size_t bytes) {
  std::string raw(bytes, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1)
    throw std::runtime_error("no random bytes for a salt");
  return hex(reinterpret_cast<const unsigned char*>(raw.data()), bytes);
}

// The time taken does not tell where the first difference lies. CRYPTO_memcmp needs equal lengths,
// so these are compared first.
bool equalConstantTime(const std::string& a, const std::string& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::string base64Encode(std::string_view in) {
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    // Three bytes form 24 bits, read as four groups of six from the top: "Man" is 0x4D616E, giving
    // 19, 22, 5, 46 and so "TWFu".
    uint32_t v =
        (uint32_t(uint8_t(in[i])) << 16) | (uint32_t(uint8_t(in[i + 1])) << 8) | uint8_t(in[i + 2]);
    for (int s : {18, 12, 6, 0}) out += kB64[(v >> s) & 63];
  }
  // One byte left fills two characters and two '=': "M" gives "TQ==". Two bytes left fill three
  // characters and one '=': "Ma" gives "TWE=".
  if (i + 1 == in.size()) {
    uint32_t v = uint32_t(uint8_t(in[i])) << 16;
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    uint32_t v = (uint32_t(uint8_t(in[i])) << 16) | (uint32_t(uint8_t(in[i + 1])) << 8);
    out += kB64[(v >> 18) & 63];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// Strict decoding: the length must be a multiple of four, and line breaks or other foreign
// characters fail. Empty text decodes to nothing and succeeds. After a failure out may hold the
// groups decoded so far.
bool base64Decode(std::string_view text, std::string& out) {
  out.clear();
  if (text.size() % 4 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 4) {
    uint32_t v = 0;
    int pad = 0;
    for (size_t k = 0; k < 4; ++k) {
      char c = text[i + k];
      // Shifts for '=' too, so the bytes stay in place: "TQ==" gives 0x4D0000, whose top byte is
      // "M".
      v <<= 6;
      if (c == '=') {
        // Padding only at the very end, at most two.
        if (i + 4 != text.size() || k < 2) return false;
        ++pad;
        continue;
      }
      // Refuses a character after padding, as in "TQ=A".
      if (pad) return false;
      // Searches exactly 64 characters, so a zero byte in the input does not match the string's
      // terminator.
      const char* at = std::char_traits<char>::find(kB64, 64, c);
      if (!at) return false;
      v |= static_cast<uint32_t>(at - kB64);
    }
    out += static_cast<char>((v >> 16) & 0xFF);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(v & 0xFF);
  }
  return true;
}

std::optional<Credentials> parseBasicAuthorization(std::string_view value) {
  constexpr std::string_view kScheme = "Basic ";
  if (value.size() < kScheme.size() || value.substr(0, kScheme.size()) != kScheme)
    return std::nullopt;
  value.remove_prefix(kScheme.size());
  // Bounds the work on a header: 1024 characters decode to at most 768 bytes.
  if (value.size() > 1024) return std::nullopt;
  std::string decoded;
  if (!base64Decode(value, decoded)) return std::nullopt;
  // The first colon ends the name, so a password may contain colons: "bob:a:b" is user "bob" with
  // password "a:b".
  size_t colon = decoded.find(':');
  if (colon == std::string::npos) return std::nullopt;
  return Credentials{decoded.substr(0, colon), decoded.substr(colon + 1)};
}

Authenticator::Authenticator(AuthOptions options) : options_(options), cacheKey_(randomHex(32)) {}

// The salt goes in as its hex text, not as decoded bytes. The result names its own iterations and
// salt, so verify() can repeat the calculation from the stored text alone.
std::string Authenticator::hashPassword(const std::string& password, const std::string& saltHex,
                                        int iterations) {
  unsigned char key[32];
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(saltHex.data()),
                        static_cast<int>(saltHex.size()), iterations, EVP_sha256(), sizeof key,
                        key) != 1)
    throw std::runtime_error("PBKDF2 failed");
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + saltHex + "$" + hex(key, sizeof key);
}

Account Authenticator::makeAccount(const std::string& username, const std::string& password) const {
  return Account{username, hashPassword(password, randomHex(16), options_.pbkdf2Iterations)};
}

std::string Authenticator::cacheDigest(const std::string& username,
                                       const std::string& password) const {
  // Accounts never change their password, so a verified pair stays good. The digest is keyed
  // by a random per-process secret of fixed length and never leaves the process; SHA-256 over
  // secret, name and password is a fraction of the cost of a one-shot HMAC in OpenSSL 3, and
  // this runs on every authorised request.
  static EVP_MD* const sha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // Separates name from password, so that "ab" with "c" and "a" with "bc" give different digests.
  const char zero = '\0';
  const bool ok = ctx && sha256 && EVP_DigestInit_ex(ctx, sha256, nullptr) == 1 &&
                  EVP_DigestUpdate(ctx, cacheKey_.data(), cacheKey_.size()) == 1 &&
                  EVP_DigestUpdate(ctx, username.data(), username.size()) == 1 &&
                  EVP_DigestUpdate(ctx, &zero, 1) == 1 &&
                  EVP_DigestUpdate(ctx, password.data(), password.size()) == 1 &&
                  EVP_DigestFinal_ex(ctx, out, &len) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) throw std::runtime_error("SHA-256 is not available");
  return std::string(reinterpret_cast<const char*>(out), len);
}

// Counts events per key in windows of one minute; the caller must hold mutex_. With add the event
// is counted first and the limit itself still passes: at 60, the 60th sign-up is allowed and the
// 61st is not. Without add it only asks whether the limit is used up: at 10, ten failures are
// enough to refuse the next login.
bool Authenticator::overLimit(std::unordered_map<std::string, Window>& map, const std::string& key,
                              int limit, bool add) {
  auto now = std::chrono::steady_clock::now();
  // The sweep runs before w is taken, because erasing that entry would leave the reference
  // dangling. Entries still inside their minute stay.
  if (map.size() > kMaxLimitEntries) {
    for (auto it = map.begin(); it != map.end();)
      it = now - it->second.start > std::chrono::minutes(1) ? map.erase(it) : std::next(it);
  }
  Window& w = map[key];
  if (now - w.start > std::chrono::minutes(1)) w = Window{now, 0};
  if (add) ++w.count;
  return w.count > limit || (!add && w.count >= limit);
}

// A remembered pair is accepted before the limits are read, so failures by others do not shut out
// a player whose login is cached. A success does not reset the counters; they lapse with their
// minute.
Authenticator::Verdict Authenticator::verify(const Account& account, const std::string& password,
                                             const std::string& address) {
  const std::string digest = cacheDigest(account.username, password);
  {
    std::lock_guard lock(mutex_);
    auto it = verified_.find(account.username);
    if (it != verified_.end() && equalConstantTime(it->second, digest)) return Verdict::Ok;
    // Guessing is held back before any hash is computed.
    if (overLimit(accountFailures_, account.username, options_.failuresPerAccountPerMinute,
                  false) ||
        overLimit(addressFailures_, address, options_.failuresPerAddressPerMinute, false))
      return Verdict::Limited;
  }
  // "pbkdf2-sha256$iterations$salt$hash"
  const std::string& h = account.passwordHash;
  // In "pbkdf2-sha256$100000$..." a is 13 and b is 20. A stored text of another form leaves ok
  // false and counts as a failed login.
  size_t a = h.find('$'), b = h.find('$', a + 1), c = h.find('$', b + 1);
  bool ok = false;
  if (a != std::string::npos && b != std::string::npos && c != std::string::npos &&
      h.substr(0, a) == "pbkdf2-sha256") {
    int iterations = std::atoi(h.substr(a + 1, b - a - 1).c_str());
    // Uses the iterations and salt of the stored hash, so accounts keep working after the setting
    // for new hashes changes.
    if (iterations > 0)
      ok = equalConstantTime(hashPassword(password, h.substr(b + 1, c - b - 1), iterations), h);
  }
  std::lock_guard lock(mutex_);
  if (ok) {
    // Dropping everything bounds the memory; each player then pays for one full hash at the next
    // login.
    if (verified_.size() >= kMaxCacheEntries) verified_.clear();
    verified_[account.username] = digest;
    return Verdict::Ok;
  }
  overLimit(accountFailures_, account.username, options_.failuresPerAccountPerMinute, true);
  overLimit(addressFailures_, address, options_.failuresPerAddressPerMinute, true);
  return Verdict::Wrong;
}

// Looks only in the cache and never runs PBKDF2. False means the pair is not remembered, not that
// the password is wrong.
bool Authenticator::known(const std::string& username, const std::string& password) {
  const std::string digest = cacheDigest(username, password);
  std::lock_guard lock(mutex_);
  auto it = verified_.find(username);
  return it != verified_.end() && equalConstantTime(it->second, digest);
}

// Refused attempts are counted as well.
bool Authenticator::allowSignup(const std::string& address) {
  std::lock_guard lock(mutex_);
  return !overLimit(signups_, address, options_.signupsPerAddressPerMinute, true);
}

}  // namespace longgu::server
