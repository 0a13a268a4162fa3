#pragma once
// Steps of the sign-in page that the flows share.

#include "catalogue.h"
#include "support/flow/person.h"

namespace flow {

// The terms' tick box, at the left end of its row.
inline ::testing::AssertionResult tickTerms(Person& me) {
  const std::optional<Seen> terms = me.find(named("AgreeProtocol"));
  if (!terms) return me.waitFor(named("AgreeProtocol"));
  const QPoint box(terms->rect.left() + 13, terms->centre().y());
  ::testing::AssertionResult aimed = me.aimsAt(box, terms->widget);
  if (aimed) me.clickAt(box);
  return aimed;
}

// On "/sign_in": the demo user's phone number and password, typed in, the terms ticked.
inline ::testing::AssertionResult fillInTheDemoUser(Person& me) {
  ::testing::AssertionResult step = me.click("手机号");
  if (step) step = me.type(QString::fromUtf8(sample::ids::kUserMobile));
  if (step) step = me.click("密码");
  if (step) step = me.type(QString::fromUtf8(sample::ids::kUserPassword));
  if (step) step = tickTerms(me);
  return step;
}

}  // namespace flow
