#include "game/model/creature_codec.h"

#include <charconv>

#include "engine/services/json.h"
#include "engine/services/log.h"
#include "game/model/decimal.h"
#include "game/model/text_helper.h"

std::string CreatureCodec::encode(const CreatureRoster* array) {
  std::string text;
  if (!array) return text;
  // Every save writes the whole roster, which grows for as long as the player farms: the
  // figures go straight into the text (plain decimal, as "%d" writes them).
  text.reserve(array->size() * 32);
  char figure[16];
  for (const auto& c : *array) {
    text += c->id;
    for (int v : {c->category, c->level, c->location, c->addDamage, c->addHp, c->addSpeed, c->ex}) {
      text += '_';
      text.append(figure, std::to_chars(figure, figure + sizeof figure, v).ptr);
    }
    text += ';';
  }
  return text;
}

eng::RefPtr<CreatureRoster> CreatureCodec::decode(const std::string& text) {
  auto roster = eng::make<CreatureRoster>();
  size_t index = 0;
  for (const std::string& piece : TextHelper::splitString(text, ";")) {
    std::vector<std::string> f = TextHelper::splitString(piece, "_");
    ++index;
    if (f.size() < 8) {
      // Only this entry is unusable: stopping here would drop every later creature, and the
      // next save would make that loss permanent. The piece goes to the log to be recovered.
      eng::log("Error: creature list entry %zu \"%s\" has %zu fields, 8 expected; skipped", index,
               piece.c_str(), f.size());
      continue;
    }
    auto c = eng::make<OwnedCreature>();
    c->id = f[0];
    c->category = decimal::toInt(f[1]);
    c->level = decimal::toInt(f[2]);
    c->location = decimal::toInt(f[3]);
    c->addDamage = decimal::toInt(f[4]);
    c->addHp = decimal::toInt(f[5]);
    c->addSpeed = decimal::toInt(f[6]);
    c->ex = decimal::toInt(f[7]);
    // Edited stores, server copies and other players' teams are outside input.
    if (c->clampToLimits())
      eng::log("creature list entry %zu \"%s\": numbers brought into range", index,
               eng::textExcerpt(piece, 80).c_str());
    roster->push_back(c);
  }
  return roster;
}
