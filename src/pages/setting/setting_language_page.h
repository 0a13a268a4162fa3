#pragma once
// The language list: the built-in languages and those the server adds, the chosen
// one marked; a tap chooses and closes the page.

#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;

class SettingLanguagePage : public QWidget {
  Q_OBJECT
 public:
  explicit SettingLanguagePage(QWidget* parent = nullptr);

  QStringList rowNames() const;
  QWidget* row(const QString& name) const;
  void choose(const QString& name);

 private:
  QCoro::Task<> loadServerLanguages();
  void markChosen();
  void rebuild();

  QVBoxLayout* list_;
  QList<QWidget*> rows_;
};
