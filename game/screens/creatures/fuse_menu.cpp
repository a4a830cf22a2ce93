/*
 * Builds the fusion half of the popup on top of the shared building panel and runs the transfer.
 * Both choices are read from session slots in Helper: selectCreature for the receiver and
 * fuseCreatureList for the ids to consume. initCreatureSide turns them into heads and a preview,
 * the picking callbacks leave for the list screens, and btnTransferCallback applies the fusion to
 * a loaded profile, saves it and schedules reDt to swap in a new popup. Once a scene change or a
 * rebuild is under way, leaving_ makes the picking and transfer callbacks ignore taps.
 */
#include "game/screens/creatures/fuse_menu.h"

#include "engine/core/director.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_layer.h"
#include "game/model/records.h"
#include "game/screens/creatures/fuse_select_box.h"
#include "game/screens/screens.h"
#include "game/screens/shop/shop_popup.h"
#include "game/screens/tap.h"
#include "game/screens/ui/view_popup_helper.h"
#include "game/services/helper.h"
#include "game/services/user_profile_manager.h"

namespace {

const BuildingMenu::Kind kFuse{"fuse", buildingrow::kFuse, FuseMenu::kLayout, true, true};

// The large head of a species, the same frame pressed and not.
std::string bigHead(int species) { return Helper::getCreatureNameEn(species, "head_", "_L.png"); }

}  // namespace

FuseMenu::FuseMenu() : BuildingMenu(kFuse) { setName("FuseMenu"); }

const kit::WidgetTable<BuildingMenu>& FuseMenu::widgetTable() {
  static const kit::WidgetTable<BuildingMenu> table =
      makeTable(kFuse, {{"transfer_Button", "Button"},
                        {"consumeMonster_Button", "Button"},
                        {"expMonster_Button", "Button"},
                        {"exp_TextArea", "TextArea"},
                        {"gold_TextArea", "TextArea"},
                        {"beforeLv_TextArea", "TextArea"},
                        {"afterLv_TextArea", "TextArea"}});
  return table;
}

// initLayer comes first because initCreatureSide works on the loaded widgets and returns at once
// when there is no root widget.
eng::RefPtr<FuseMenu> FuseMenu::create() {
  auto menu = eng::make<FuseMenu>();
  menu->initLayer();
  menu->initCreatureSide();
  return menu;
}

void FuseMenu::initCreatureSide() {
  if (!getRootWidget()) return;
  kit::onTap(widget("transfer_Button"), [this](eng::Node* s) { btnTransferCallback(s); },
             {false, false});
  kit::onTap(widget("consumeMonster_Button"),
             [this](eng::Node* s) { btnConsumeMonsterCallback(s); }, {false, false});
  kit::onTap(widget("expMonster_Button"), [this](eng::Node* s) { btnExpMonsterCallback(s); },
             {false, false});
  for (const char* t : {"exp_TextArea", "gold_TextArea"}) screens::setText(widget(t), "");

  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  // The receiver as stored now (a transfer or an evolution may have changed it).
  eng::RefPtr<OwnedCreature>& chosen = Helper::selectCreature();
  // chosen refers to the session slot itself, so assigning the stored creature refreshes the
  // session as well. A receiver whose id is not found in the profile stays as it was.
  if (chosen) {
    if (eng::RefPtr<OwnedCreature> stored = Helper::getCreatureFromId(*p, chosen->id))
      chosen = stored;
  }
  const OwnedCreature* r = chosen.get();
  std::string& selection = Helper::fuseCreatureList();
  const float multiplier = rules::fuseMultiplier(Helper::data(), p->buildingFuse);
  // Puts the creature's head in place of the receiver button; both open the same picker. It
  // dereferences r, so it may be called only with a receiver chosen.
  auto showReceiver = [&](int afterLevel) {
    widget("expMonster_Button")->setVisible(false);
    widget("expMonster_Button")->setTouchEnabled(false);
    screens::setText(widget("beforeLv_TextArea"), "Lv " + Helper::intToString(r->level));
    screens::setText(widget("afterLv_TextArea"), "Lv " + Helper::intToString(afterLevel));
    addCreatureHead(*r);
  };
  preview_ = rules::FusePreview{};
  if (!selection.empty()) {
    // The receiver cannot be consumed by its own fusion. If it was the sole entry, the selection
    // is now empty and the popup shows the same level before and after, with exp and gold left
    // blank.
    if (r) selection = rules::removeFromSelection(selection, r->id);
    if (selection.empty()) {
      if (r) showReceiver(r->level);
      return;
    }
    // r may be null here: exp and gold are still filled in from the preview, while the level
    // labels are left alone.
    preview_ = rules::fusePreview(Helper::data(), *p->creatureList, selection, r, multiplier);
    const int n = static_cast<int>(preview_.consumed.size());
    // Places are worked out for all n consumed ids, so an id not found in the profile leaves a gap
    // instead of shifting the other heads.
    for (int i = 0; i < n; ++i)
      if (eng::RefPtr<OwnedCreature> c = Helper::getCreatureFromId(*p, preview_.consumed[i]))
        addCreatureHeadList(*c, {static_cast<float>(rules::fuseHeadX(n, i)),
                                 static_cast<float>(rules::kFuseHeadY)});
    screens::setText(widget("exp_TextArea"), Helper::intToString(preview_.exp));
    screens::setText(widget("gold_TextArea"), Helper::intToString(preview_.gold));
    if (n > 0) {
      widget("consumeMonster_Button")->setVisible(false);
      widget("consumeMonster_Button")->setTouchEnabled(false);
    }
    if (r) showReceiver(preview_.afterLevel);
  } else if (r) {
    showReceiver(r->level);
  }
}

