/*
 * Keeps one map from type to registration and makes, finds and closes the services in it. The
 * templates in the header reduce a type to its key; insert stores an entry, instance makes a lazy
 * one on first lookup, and removeKey closes it. Each entry's order number gives the newest-first
 * closing and tells a registration from its replacement.
 */
#include "platform/services.h"

#include <QString>

#include <algorithm>
#include <vector>

namespace platform {
namespace {

quint64 nextOrder = 1;
// Starts at 1, as id 0 is the default scope.
quint64 nextScope = 1;

}  // namespace

std::map<std::type_index, Services::Entry>& Services::entries() {
  static std::map<std::type_index, Entry> map;
  return map;
}

bool Services::contains(std::type_index key) { return entries().count(key) != 0; }

bool Services::made(std::type_index key) {
  const auto it = entries().find(key);
  return it != entries().end() && it->second.instance != nullptr;
}

// emplace keeps an existing entry, so callers check or remove the key first. init runs once the
// entry is in the map, so onInit can look up its own service.
void Services::insert(std::type_index key, Entry entry) {
  entry.order = nextOrder++;
  const bool eagerlyMade = entry.instance != nullptr;
  auto& slot = entries().emplace(key, std::move(entry)).first->second;
  if (eagerlyMade && slot.init) slot.init(slot.instance.get());
}

void* Services::instance(std::type_index key, const char* typeName) {
  // std::map keeps references valid while a factory or an onInit registers more.
  const auto it = entries().find(key);
  if (it == entries().end()) {
    throw ServiceNotFound(QStringLiteral("%1 is not registered: put it or register it lazily first")
                              .arg(QString::fromLatin1(typeName))
                              .toStdString());
  }
  Entry& entry = it->second;
  if (!entry.instance) {
    if (entry.making) {
      throw ServiceNotFound(
          QStringLiteral("%1 needs itself while it is being made").arg(QString::fromLatin1(typeName)).toStdString());
    }
    entry.making = true;
    std::shared_ptr<void> made;
    try {
      made = entry.make();
    } catch (...) {
      // Cleared on failure too, so a later lookup may try the factory again.
      entry.making = false;
      throw;
    }
    entry.making = false;
    // Stored before init, so a lookup from onInit finds the instance instead of making another.
    entry.instance = std::move(made);
    if (entry.init) entry.init(entry.instance.get());
  }
  return entry.instance.get();
}

void Services::close(Entry& entry) {
  if (entry.instance && entry.close) entry.close(entry.instance.get());
  entry.instance.reset();
}

bool Services::removeKey(std::type_index key) {
  const auto it = entries().find(key);
  if (it == entries().end()) return false;
  // Out of the map first: a closing service may look others up or register again.
  Entry entry = std::move(it->second);
  entries().erase(it);
  close(entry);
  return true;
}

Services::Scope Services::newScope() { return Scope{nextScope++}; }

// Collects the keys first, because closing changes the map. Orders 3, 7 and 5 close as 7, 5, 3.
void Services::closeScope(Scope scope) {
  std::vector<std::pair<quint64, std::type_index>> owned;
  for (const auto& [key, entry] : entries()) {
    if (entry.scope == scope) owned.emplace_back(entry.order, key);
  }
  std::sort(owned.begin(), owned.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [order, key] : owned) {
    const auto it = entries().find(key);
    // Still the same registration: a closing one may have removed or replaced it.
    if (it != entries().end() && it->second.order == order) removeKey(key);
  }
}

// Searches afresh each round, so a service registered by a closing one is closed next.
void Services::reset() {
  while (!entries().empty()) {
    const auto newest = std::max_element(entries().begin(), entries().end(),
                                         [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
    removeKey(newest->first);
  }
}

}  // namespace platform
