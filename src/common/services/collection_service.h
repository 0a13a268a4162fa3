#pragma once
// The ids of the books on the user's shelf, so that any page can tell at once
// whether a book is collected, and the adding and removing of books. The list is
// kept on the device and loaded from the service once per sign-in. Imported
// books can be collected too; they never reach the service.

#include "data/entities/catalogue_queries.h"
#include "data/entities/class_page.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

class CollectionService : public QObject {
  Q_OBJECT

 public:
  CollectionService();
  ~CollectionService() override;

  // The registered service.
  static CollectionService& to();

  // Restores the stored list. It counts as loaded only for the account that stored it.
  void onInit();

  bool ifContains(const QString& bookId) const { return ids_.contains(bookId); }
  // On the shelf of the account signed in: the list loaded for it holds the book.
  // Signed out, or before that account's list has come, no book is.
  bool isCollected(const QString& bookId) const;
  // In the order the books were added.
  const QStringList& ids() const { return ids_; }
  // The list has been loaded (or restored) for the signed-in account since the last sign-out.
  bool isLoaded() const { return loaded_; }
  // Sign-out: the next signed-in user's first operation loads that user's list.
  void markNotLoaded();

  // Signed in and not loaded yet: replaces the list with the service's and stores it.
  // Throws as the request does; the list then stays not loaded.
  QCoro::Task<> obtainUserCollectsBookIds();
  // Signed out: the tip "未登录" and false. Signed in: loads the list when needed and
  // answers whether it is loaded (false when the load failed).
  QCoro::Task<bool> prepareData();
  // A page of the shelf's book cards: the list is loaded first when needed (as
  // obtainUserCollectsBookIds), then the page is cut from it.
  QCoro::Task<ClassPageResponse> collects(CollectsRequest request);
  // Answer true once the list has changed. The service is told without waiting, and
  // only of books that are not imported; its failure does not undo the change.
  QCoro::Task<bool> doCollection(QString bookId);
  QCoro::Task<bool> cancelCollection(QString bookId);

 signals:
  // The list, or whether it is the signed-in account's, changed: isCollected may
  // answer otherwise (as it may when the user signs in or out).
  void shelfChanged();

 private:
  void store() const;

  bool loaded_ = false;
  QStringList ids_;
};
