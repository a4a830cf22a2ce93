// Typed text: cleaning, character-counted max length, input method attachment and events.

#include <gtest/gtest.h>

#include "engine/testing/test_driver.h"
#include "engine/ui/ui.h"
#include "tests/support/param_name.h"

using namespace eng;

namespace {

// Feeds text to fields, first directly through insertText and later through the driver by widget
// name, and checks what is stored and which field holds the input method. In each table row "kept"
// counts characters, not bytes, and a maxLength of 0 runs without a limit. The later tests rely on
// one attachment being shared by all fields: attaching one detaches another, and destroying a
// field or taking it off the screen clears it.
struct TypingCase {
  const char* what;
  int maxLength;
  std::string typed;
  std::string text;
  size_t kept;
  bool stillAttached;
};

class Typing : public testing::TestWithParam<TypingCase> {};

TEST_P(Typing, KeepsWholeValidCharacters) {
  TestDriver driver;
  auto f = TextField::create();
  f->setMaxLength(GetParam().maxLength);
  f->setMaxLengthEnabled(GetParam().maxLength > 0);
  // Without this the field would refuse the text and insertText would return 0.
  f->attachWithIME();
  EXPECT_EQ(f->insertText(GetParam().typed), GetParam().kept) << GetParam().what;
  EXPECT_EQ(f->getStringValue(), GetParam().text) << GetParam().what;
  EXPECT_EQ(f->isAttachedWithIME(), GetParam().stillAttached) << GetParam().what;
}

// A lone \xe9 opens a three-byte character that never continues, so it is dropped. That literal is
// split because "a" and "b" are hex digits and would otherwise be read as part of the \xfe escape.
// A newline drops the rest of the text and also detaches the field.
INSTANTIATE_TEST_SUITE_P(
    Cases, Typing,
    testing::Values(TypingCase{"plain", 0, "abc", "abc", 3, true},
                    TypingCase{"control characters dropped", 0, "a\x01\tb\x7f", "ab", 2, true},
                    TypingCase{"cut by characters", 3, "龙骨玩家", "龙骨玩", 3, true},
                    TypingCase{"mixed cut", 4, "a龙b骨c", "a龙b骨", 4, true},
                    TypingCase{"invalid bytes dropped", 0,
                               "\xff\xfe"
                               "ab\xe9",
                               "ab", 2, true},
                    TypingCase{"overlong form dropped", 0, "\xc0\xafx", "x", 1, true},
                    TypingCase{"surrogate dropped", 0, "\xed\xa0\x80y", "y", 1, true},
                    TypingCase{"newline ends input", 0, "ab\ncd", "ab", 2, false}),
    testsupport::ReadableName());

TEST(TextField, OnlyTheAttachedFieldTakesInput) {
  TestDriver driver;
  auto a = TextField::create();
  auto b = TextField::create();
  std::vector<TextFieldEventType> events;
  a->addEventListenerTextField([&](Ref*, TextFieldEventType t) { events.push_back(t); });
  // A field that is not attached takes nothing and, as the list below shows, raises no event.
  EXPECT_EQ(a->insertText("x"), 0u);
  a->attachWithIME();
  EXPECT_EQ(TextField::attachedField(), a.get());
  EXPECT_TRUE(a->isFocused());
  a->insertText("龙a");
  a->deleteBackward();
  a->deleteBackward();  // removes the whole three-byte character
  EXPECT_EQ(a->getStringValue(), "");
  b->attachWithIME();  // takes the input away from a
  EXPECT_FALSE(a->isAttachedWithIME());
  EXPECT_EQ(TextField::attachedField(), b.get());
  // Two characters inserted in one call give a single InsertText event. The listener is on a
  // alone, so b attaching shows up only as a's detach.
  EXPECT_EQ(events,
            (std::vector{TextFieldEventType::AttachWithIME, TextFieldEventType::InsertText,
                         TextFieldEventType::DeleteBackward, TextFieldEventType::DeleteBackward,
                         TextFieldEventType::DetachWithIME}));
  b.reset();
  EXPECT_EQ(TextField::attachedField(), nullptr);  // a destroyed field is forgotten
}

TEST(TextField, SetTextIsCleanedAndCut) {
  TestDriver driver;
  auto f = TextField::create();
  f->setMaxLength(2);
  f->setMaxLengthEnabled(true);
  // Here the newline is removed and the text after it kept, unlike in insertText. Cleaning comes
  // before cutting: cutting to two characters first would leave only "名".
  f->setText("名\n字abc");
  EXPECT_EQ(f->getStringValue(), "名字");
}

TEST(TextField, TapAttachesAndLeavingTheScreenDetaches) {
  TestDriver driver;
  auto scene = Scene::create();
  auto layer = UILayer::create();
  scene->addChild(layer);
  auto f = TextField::create("请输入", "", 20);
  f->setName("friend_TextField");
  f->setPosition(300, 300);
  layer->addWidget(f);
  driver.director().runWithScene(scene);
  driver.stepFrames(1);
  ASSERT_TRUE(driver.typeInto("friend_TextField", "钓鱼"));
  EXPECT_EQ(driver.widgetText("friend_TextField"), "钓鱼");
  // The test still holds a reference to f, so the field detaches because it left the scene, not
  // because it was destroyed.
  layer->removeFromParent();
  EXPECT_FALSE(f->isAttachedWithIME());
  EXPECT_EQ(TextField::attachedField(), nullptr);
  EXPECT_FALSE(driver.typeInto("friend_TextField", "x"));
  EXPECT_EQ(driver.lastError(), "no widget \"friend_TextField\" in the running scene");
}

TEST(TextField, DisabledFieldTakesNoTyping) {
  TestDriver driver;
  auto scene = Scene::create();
  auto layer = UILayer::create();
  scene->addChild(layer);
  auto f = TextField::create();
  f->setName("name_TextField");
  f->setPosition(300, 300);
  f->setEnabled(false);
  layer->addWidget(f);
  driver.director().runWithScene(scene);
  driver.stepFrames(1);
  // The field is in the running scene under this name, so the refusal comes from its disabled
  // state and not from a failed lookup.
  EXPECT_FALSE(driver.typeInto("name_TextField", "abc"));
  EXPECT_EQ(f->getStringValue(), "");
}

}  // namespace
