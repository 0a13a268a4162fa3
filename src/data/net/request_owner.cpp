#include "data/net/request_owner.h"

namespace {
// Requests are sent on the interface thread; each thread has its own all the same.
RequestOwner& slot() {
  thread_local RequestOwner current;
  return current;
}
}  // namespace

RequestOwner RequestOwner::current() { return slot(); }

RequestOwner::Scope::Scope(const RequestOwner& owner) : previousObject_(slot().object_), previousOwned_(slot().owned_) {
  slot() = owner;
}

RequestOwner::Scope::~Scope() {
  RequestOwner& current = slot();
  current.object_ = previousObject_;
  current.owned_ = previousOwned_;
}
