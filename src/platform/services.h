#pragma once
// The registry of long-lived services and page controllers, found by type.
//
// A type is registered once: eagerly (an instance), asynchronously (a task that
// makes and initialises it), or lazily (a factory run on the first lookup). A
// service with `void onInit()` has it called once it is made and registered; one
// with `void onClose()` has it called before it is destroyed. Registrations may
// belong to a scope (a route): closing the scope removes them, newest first, so
// the controllers of a route live exactly as long as the route. Interface thread only.

#include <QCoro/QCoroTask>

#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>

namespace platform {

// Raised by Services::find for a type that nobody registered (a programming error).
class ServiceNotFound : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class Services {
 public:
  // Who owns a registration: the whole run (the default), or a route.
  struct Scope {
    quint64 id = 0;
    friend bool operator==(Scope, Scope) = default;
  };

  // Registers `service` and runs its onInit. A type already registered keeps its
  // first registration; the new instance is dropped and the registered one answered
  // (made now when it was lazy).
  template <typename T>
  static T& put(std::unique_ptr<T> service, Scope scope = {}) {
    const auto key = std::type_index(typeid(T));
    if (!contains(key)) insert(key, eager(std::move(service), scope));
    return find<T>();
  }

  // Awaits `made` (which makes the service and awaits its own start), then puts it.
  template <typename T>
  static QCoro::Task<T*> putAsync(QCoro::Task<std::unique_ptr<T>> made, Scope scope = {}) {
    std::unique_ptr<T> service = co_await std::move(made);
    co_return &put<T>(std::move(service), scope);
  }

  // Registers a factory that runs on the first lookup; nothing is made before.
  template <typename T>
  static void lazyPut(std::function<std::unique_ptr<T>()> make, Scope scope = {}) {
    const auto key = std::type_index(typeid(T));
    if (contains(key)) return;
    Entry entry = hooks<T>(scope);
    entry.make = [make = std::move(make)]() -> std::shared_ptr<void> { return std::shared_ptr<T>(make()); };
    insert(key, std::move(entry));
  }

  // Makes `service`, owned elsewhere, what lookups of `T` answer: an interface that a
  // layer below reads of a service above it. Replaces an earlier one; no hooks run.
  // The owner withdraws it before it goes.
  template <typename T>
  static void expose(T& service, Scope scope = {}) {
    const auto key = std::type_index(typeid(T));
    removeKey(key);
    Entry entry;
    entry.scope = scope;
    // Aliasing an empty owner: the registry keeps the address, never the object.
    entry.instance = std::shared_ptr<void>(std::shared_ptr<void>(), static_cast<void*>(&service));
    insert(key, std::move(entry));
  }

  // Forgets `service` as what lookups of `T` answer; another one exposed since stays.
  template <typename T>
  static void withdraw(const T& service) {
    const auto key = std::type_index(typeid(T));
    if (made(key) && instance(key, typeid(T).name()) == static_cast<const void*>(&service)) removeKey(key);
  }

  // The registered instance, made now when it was registered lazily.
  template <typename T>
  static T& find() {
    return *static_cast<T*>(instance(std::type_index(typeid(T)), typeid(T).name()));
  }

  // As find; a default-made T is registered lazily first when the type is not.
  // Facades whose real implementation registers itself later use it.
  template <typename T>
  static T& findOrMake() {
    lazyPut<T>([] { return std::make_unique<T>(); });
    return find<T>();
  }

  // As find, or null when the type is not registered.
  template <typename T>
  static T* tryFind() {
    const auto key = std::type_index(typeid(T));
    return contains(key) ? &find<T>() : nullptr;
  }

  template <typename T>
  static bool isRegistered() {
    return contains(std::type_index(typeid(T)));
  }

  // Registered and already made (a lazy registration counts only after its first lookup).
  template <typename T>
  static bool isMade() {
    return made(std::type_index(typeid(T)));
  }

  // Closes and forgets the registration; answers whether there was one.
  template <typename T>
  static bool remove() {
    return removeKey(std::type_index(typeid(T)));
  }

  // A fresh scope for a route's registrations.
  static Scope newScope();
  // Closes every registration of `scope`, newest first.
  static void closeScope(Scope scope);
  // Closes everything, newest first (end of the run, and between tests).
  static void reset();

 private:
  struct Entry {
    std::shared_ptr<void> instance;
    std::function<std::shared_ptr<void>()> make;
    void (*init)(void*) = nullptr;
    void (*close)(void*) = nullptr;
    Scope scope;
    quint64 order = 0;
    bool making = false;
  };

  template <typename T>
  static Entry hooks(Scope scope) {
    Entry entry;
    entry.scope = scope;
    if constexpr (requires(T & t) { t.onInit(); }) entry.init = [](void* p) { static_cast<T*>(p)->onInit(); };
    if constexpr (requires(T & t) { t.onClose(); }) entry.close = [](void* p) { static_cast<T*>(p)->onClose(); };
    return entry;
  }

  template <typename T>
  static Entry eager(std::unique_ptr<T> service, Scope scope) {
    Entry entry = hooks<T>(scope);
    entry.instance = std::shared_ptr<T>(std::move(service));
    return entry;
  }

  static bool contains(std::type_index key);
  static bool made(std::type_index key);
  static void insert(std::type_index key, Entry entry);
  static void* instance(std::type_index key, const char* typeName);
  static bool removeKey(std::type_index key);
  static void close(Entry& entry);
  static std::map<std::type_index, Entry>& entries();
};

}  // namespace platform
