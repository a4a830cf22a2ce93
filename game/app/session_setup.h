#pragma once
// How the application makes a player's session: the given data and services, with the
// application's observers installed ("a save posts the profile" while online).

#include <memory>

#include "game/services/session.h"

std::unique_ptr<Session> createSession(Session::Options options);
// The observers alone, for a session made elsewhere.
void installSessionObservers(Session& session);
