#pragma once
// The repositories against the sample service: the API client over its roots,
// a preferences store for the sign-in token, the request log read back, and
// each call's outcome (value, transport failure or refused answer) caught.

#include "canned.h"
#include "catalogue.h"
#include "common/services/storage_service.h"
#include "common/services/user_service.h"
#include "common/utils/net/net_fixture.h"
#include "data/repositories/answer.h"

#include <functional>
#include <optional>
#include <string>

namespace repo_testing {

using testing_support::await;

template <typename T>
struct RepoOutcome {
  std::optional<T> value;
  std::optional<HttpFailure> transport;
  std::optional<AnswerError> refused;

  bool failed() const { return transport || refused; }
};

namespace detail {
template <typename T>
QCoro::Task<> capture(QCoro::Task<T> task, RepoOutcome<T>* outcome) {
  try {
    // On a line of its own: GCC 12 destroys a co_await result inside a braced initialiser twice.
    T value = co_await std::move(task);
    outcome->value.emplace(std::move(value));
  } catch (const HttpFailure& failure) {
    outcome->transport.emplace(failure);
  } catch (const AnswerError& error) {
    outcome->refused.emplace(error);
  }
}

inline QCoro::Task<> capture(QCoro::Task<> task, RepoOutcome<bool>* outcome) {
  try {
    co_await std::move(task);
    outcome->value = true;
  } catch (const HttpFailure& failure) {
    outcome->transport.emplace(failure);
  } catch (const AnswerError& error) {
    outcome->refused.emplace(error);
  }
}
}  // namespace detail

template <typename T>
RepoOutcome<T> run(QCoro::Task<T>&& task) {
  RepoOutcome<T> outcome;
  await(detail::capture(std::move(task), &outcome));
  return outcome;
}

inline RepoOutcome<bool> run(QCoro::Task<>&& task) {
  RepoOutcome<bool> outcome;
  await(detail::capture(std::move(task), &outcome));
  return outcome;
}

// The same with the value dropped, for tables of calls of different types.
template <typename T>
RepoOutcome<bool> settle(QCoro::Task<T>&& task) {
  RepoOutcome<T> full = run(std::move(task));
  return {full.value.has_value() ? std::optional<bool>(true) : std::nullopt, full.transport, full.refused};
}
inline RepoOutcome<bool> settle(QCoro::Task<>&& task) { return run(std::move(task)); }

using Call = std::function<RepoOutcome<bool>()>;

class RepositoryTest : public net_testing::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    startManager();
    await(StorageService::init());
  }

  // Signs the catalogue's user in without a request: the client carries its token.
  std::string signIn(const std::string& mobile = sample::ids::kUserMobile) {
    const std::string token = service.catalogue().tokenFor(mobile);
    await(UserService::setToken(QString::fromStdString(token)));
    return token;
  }

  // The one request the service logged for `path`.
  sample::LoggedRequest only(const std::string& path) {
    const auto logged = service.requestsTo(path);
    EXPECT_EQ(logged.size(), 1u) << path;
    return logged.empty() ? sample::LoggedRequest{} : logged.front();
  }

  // Runs a call whose endpoint answers a reported business failure, so that its
  // error event shows the tips the request carried; checks the one request it sent.
  sample::LoggedRequest expectSent(const Call& call, const std::string& method, const std::string& path,
                                   const std::string& query, const std::string& body, const std::string& token) {
    service.clearLog();
    events.clear();
    service.setAnswer(path, sample::canned::code(500));
    call();
    const sample::LoggedRequest sent = only(path);
    EXPECT_EQ(sent.method, method);
    EXPECT_EQ(sent.query, query);
    EXPECT_EQ(sent.body, body);
    EXPECT_EQ(sent.header("token"), token);
    return sent;
  }

  // The tip kinds the request carried, as its error event shows them.
  std::optional<QList<ErrorEntity>> tipsOfLastEvent() {
    deliverEvents();
    if (events.empty()) return std::nullopt;
    return events.back().extra.tipUseErrors;
  }
};

}  // namespace repo_testing
