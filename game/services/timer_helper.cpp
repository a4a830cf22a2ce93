#include "game/services/timer_helper.h"

#include <climits>
#include <cmath>
#include <string>

#include "engine/core/director.h"
#include "engine/services/log.h"
#include "game/rules/time_texts.h"
#include "game/services/credentials.h"
#include "game/services/helper.h"
#include "game/services/online_helper.h"
#include "game/services/user_profile_manager.h"

std::string Helper::timeFormat(int minutes, int seconds) {
  return rules::timeFormat(minutes, seconds);
}

namespace {

constexpr int kMineBase = 22;
constexpr int kNestBase = 44;

// Profile fields hold whole seconds as 32-bit integers (until 2038); never wrap.
int toField(rules::Seconds t) {
  if (t > INT_MAX) return INT_MAX;
  if (t < INT_MIN) return INT_MIN;
  return static_cast<int>(t);
}

rules::Seconds fromTime(double t) {
  if (!std::isfinite(t)) return 0;
  return static_cast<rules::Seconds>(std::trunc(t));
}

// The interval of the building's current level row, in whole seconds; 0 without a row.
rules::Seconds intervalOf(int base, int level) {
  const BuildingBaseData* row = Helper::buildingData(base + level);
  return row ? rules::buildingInterval(row->value) : 0;
}

}  // namespace

TimerHelper::~TimerHelper() {
  if (scheduledOn_ && scheduledOn_ == eng::Director::current())
    eng::Director::shared().getScheduler().unschedule(kTimerKey, this);
}

TimerHelper* TimerHelper::sharedTimerHelper() {
  TimerState& s = state();
  if (!s.singleton) {
    s.singleton = std::make_shared<TimerHelper>();
    s.isLoad = false;
    s.isMineRecoverTime = false;
    s.isNestRecoverTime = false;
  }
  return s.singleton.get();
}

void TimerHelper::httpPost(TimerHelper* target, Handler handler, int) {
  Handler guarded = target ? target->answers_.guard(std::move(handler)) : std::move(handler);
  OnlineHelper::send(OnlineHelper::getServerTime(), nullptr, std::move(guarded));
}

void TimerHelper::reRefTime() {
  const std::string type = reRefType();
  httpPost(
      this, [this, type](const eng::HttpResponse* response) { onGetTimeResponse(type, response); },
      0);
}

void TimerHelper::onGetTimeResponse(const std::string& type, const eng::HttpResponse* response) {
  std::string body;
  if (OnlineHelper::readAnswer(response, &body) != OnlineHelper::Answer::Ok) return;
  std::optional<rules::Seconds> time = rules::parseServerTime(body);
  if (!time) {
    eng::log("server time answer is not a time: %s", body.substr(0, 64).c_str());
    return;
  }
  const rules::Seconds now = *time;
  eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
  if (type == "MineRecover") {
    const rules::Seconds interval = intervalOf(kMineBase, profile->buildingMine);
    profile->isMineCanDraw = 0;
    profile->buildingMineRecover = toField(now + interval);
    mineRecoverTime() = static_cast<double>(interval);
    httpSetRefTime(now, interval, *profile, "buildingMineRecover");
  } else if (type == "NestRecover") {
    const rules::Seconds interval = intervalOf(kNestBase, profile->buildingNest);
    profile->isNestCanDraw = 0;
    profile->buildingNestRecover = toField(now + interval);
    nestRecoverTime() = static_cast<double>(interval);
    httpSetRefTime(now, interval, *profile, "buildingNestRecover");
  } else if (type == "EnergyRecover") {
    profile->energyRecover = toField(now + rules::kEnergyPeriod);
    energyRecoverTime() = static_cast<double>(rules::kEnergyPeriod);
  }
  if (type == "All") {
    isLoad() = false;
    loadRecover(profile.get(), now);
  } else {
    UserProfileManager::saveProfile(profile.get());
  }
  if (reRefType() == type) reRefType().clear();
}

