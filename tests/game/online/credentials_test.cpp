// Credentials in their own header, a device-made password per account, and answers that reach
// only a screen still waiting for them.
#include "game/services/credentials.h"

#include <gtest/gtest.h>

#include <set>

#include "game/services/pending_answers.h"

namespace {

// Checks the text of the Basic header, its place in a request's header list and the passwords made
// for new accounts; the last test checks that PendingAnswers can silence handlers it has wrapped.
// The tests share no state.
TEST(CredentialsTest, BasicHeaderOfUserAndPassword) {
  EXPECT_EQ(online::basicAuthorization("player1", "pw"), "Authorization: Basic cGxheWVyMTpwdw==");
  // Every tail length of base64, and bytes beyond ASCII.
  EXPECT_EQ(online::basicAuthorization("a", ""), "Authorization: Basic YTo=");
  EXPECT_EQ(online::basicAuthorization("a", "b"), "Authorization: Basic YTpi");
  EXPECT_EQ(online::basicAuthorization("a", "bc"), "Authorization: Basic YTpiYw==");
  // 玩 takes three UTF-8 bytes, so with ":x" there are five bytes: a tail of two and a single "=".
  EXPECT_EQ(online::basicAuthorization("玩", "x"), "Authorization: Basic 546pOng=");
}

TEST(CredentialsTest, AuthorizeAddsOneHeaderAndReplacesAnOldOne) {
  eng::HttpRequest r;
  r.headers = {"Content-Type: application/json; charset=utf-8"};
  online::authorize(r, "玩家", "p:w");
  ASSERT_EQ(r.headers.size(), 2u);
  EXPECT_EQ(r.headers[1], online::basicAuthorization("玩家", "p:w"));
  // Authorizing the same request again must not append: the list stays at two entries and slot 1
  // holds the new value.
  online::authorize(r, "u", "second");
  ASSERT_EQ(r.headers.size(), 2u);
  EXPECT_EQ(r.headers[1], online::basicAuthorization("u", "second"));
  eng::HttpRequest anonymous;
  // An empty user name means no credentials, so even a given password adds no header.
  online::authorize(anonymous, "", "pw");
  EXPECT_TRUE(anonymous.headers.empty());
}

TEST(CredentialsTest, EachNewAccountGetsItsOwnPassword) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    std::string pw = online::newAccountPassword();
    EXPECT_EQ(pw.size(), 24u);
    for (char c : pw) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << pw;
    seen.insert(pw);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(PendingAnswersTest, CancelledAnswersNeverRun) {
  int ran = 0;
  PendingAnswers::Handler late;
  {
    PendingAnswers answers;
    PendingAnswers::Handler first = answers.guard([&](const eng::HttpResponse*) { ++ran; });
    // Adds 100 instead of 1, so a run after cancelling cannot pass for a second run of the first
    // handler.
    late = answers.guard([&](const eng::HttpResponse*) { ran += 100; });
    EXPECT_EQ(answers.outstanding(), 2);
    first(nullptr);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(answers.outstanding(), 1);
    answers.cancelAll();
    late(nullptr);
    EXPECT_EQ(ran, 1);
    // Guarded after cancelAll and still held when the block ends, so this time the end of answers
    // itself has to cancel it.
    late = answers.guard([&](const eng::HttpResponse*) { ran += 100; });
  }
  late(nullptr);  // the screen is gone
  EXPECT_EQ(ran, 1);
}

}  // namespace
