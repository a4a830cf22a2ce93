#include "game/screens/battle/creature_actor.h"

#include "engine/assets/armature_data.h"
#include "engine/services/log.h"
#include "game/model/decimal.h"
#include "game/screens/battle/abilities.h"
#include "game/services/helper.h"

namespace {

double real(const CreatureEntryMap& map, const char* key) {
  auto it = map.find(key);
  return it == map.end() ? 0.0 : decimal::toDouble(it->second);
}

}  // namespace

CreatureActor::CreatureActor(int slot, const std::string& entry, int side, int x, int flagLevel) {
  build(slot, entry, side, x, flagLevel);
}

eng::Armature* CreatureActor::armature() const { return dynamic_cast<eng::Armature*>(view.get()); }

const std::string& CreatureActor::animationName() const {
  // Asked every frame of an attack; the species never changes within a battle.
  if (animationCategory_ != category) {
    animationCategory_ = category;
    const CreatureBaseData* data = Helper::creatureData(category);
    animationName_ = data ? data->nameEn : std::string();
    Helper::string_replace(animationName_, "+", "");
  }
  return animationName_;
}

void CreatureActor::build(int slot, const std::string& entry, int s, int x, int flagLevel) {
  placeX = x;
  placeY = kPlaceY;
  location = slot;
  side = s;

  CreatureEntryMap map = getUserCreatureDataSingle(entry);
  category = Helper::saturatingInt(real(map, "category"));
  const CreatureBaseData* data = Helper::creatureData(category);
  if (!data) {
    // Bad input: the actor keeps its defaults and has no ability, so it never strikes.
    eng::log("CreatureActor: species %d has no record (entry \"%s\")", category, entry.c_str());
    id = map.count("id") ? map["id"] : id;
    return;
  }
  skillChance = data->skillChance;

  double lv = real(map, "level");
  double hpPoints = real(map, "addHp");
  double damagePoints = real(map, "addDamage");
  double speedPoints = real(map, "addSpeed");
  level = Helper::saturatingInt(lv);
  addHp = Helper::saturatingInt(hpPoints);
  addDamage = Helper::saturatingInt(damagePoints);
  addSpeed = Helper::saturatingInt(speedPoints);

  double stamina = data->stamina + static_cast<double>(data->staminaGrowth) * lv + hpPoints;
  maxHp = Helper::coventHp(Helper::saturatingInt(stamina));
  setHp(maxHp);
  float speed =
      static_cast<float>(data->speed + static_cast<double>(data->speedGrowth) * lv + speedPoints);
  interval = Helper::saturatingInt(1.0 / Helper::coventSpeed(speed) * 100);
  attack = Helper::saturatingInt(data->attack + static_cast<double>(data->attackGrowth) * lv +
                                 damagePoints);

  id = map["id"];

  std::string name = animationName();
  eng::ArmatureDataManager::shared().addArmatureFileInfo("creature_animation/" + name +
                                                         ".ExportJson");
  eng::RefPtr<eng::Armature> arm = eng::Armature::create(name);
  arm->getAnimation()->play(name + "_stand");
  arm->setPosition(static_cast<float>(Ability::offsetX() + x), static_cast<float>(kPlaceY));
  view = arm;

  ability = abilityFor(category, this);
  applySpeciesModifier();
  if (side == 0) {
    view->setScaleX(-1);
    applyFlagBonus(flagLevel);
  }
}

