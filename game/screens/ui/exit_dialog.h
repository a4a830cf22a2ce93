#pragma once
// The platform's exit dialog on a desktop: the game's question dialog over the running scene.

#include <functional>
#include <string>

// Asks `question` over the running scene; `yes` runs only when the player confirms.
void askOverRunningScene(const std::string& question, std::function<void()> yes);
