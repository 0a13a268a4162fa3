#pragma once
// The bindings of the route table. Each registers its route's controllers lazily,
// in the route's scope, so that they are made on first lookup and closed with the
// route. The controllers belong to the subsystems of their pages: each subsystem
// adds its own at start-up, e.g.
//   ApplicationBinding::lazyController<MineController>(
//       [] { return std::make_unique<MineController>(UserService::to()); });

#include "platform/route.h"

#include <functional>
#include <memory>
#include <vector>

template <typename Self>
class PluggableBinding : public platform::Binding {
 public:
  template <typename T>
  static void lazyController(std::function<std::unique_ptr<T>()> make) {
    registrations().push_back(
        [make = std::move(make)](platform::Services::Scope scope) { platform::Services::lazyPut<T>(make, scope); });
  }

  void dependencies(platform::Services::Scope scope) override {
    for (const auto& registration : registrations()) registration(scope);
  }

 private:
  static std::vector<std::function<void(platform::Services::Scope)>>& registrations() {
    static std::vector<std::function<void(platform::Services::Scope)>> list;
    return list;
  }
};

// ApplicationController, LocalbookController, PlusHomeController, MineController.
class ApplicationBinding final : public PluggableBinding<ApplicationBinding> {};
class ClassifyBinding final : public PluggableBinding<ClassifyBinding> {};
class ReadBinding final : public PluggableBinding<ReadBinding> {};  // ComicReadController
class LoginBinding final : public PluggableBinding<LoginBinding> {};
class BrowseBinding final : public PluggableBinding<BrowseBinding> {};
class ReadBookBinding final : public PluggableBinding<ReadBookBinding> {};  // ReadBookController
class DownloadBinding final : public PluggableBinding<DownloadBinding> {};
class MessageBinding final : public PluggableBinding<MessageBinding> {};