eng::RefPtr<Ability> CreatureActor::abilityFor(int species, AttackActor* o) {
  using eng::make;
  switch (species) {
    case 0:
    case 1:
    case 12:
    case 13:
      return make<Ability>(o);
    case 2:
    case 4:
      return make<AttackBack>(2, o);
    case 3:
      return make<OutburstOfPotential>(0.3, 10, o);
    case 5:
      return make<OutburstOfPotential>(0.5, 10, o);
    case 6:
    case 7:
    case 9:
    case 11:
      return make<AttackLocation>(o);
    case 8:
      return make<Collapsar>(30, o);
    case 10:
      return make<Collapsar>(70, o);
    case 14:
      return make<CurePercentHp>(0.1, o);
    case 15:
      return make<Explosion>(0.15, o);
    case 16:
      return make<CurePercentHp>(0.15, o);
    case 17:
      return make<Explosion>(0.25, o);
    case 18:
      return make<MaxHpHurt>(0.03, o);
    case 19:
      return make<MaxHpHurt>(0.04, o);
    case 20:
      return make<MaxHpHurt>(0.06, o);
    case 22:
      return make<MaxHpHurt>(0.08, o);
    case 21:
      return make<CurePercentDamage>(0.6, o);
    case 23:
      return make<CurePercentDamage>(0.8, o);
    case 24:
      return make<SpeedDown>(0.8, 10, o);
    case 25:
      return make<SpeedDown>(0.65, 10, o);
    case 26:
      return make<IceRage>(0.5, o);
    case 28:
      return make<IceRage>(0.4, o);
    case 27:
      return make<Bloodlust>(0.5, 10, o);
    case 29:
      return make<Bloodlust>(0.4, 10, o);
    case 30:
    case 31:
    case 32:
    case 34:
      return make<AttackBack>(1, o);
    case 33:
      return make<SoulPower>(0.1f, o);
    case 35:
      return make<SoulPower>(0.2f, o);
    case 36:
      return make<AttackAll>(0.3, o);
    case 37:
      return make<AttackAll>(0.4, o);
    case 39:
      return make<AttackAll>(0.5, o);
    case 41:
      return make<AttackAll>(0.6, o);
    case 38:
      return make<Chakra>(1.0, o);
    case 40:
      return make<Chakra>(1.2, o);
    case 42:
    case 43:
    case 44:
    case 46:
      return make<AttackLast>(o);
    case 45:
      return make<Illusion>(0.1, o);
    case 47:
      return make<Illusion>(0.15, o);
    case 48:
    case 49:
    case 50:
    case 51:
      return make<QuantumCannon>(o);
    case 52:
      return make<MoonHealing>(1.0, o);
    case 53:
      return make<MoonHealing>(1.15, o);
    case 54:
      return make<MoonHealing>(1.3, o);
    case 55:
      return make<MoonHealing>(1.5, o);
    case 56:
    case 57:
    case 58:
    case 59:
      return make<AttackLocation>(o);
    case 60:
      return make<Brutal>(0.2, o);
    case 61:
      return make<Brutal>(0.25, o);
    case 62:
      return make<Brutal>(0.3, o);
    case 63:
      return make<Brutal>(0.35, o);
    case 64:
      return make<Protect>(0.15f, o);
    case 65:
      return make<Protect>(0.2f, o);
    case 66:
      return make<Protect>(0.25f, o);
    case 67:
      return make<Protect>(0.3f, o);
    case 68:
      return make<Lol>(0.5f, o);
    case 69:
      return make<Lol>(0.55f, o);
    case 70:
      return make<Lol>(0.6f, o);
    case 71:
      return make<Lol>(0.65f, o);
    case 72:
    case 73:
    case 74:
    case 75:
      return make<AttackBack>(1, o);
    default:
      break;
  }
  if (species >= 76 && species < 92) return make<Ability>(o);
  return nullptr;
}

void CreatureActor::applySpeciesModifier() {
  double attackK = 0, intervalK = 0, hpK = 0;
  switch (category) {
    case 0:
      attackK = 0.1;
      break;
    case 1:
      attackK = 0.15;
      break;
    case 2:
    case 3:
      attackK = 0.2;
      break;
    case 4:
    case 5:
      attackK = 0.25;
      break;
    case 9:
      intervalK = 0.4;
      break;
    case 11:
      intervalK = 0.6;
      break;
    case 32:
      hpK = 0.2;
      break;
    case 34:
      hpK = 0.3;
      break;
    case 44:
      hpK = 0.1;
      break;
    case 46:
      hpK = 0.15;
      break;
    case 48:
      intervalK = 0.15;
      break;
    case 49:
      intervalK = 0.2;
      break;
    case 50:
      intervalK = 0.25;
      break;
    case 51:
      intervalK = 0.3;
      break;
    default:
      return;
  }
  if (attackK != 0)
    attack =
        Helper::saturatingInt(static_cast<double>(attack) + static_cast<int>(attack * attackK));
  if (intervalK != 0) interval = interval - interval * intervalK;
  if (hpK != 0) {
    maxHp = Helper::saturatingInt(maxHp + static_cast<double>(static_cast<int>(maxHp * hpK)));
    hp = maxHp;
  }
}

void CreatureActor::applyFlagBonus(int flagLevel) {
  const BuildingBaseData* row = Helper::buildingData(flagLevel + 11);
  if (!row) {
    eng::log("CreatureActor: no flag building row for level %d; no bonus", flagLevel);
    return;
  }
  float b = row->value;
  float grown = static_cast<float>(maxHp) * (1 + b);
  maxHp = Helper::saturatingInt(grown);
  hp = maxHp;
  interval = interval - interval * b;
  float fa = static_cast<float>(attack);
  float extra = fa * b;
  attack = Helper::saturatingInt(fa + extra);
}
