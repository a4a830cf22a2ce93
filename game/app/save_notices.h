#pragma once
// What the player is told about the save, as a Confirm over the running screen: a save that
// failed (with a retry), a profile put back from the last good copy, a profile that could not
// be recovered. The application installs it on the store it opens.

#include <string>

#include "engine/services/settings_store.h"

namespace SaveNotices {

inline constexpr const char* kSaveFailed = "存档失败，请检查存储空间！";
inline constexpr const char* kRestored = "存档已损坏，已恢复到上次保存的进度。";
inline constexpr const char* kLost = "存档已损坏且无法恢复，已开始新游戏，旧存档已保留。";
inline constexpr const char* kUnreadable = "存档无法读取，请检查存储权限！";
// Name of the dialog, so that one failure shows one dialog.
inline constexpr const char* kDialogName = "SaveNotice_Confirm";

// Every failed flush of `store` puts up kSaveFailed (a question: confirm retries the save at
// once; either way the writes stay pending and the next save retries them).
void install(eng::SettingsStore& store);
// The text opening the store asks the player to read, or empty.
std::string openMessage(const eng::SettingsStore& store);
// Shows openMessage (or kSaveFailed when a save has failed before any screen ran) over the
// running scene. Returns the text shown, or empty.
std::string showOpenReport(eng::SettingsStore& store);
// Shows `text` over the running scene (nothing without one). A question when `retry` is set.
bool show(const std::string& text, eng::SettingsStore* retry);

}  // namespace SaveNotices