void TimerHelper::loadRecover(UserProfile* profile, rules::Seconds now) {
  if (!profile || isLoad()) return;
  rules::RecoveryFields f;
  f.energy = profile->energy;
  f.energyRecover = profile->energyRecover;
  f.buildingNestRecover = profile->buildingNestRecover;
  f.isNestCanDraw = profile->isNestCanDraw;
  f.buildingMineRecover = profile->buildingMineRecover;
  f.isMineCanDraw = profile->isMineCanDraw;
  rules::CatchUp out = rules::catchUp(f, fromTime(profile->createTime), now, state().countdowns);
  profile->energy = out.fields.energy;
  profile->energyRecover = toField(out.fields.energyRecover);
  profile->buildingNestRecover = toField(out.fields.buildingNestRecover);
  profile->isNestCanDraw = out.fields.isNestCanDraw;
  profile->buildingMineRecover = toField(out.fields.buildingMineRecover);
  profile->isMineCanDraw = out.fields.isMineCanDraw;
  state().countdowns = out.countdowns;
  profile->modifiTime = profile->loginTime;
  isLoad() = true;
  UserProfileManager::saveProfile(profile);
  startCountdown();
}

void TimerHelper::startCountdown() {
  eng::Director& director = eng::Director::shared();
  director.getScheduler().schedule([this](float dt) { timerCallback(dt); }, this, kTimerKey, 1.0f,
                                   eng::kRepeatForever, 0, false);
  scheduledOn_ = &director;
}

void TimerHelper::timerCallback(float) {
  if (!isLoad()) return;
  const double scale = eng::Director::shared().getScheduler().getTimeScale();
  const double step = rules::tickStep(scale);

  rules::EnergyTick energy = rules::tickEnergy(energyRecoverTime(), step);
  energyRecoverTime() = energy.remaining;
  if (energy.due) {
    eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
    const rules::Seconds old = profile->energyRecover;
    rules::EnergyPoint point = rules::payEnergyPoint(profile->energy, old);
    profile->energy = point.energy;
    profile->energyRecover = toField(point.energyRecover);
    httpSetRefTime(old, rules::kEnergyPeriod, *profile, "energyRecover");
    UserProfileManager::saveProfile(profile.get());
  }

  // A draw or refresh restarts its countdown; its new due time comes with the time answer that
  // the draw asked for (the due time stored now may still be the old one).
  struct Building {
    bool& flag;
    double& remaining;
    int base;
    int UserProfile::*level;
  } buildings[] = {{isMineRecoverTime(), mineRecoverTime(), kMineBase, &UserProfile::buildingMine},
                   {isNestRecoverTime(), nestRecoverTime(), kNestBase, &UserProfile::buildingNest}};
  for (Building& b : buildings) {
    if (b.flag) {
      b.flag = false;
      eng::RefPtr<UserProfile> profile = UserProfileManager::loadProfile();
      if ((*profile).*b.level < 1) continue;
      b.remaining = static_cast<double>(intervalOf(b.base, (*profile).*b.level));
      UserProfileManager::saveProfile(profile.get());
    } else {
      b.remaining = rules::tickBuilding(b.remaining, step);
    }
  }

  rules::tickGifts(state().countdowns, step);
}

void TimerHelper::checkDayAfterDay(rules::Seconds now, rules::Seconds lastLoginTime,
                                   UserProfile* profile) {
  if (!profile) return;
  rules::DayChange day =
      rules::checkDayAfterDay(now, lastLoginTime, profile->levelTimes, profile->loginDayNumber);
  profile->levelTimes = day.levelTimes;
  profile->loginDayNumber = day.loginDayNumber;
  isAfterDay() = day.newDay;
  if (day.newDay) Session::current().pvpRecoverEnery = true;
}

void TimerHelper::httpSetRefTime(rules::Seconds oldTime, rules::Seconds interval,
                                 const UserProfile& profile, const std::string& key) {
  if (!Helper::isOnline()) return;
  eng::HttpRequest request = OnlineHelper::setRecoverTime(profile.username, key, oldTime, interval);
  online::authorize(request, profile.username, profile.password);
  OnlineHelper::send(std::move(request), nullptr,
                     [](const eng::HttpResponse* response) { OnlineHelper::readAnswer(response); });
}

std::string TimerHelper::energyTime(double seconds) { return rules::energyTime(seconds); }

std::string TimerHelper::mineTime(double seconds, int) {
  return rules::buildingTimeFormat(static_cast<long long>(std::trunc(std::max(seconds, 0.0))));
}

std::string TimerHelper::nestTime(double seconds, int) { return mineTime(seconds); }
