/*
 * Exercises a registry of services keyed by C++ type, whose static calls all work on one shared
 * state. The test services write each construction, init, close and destruction into one journal,
 * and the cases compare it line by line, so the order of the steps is checked as well as their
 * number. The fixture empties the journal before a case and resets the registry after it, which
 * keeps registrations from reaching the next case. Several cases clear the journal midway, so that
 * the expected list covers just the step under test.
 */
#include "platform/services.h"

#include <gtest/gtest.h>

#include "platform/route.h"
#include "support/async.h"

#include <QStringList>

namespace {

using platform::Services;

// What the services below did, in order.
QStringList& serviceJournal() {
  // A function-local static, so every instantiation of the template below writes to the same list,
  // whatever its number.
  static QStringList lines;
  return lines;
}

// Each N makes a distinct type and so a registration of its own; the tag tells two instances of
// one type apart. With N = 1 and tag "a" the lines read "make 1a", "init 1a", "close 1a", "destroy
// 1a".
template <int N>
struct Hooked {
  explicit Hooked(QString tag = {}) : tag(std::move(tag)) {
    // The parameter hides the member and has been moved from by now, so the text must come from
    // this->tag.
    serviceJournal() << QStringLiteral("make %1%2").arg(N).arg(this->tag);
  }
  ~Hooked() { serviceJournal() << QStringLiteral("destroy %1%2").arg(N).arg(tag); }
  void onInit() { serviceJournal() << QStringLiteral("init %1%2").arg(N).arg(tag); }
  void onClose() { serviceJournal() << QStringLiteral("close %1%2").arg(N).arg(tag); }
  QString tag;
};

struct Plain {
  int value = 7;
};

// An interface a lower layer reads, answered by a service that exposes itself
// when registered and withdraws when it goes.
struct Facts {
  virtual ~Facts() = default;
  virtual QString name() const = 0;
};

// Hooked<9> comes first among the bases, so the Facts part lies at another address than the
// service itself. The destructor body withdraws the interface while both bases are still whole;
// "destroy 9a" is written after that, by the base's destructor.
struct FactsService : Hooked<9>, Facts {
  explicit FactsService(QString tag) : Hooked<9>(std::move(tag)) {}
  ~FactsService() override { Services::withdraw<Facts>(*this); }
  // Hides the base's hook, which is not virtual, and so has to call it for the journal line. An
  // instance that is never put into the registry does not get here, and a case must expose it by
  // hand.
  void onInit() {
    Hooked<9>::onInit();
    Services::expose<Facts>(*this);
  }
  QString name() const override { return tag; }
};

class ServicesTest : public ::testing::Test {
 protected:
  // The reset after the previous case may have written close and destroy lines; they are dropped
  // here.
  void SetUp() override { serviceJournal().clear(); }
  void TearDown() override { Services::reset(); }
};

TEST_F(ServicesTest, PutRegistersOnceRunsInitAndFindsByType) {
  Hooked<1>& first = Services::put(std::make_unique<Hooked<1>>(QStringLiteral("a")));
  EXPECT_EQ(serviceJournal(), QStringList({"make 1a", "init 1a"}));
  EXPECT_EQ(&Services::find<Hooked<1>>(), &first);

  // The first registration stays; the second instance is dropped uninitialised.
  serviceJournal().clear();
  // The type is taken already, so put answers with the first instance, and the new one dies
  // without init or close. A caller must use the returned reference and not a pointer kept from
  // its own unique_ptr.
  Hooked<1>& again = Services::put(std::make_unique<Hooked<1>>(QStringLiteral("b")));
  EXPECT_EQ(&again, &first);
  EXPECT_EQ(serviceJournal(), QStringList({"make 1b", "destroy 1b"}));

  // Types without hooks work as well.
  EXPECT_EQ(Services::put(std::make_unique<Plain>()).value, 7);
  EXPECT_TRUE(Services::isRegistered<Plain>());
}

TEST_F(ServicesTest, LookupOfAnUnregisteredTypeFailsClearly) {
  EXPECT_THROW(Services::find<Plain>(), platform::ServiceNotFound);
  EXPECT_EQ(Services::tryFind<Plain>(), nullptr);
  EXPECT_FALSE(Services::isRegistered<Plain>());
  // Removing what was never registered is no error; the result just says that nothing was there.
  EXPECT_FALSE(Services::remove<Plain>());
}

TEST_F(ServicesTest, LazyRegistrationMakesOnFirstLookupOnly) {
  int made = 0;
  Services::lazyPut<Hooked<2>>([&made] {
    ++made;
    return std::make_unique<Hooked<2>>();
  });
  // Registered and made are separate states: a lazy entry counts as registered before its factory
  // has run.
  EXPECT_TRUE(Services::isRegistered<Hooked<2>>());
  EXPECT_FALSE(Services::isMade<Hooked<2>>());
  EXPECT_EQ(made, 0);

  Hooked<2>& one = Services::find<Hooked<2>>();
  Hooked<2>& two = Services::find<Hooked<2>>();
  EXPECT_EQ(&one, &two);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(Services::isMade<Hooked<2>>());
  EXPECT_EQ(serviceJournal(), QStringList({"make 2", "init 2"}));

  // A second lazy registration of the same type changes nothing.
  Services::lazyPut<Hooked<2>>([] { return std::make_unique<Hooked<2>>(QStringLiteral("x")); });
  EXPECT_EQ(&Services::find<Hooked<2>>(), &one);
}

// An unmade lazy entry already holds the type, so put runs its factory and drops the eager
// instance. The tag shows which of the two was kept.
TEST_F(ServicesTest, PutOverAnUnmadeLazyRegistrationAnswersTheLazyOne) {
  Services::lazyPut<Hooked<3>>([] { return std::make_unique<Hooked<3>>(QStringLiteral("lazy")); });
  Hooked<3>& got = Services::put(std::make_unique<Hooked<3>>(QStringLiteral("eager")));
  EXPECT_EQ(got.tag, QStringLiteral("lazy"));
}

TEST_F(ServicesTest, AFactoryThatNeedsItselfFailsInsteadOfRecursing) {
  Services::lazyPut<Plain>([]() -> std::unique_ptr<Plain> {
    // Looks up the type whose factory is running. The inner lookup throws, the exception leaves
    // through the outer find, and the type still counts as unmade.
    Services::find<Plain>();
    return std::make_unique<Plain>();
  });
  EXPECT_THROW(Services::find<Plain>(), platform::ServiceNotFound);
  EXPECT_FALSE(Services::isMade<Plain>());
}

TEST_F(ServicesTest, InitMayRegisterAndFindOthers) {
  struct Chain {
    void onInit() {
      // All fifty calls name the same type, so the first registers it and the others change
      // nothing. They run while put is still busy with Chain, so the registry has to bear being
      // changed from within a hook.
      for (int i = 0; i < 50; ++i) Services::lazyPut<Hooked<4>>([] { return std::make_unique<Hooked<4>>(); });
      found = &Services::find<Hooked<4>>();
    }
    Hooked<4>* found = nullptr;
  };
  Chain& chain = Services::put(std::make_unique<Chain>());
  EXPECT_EQ(chain.found, &Services::find<Hooked<4>>());
}

// The gate is taken by value, so the coroutine's frame holds its own copy across the suspension;
// completing the caller's gate still resumes it. "make 5" is written before the wait and "started
// 5" after it.
QCoro::Task<std::unique_ptr<Hooked<5>>> makeAfter(platform::RouteResult gate) {
  auto service = std::make_unique<Hooked<5>>();
  co_await gate;  // stands for the service's own asynchronous start
  serviceJournal() << QStringLiteral("started 5");
  co_return service;
}

TEST_F(ServicesTest, AsynchronousRegistrationWaitsForTheStart) {
  platform::RouteResult gate;
  bool registered = false;
  // Kept in a variable: the coroutine reads its captures after the first suspension.
  auto register5 = [&]() -> QCoro::Task<> {
    Hooked<5>* service = co_await Services::putAsync(makeAfter(gate));
    // Becomes true only if the awaited pointer is the instance a lookup finds, so the wait below
    // also checks identity.
    registered = service == &Services::find<Hooked<5>>();
  };
  auto task = register5();
  QCoreApplication::processEvents();
  // The instance exists by now, but it is not registered until its start has finished.
  EXPECT_FALSE(Services::isRegistered<Hooked<5>>());

  gate.complete({});
  ASSERT_TRUE(testing_support::spinUntil([&] { return registered; }));
  EXPECT_EQ(serviceJournal(), QStringList({"make 5", "started 5", "init 5"}));
}

TEST_F(ServicesTest, ClosingAScopeClosesItsRegistrationsNewestFirst) {
  const Services::Scope route = Services::newScope();
  const Services::Scope other = Services::newScope();
  EXPECT_NE(route, other);
  // Given no scope, so closing the route's scope must leave it alone.
  Services::put(std::make_unique<Hooked<1>>());
  Services::lazyPut<Hooked<2>>([] { return std::make_unique<Hooked<2>>(); }, route);
  Services::lazyPut<Hooked<3>>([] { return std::make_unique<Hooked<3>>(); }, route);
  Services::lazyPut<Hooked<4>>([] { return std::make_unique<Hooked<4>>(); }, route);
  Services::put(std::make_unique<Hooked<5>>(), other);
  // Looked up in the opposite order to registration. Closing by time of making would give 2 before
  // 3; the expected 3 before 2 shows that the order of registration counts.
  Services::find<Hooked<3>>();
  Services::find<Hooked<2>>();
  serviceJournal().clear();

  Services::closeScope(route);
  // Newest registration first; the one never looked up is just forgotten.
  EXPECT_EQ(serviceJournal(), QStringList({"close 3", "destroy 3", "close 2", "destroy 2"}));
  EXPECT_FALSE(Services::isRegistered<Hooked<2>>());
  EXPECT_FALSE(Services::isRegistered<Hooked<3>>());
  EXPECT_FALSE(Services::isRegistered<Hooked<4>>());
  EXPECT_TRUE(Services::isRegistered<Hooked<1>>());
  EXPECT_TRUE(Services::isRegistered<Hooked<5>>());

  // The type may be registered again afterwards.
  Services::lazyPut<Hooked<2>>([] { return std::make_unique<Hooked<2>>(QStringLiteral("new")); });
  EXPECT_EQ(Services::find<Hooked<2>>().tag, QStringLiteral("new"));
}

TEST_F(ServicesTest, RemoveAndResetCloseWhatWasMade) {
  Services::put(std::make_unique<Hooked<1>>());
  Services::put(std::make_unique<Hooked<2>>());
  Services::put(std::make_unique<Hooked<3>>());
  serviceJournal().clear();
  // Taken from the middle: the two left must still close newest first, 3 before 1.
  EXPECT_TRUE(Services::remove<Hooked<2>>());
  EXPECT_EQ(serviceJournal(), QStringList({"close 2", "destroy 2"}));
  serviceJournal().clear();
  Services::reset();
  EXPECT_EQ(serviceJournal(), QStringList({"close 3", "destroy 3", "close 1", "destroy 1"}));
  EXPECT_FALSE(Services::isRegistered<Hooked<1>>());
}

TEST_F(ServicesTest, AnExposedInterfaceAnswersOnlyWhileItsOwnerLives) {
  FactsService& registered = Services::put(std::make_unique<FactsService>(QStringLiteral("a")));
  // The interface's own address, not the service's: the two differ under multiple bases.
  EXPECT_EQ(&Services::find<Facts>(), static_cast<Facts*>(&registered));
  EXPECT_EQ(Services::find<Facts>().name(), QStringLiteral("a"));

  {
    // A newer one replaces it; withdrawing the older leaves the newer.
    FactsService newer(QStringLiteral("b"));
    // This instance was never put, so its init hook has not run and the exposure is made here.
    Services::expose<Facts>(static_cast<Facts&>(newer));
    EXPECT_EQ(Services::find<Facts>().name(), QStringLiteral("b"));
    // Withdrawing names the object as well as the interface; as the newer one answers now, this
    // call changes nothing.
    Services::withdraw<Facts>(registered);
    EXPECT_EQ(Services::find<Facts>().name(), QStringLiteral("b"));
  }
  // The newer one withdrew itself at the end of the block, and the exposure it had replaced does
  // not come back.
  EXPECT_EQ(Services::tryFind<Facts>(), nullptr);

  // The owner's removal takes the interface with it: no lookup answers a dead service.
  Services::expose<Facts>(static_cast<Facts&>(registered));
  serviceJournal().clear();
  EXPECT_TRUE(Services::remove<FactsService>());
  EXPECT_EQ(serviceJournal(), QStringList({"close 9a", "destroy 9a"}));
  EXPECT_EQ(Services::tryFind<Facts>(), nullptr);

  // A reset forgets an exposure without destroying what it does not own.
  {
    FactsService kept(QStringLiteral("c"));
    Services::expose<Facts>(static_cast<Facts&>(kept));
    serviceJournal().clear();
    // The registry holds no service at this point, so an empty journal means that the exposed
    // object was neither closed nor destroyed.
    Services::reset();
    EXPECT_TRUE(serviceJournal().isEmpty());
    EXPECT_THROW(Services::find<Facts>(), platform::ServiceNotFound);
    EXPECT_EQ(kept.name(), QStringLiteral("c"));
  }
}

}  // namespace
