/*
 * Ties the rest of the game to one current session and the services it owns. Callers asking for
 * the current session get the installed one, or a default built on first use. A scope installs its
 * session and restores the earlier one when it ends. Profile values and requests pass through the
 * session's store and server, which fall back to the engine's own when the options name none.
 */
#include "game/services/session.h"

#include <utility>

#include "engine/assets/particle_system.h"
#include "engine/services/settings_store.h"

namespace {

Session* gCurrent = nullptr;

Session& defaultSession() {
  static Session session;
  return session;
}

}  // namespace

bool SettingsProfileStore::getBool(const std::string& key) const { return store().getBool(key); }
int SettingsProfileStore::getInt(const std::string& key) const { return store().getInt(key); }
double SettingsProfileStore::getDouble(const std::string& key) const {
  return store().getDouble(key);
}
std::string SettingsProfileStore::getString(const std::string& key) const {
  return store().getString(key);
}
void SettingsProfileStore::setBool(const std::string& key, bool v) { store().setBool(key, v); }
void SettingsProfileStore::setInt(const std::string& key, int v) { store().setInt(key, v); }
void SettingsProfileStore::setDouble(const std::string& key, double v) {
  store().setDouble(key, v);
}
void SettingsProfileStore::setString(const std::string& key, const std::string& v) {
  store().setString(key, v);
}
bool SettingsProfileStore::flush() { return store().flush(); }
// Looked up on every call, so without a store of its own the profile follows whichever shared
// store is in place at that moment.
eng::SettingsStore& SettingsProfileStore::store() const {
  return store_ ? *store_ : eng::SettingsStore::shared();
}

std::string SettingsProfileStore::lastError() const { return store().lastError(); }
bool SettingsProfileStore::hasPending() const { return store().pendingCount() > 0; }

void HttpServerClient::send(eng::HttpRequest request, Handler handler) {
  eng::HttpClient::shared().send(std::move(request), std::move(handler));
}

Session::Session() : Session(Options{}) {}

// Gaps in the options are filled here, because the accessors dereference all three pointers
// without a check.
Session::Session(Options options)
    : data_(options.data ? std::move(options.data) : GameData::empty()),
      store_(options.store ? std::move(options.store) : std::make_unique<SettingsProfileStore>()),
      server_(options.server ? std::move(options.server) : std::make_unique<HttpServerClient>()) {}

Session::~Session() {
  if (gCurrent == this) gCurrent = nullptr;
}

void Session::setData(std::shared_ptr<const GameData> data) {
  data_ = data ? std::move(data) : GameData::empty();
}

// The new tables replace the old only after `change` returns. References taken from data() earlier
// last only while someone still holds the old tables.
void Session::changeData(const std::function<void(GameData&)>& change) {
  auto copy = std::make_shared<GameData>(*data_);
  change(*copy);
  data_ = std::move(copy);
}

int Session::addSaveObserver(SaveObserver observer) {
  int id = nextObserver_++;
  observers_.emplace_back(id, std::move(observer));
  return id;
}

void Session::removeSaveObserver(int id) {
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

// Observers run in the order they were added; one that adds or removes observers here would
// invalidate the loop.
void Session::notifySaved(const UserProfile& profile) const {
  for (const auto& [id, observer] : observers_) observer(profile);
}

Session& Session::current() { return gCurrent ? *gCurrent : defaultSession(); }

Session* Session::install(Session* session) { return std::exchange(gCurrent, session); }

SessionScope::SessionScope(Session::Options options)
    : SessionScope(std::make_unique<Session>(std::move(options))) {}

SessionScope::SessionScope(std::unique_ptr<Session> session)
    : session_(std::move(session)), previous_(Session::install(session_.get())) {}

// Restoring comes first, so the session is no longer current while it is destroyed. Nested scopes
// must end in reverse order.
SessionScope::~SessionScope() {
  Session::install(previous_);
  session_.reset();
}
