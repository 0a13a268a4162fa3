#pragma once
// The page or controller a request is sent for. A request sent while an owner is
// current goes with it: once the owner is destroyed the reply is aborted, its
// answer is never parsed, and the request fails as cancelled without telling the
// error hooks (nobody is left to be told), so the coroutines awaiting it end.
//
// An owner is current only during `run`: the requests that its call sends before
// its first wait belong to it. A call that waits for something else before it
// sends (a repository reading the database first) keeps `current()` and sends
// through `run` of it.

#include <QObject>
#include <QPointer>

#include <utility>

class RequestOwner {
 public:
  explicit RequestOwner(QObject* owner = nullptr) : object_(owner), owned_(owner != nullptr) {}

  // The owner of what is sent now; none outside `run`.
  static RequestOwner current();

  // `call()` with `owner` current.
  template <typename Call>
  static auto start(QObject* owner, Call&& call) {
    return RequestOwner(owner).run(std::forward<Call>(call));
  }

  // `call()` with this owner current.
  template <typename Call>
  auto run(Call&& call) const {
    const Scope scope(*this);
    return std::forward<Call>(call)();
  }

  // The object, while it lives.
  QObject* object() const { return object_; }
  // There was an owner and it has been destroyed.
  bool gone() const { return owned_ && !object_; }

 private:
  class Scope {
   public:
    explicit Scope(const RequestOwner& owner);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    QPointer<QObject> previousObject_;
    bool previousOwned_;
  };

  QPointer<QObject> object_;
  bool owned_;
};