void FuseMenu::addCreatureHead(const OwnedCreature& creature) {
  const std::string head = bigHead(creature.category);
  auto button = eng::Button::create(head, head, "", eng::TextureResType::Plist);
  button->setName("receiverHead_Button");
  button->setPosition(730, 295);
  button->setTouchEnabled(true);
  kit::onTap(button.get(), [this](eng::Node* s) { btnExpMonsterCallback(s); }, {false, false});
  getUILayer()->addWidget(button);
  button->setTag(kReceiverHeadTag);
}

// The consumed heads share one name, tag and callback. Tapping one reopens the list with the whole
// selection cleared; it does not remove just that creature.
void FuseMenu::addCreatureHeadList(const OwnedCreature& creature, eng::Vec2 position) {
  const std::string head = bigHead(creature.category);
  auto button = eng::Button::create(head, head, "", eng::TextureResType::Plist);
  button->setName("consumedHead_Button");
  button->setPosition(position);
  button->setTouchEnabled(true);
  kit::onTap(button.get(), [this](eng::Node* s) { btnConsumeMonsterCallback(s); }, {false, false});
  getUILayer()->addWidget(button);
  button->setTag(kConsumedHeadTag);
}

// leaving_ is set only once the scene exists, so a failed lookup leaves the popup usable.
void FuseMenu::leaveTo(const char* which) {
  eng::RefPtr<eng::Scene> next = screens::sceneNamed(which);
  if (!next) return;
  leaving_ = true;
  ViewPopupHelper::sceneTransition(next);
}

// The stage makes SelectBox::closeCallback return to the hub. The consumed list is kept, and
// initCreatureSide takes the receiver out of it if it was ticked before.
void FuseMenu::btnExpMonsterCallback(eng::Node*) {
  if (leaving_) return;
  screens::clickSound();
  Helper::selectStage() = kStage;
  leaveTo("SelectBox");
}

// The list screen opens with nothing ticked, so the session list is emptied to match. isSelect
// makes a tap there tick a creature instead of opening its details.
void FuseMenu::btnConsumeMonsterCallback(eng::Node*) {
  if (leaving_) return;
  screens::clickSound();
  Helper::selectStage() = kStage;
  Helper::fuseCreatureList().clear();
  Helper::isSelect() = true;
  leaving_ = true;
  ViewPopupHelper::sceneTransition(FuseSelectBox::scene());
}

// Works on a freshly loaded profile and saves it only on kDone. A lack of gold gives a message and
// the other results return silently; leaving_ is still false then, so the player can try again.
void FuseMenu::btnTransferCallback(eng::Node*) {
  if (leaving_) return;
  screens::clickSound();
  eng::RefPtr<OwnedCreature> r = Helper::selectCreature();
  std::string& selection = Helper::fuseCreatureList();
  if (r) selection = rules::removeFromSelection(selection, r->id);
  if (selection.empty() || !r) return;
  eng::RefPtr<UserProfile> p = UserProfileManager::loadProfile();
  const float multiplier = rules::fuseMultiplier(Helper::data(), p->buildingFuse);
  const rules::FuseOutcome out =
      rules::fuse(Helper::data(), *p->creatureList, p->gold, selection, r->id, multiplier);
  if (out.result == rules::FuseResult::kNoGold) {
    shoppopup::message(this, kNoGold);
    return;
  }
  if (out.result != rules::FuseResult::kDone) return;
  ViewPopupHelper::addParticles(this, getUILayer()->getPosition() + eng::Vec2(720, 290),
                                "Particles/fuse_transfer.plist");
  UserProfileManager::saveProfile(p.get());
  // Points the session at the receiver as the fusion left it. With the consumed ids dropped too,
  // the popup built by reDt shows the receiver alone.
  Helper::selectCreature() = Helper::getCreatureFromId(*p, r->id);
  selection.clear();
  leaving_ = true;
  ViewPopupHelper::unTouch(this);
  scheduleOnce([this](float dt) { reDt(dt); }, kRebuildDelay, "fuseRebuild");
}

// keep holds a reference through the removal, which could otherwise free this popup inside its own
// method. The new popup takes over the tag and z-order, so lookups and layering stay the same.
void FuseMenu::reDt(float) {
  eng::RefPtr<FuseMenu> keep(this);
  eng::Node* parent = getParent();
  if (!parent) return;
  auto fresh = create();
  fresh->setTag(getTag());
  parent->addChild(fresh, getLocalZOrder());
  removeFromParentAndCleanup(true);
}

// Forgets the receiver, the list and the stage before the base class closes the popup, so the next
// opening starts blank.
void FuseMenu::closeCallback(eng::Node* sender) {
  Helper::fuseCreatureList().clear();
  Helper::selectCreature() = nullptr;
  Helper::selectStage().clear();
  BuildingMenu::closeCallback(sender);
}
