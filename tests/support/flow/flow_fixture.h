#pragma once
// A whole client run for a flow test: the sample service on loopback, the client
// started as main starts it (Startup::start: both start-up phases, the root view on
// the shell) in a window of the design size 375 x 812, and a Person in front of it.
// Qt's painter, layout and widget-geometry warnings printed during the flow fail it,
// all listed at the end.
//
//   class SignInFlow : public flow::FlowTest {};
//   TEST_F(SignInFlow, ...) {
//     ASSERT_NO_FATAL_FAILURE(start());                   // or start({.signedIn = true})
//     ASSERT_TRUE(me().click("我的"));
//     ...
//     EXPECT_EQ(service.requestsTo("/portal/mobileLogin").size(), 1u);
//   }
//
// The update check offers nothing unless Launch::updateOffered (its dialog would come
// at any moment). A flow that cannot pass yet because of a known fault is written
// with a DISABLED_ prefix and a comment naming the fault.
//
// Flows live in tests/flows and run in tests_flows (one process per suite); see
// support/flow/person.h for what a person can do and see.

#include "data/service/database/database_types.h"
#include "sample_service.h"
#include "support/fake_connectivity.h"
#include "support/fake_url_opener.h"
#include "support/flow/person.h"
#include "support/warning_catcher.h"

#include <gtest/gtest.h>

#include <QString>

#include <optional>

class MyApp;

namespace flow {

struct Launch {
  bool consentGiven = true;    // false: the first launch, with the consent dialog
  bool signedIn = false;       // the demo user signed in on an earlier run
  bool updateOffered = false;  // the update check offers a newer version (its dialog comes at any time)
  bool tabsExpected = true;    // false: start() does not wait for the shell's tabs
  QString token;               // signed in with this token (of another process's service), not this one's
};

class FlowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Starts the client; call as ASSERT_NO_FATAL_FAILURE(start()).
  void start(Launch launch = {});
  Person& me() { return *person_; }
  MyApp* window() const { return app_; }

  // The offline pages, reached as the details page reaches them: "/download" for a
  // book, its free chapters chosen and "下载" pressed, the download records.
  ::testing::AssertionResult openDownloadPage(const char* bookId);
  ::testing::AssertionResult downloadFreeChapters();
  ::testing::AssertionResult openDownloadRecords();

  // Rows of the client's database.
  DbRows rows(const QString& sql);

  sample::SampleService service;
  testing_support::ScopedFakeMachine machine;
  testing_support::ScopedFakeUrlOpener browser;

 private:
  QStringList qtWarnings() const;

  testing_support::WarningCatcher warnings_;
  MyApp* app_ = nullptr;
  std::optional<Person> person_;
};

}  // namespace flow
