#pragma once
// The account fixture for the store's pages: a profile refresh still waiting on its
// debounce when a case ends is dropped, so that no request starts during teardown.

#include "common/services/account_fixture.h"
#include "common/services/user_service.h"
#include "common/utils/tools/easy_debounce.h"

namespace store_testing {

class StoreTest : public account_testing::AccountTest {
 protected:
  void TearDown() override {
    EasyDebounce::debounce(UserService::kRefreshProfileTag, 0, [] {});
    account_testing::AccountTest::TearDown();
  }
};

}  // namespace store_testing
