/*
 * Builds the list of selectable languages and applies the tapped one. The page first shows what
 * Translation already holds, then asks the server and, once the answer has been handed to
 * Translation, marks and builds the rows again. Rows are identified by the raw language name,
 * whatever text they display. The languages and their marks live in Translation; the page keeps
 * only the widgets.
 */
#include "pages/setting/setting_language_page.h"

#include "common/utils/tools/detached.h"
#include "common/values/i18n/translation.h"
#include "common/widgets/back_app_bar.h"
#include "common/widgets/material_icon.h"
#include "data/repositories/i18n_repository.h"
#include "pages/mine/store_views.h"
#include "platform/logger.h"
#include "platform/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace {

// One tappable row. The mark is decided by isSelect when the row is made and does not follow later
// changes, so a new mark shows only after rebuild().
class LanguageRow : public TapBox {
 public:
  LanguageRow(const Language& language, std::function<void()> onTap, QWidget* parent)
      : TapBox(std::move(onTap), parent) {
    setObjectName(QStringLiteral("LanguageRow"));
    setProperty("languageName", language.name);
    setMinimumHeight(50);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    // A table may carry the language's own name under its key.
    const QString shown = Translation::tr(language.name);
    auto* name = new QLabel(shown.isEmpty() ? language.name : shown, this);
    // Names can come from the server; left to itself QLabel would guess the format and could
    // render markup in them.
    name->setTextFormat(Qt::PlainText);
    row->addWidget(name);
    row->addStretch();
    if (language.isSelect) {
      auto* mark = new QLabel(this);
      mark->setObjectName(QStringLiteral("SelectedMark"));
      mark->setPixmap(
          MaterialIcon::icon(QStringLiteral("radio_button_checked"), QColor(0x4C, 0xAF, 0x50), 22).pixmap(22, 22));
      row->addWidget(mark);
    }
  }
};

}  // namespace

SettingLanguagePage::SettingLanguagePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("SettingLanguagePage"));
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#SettingLanguagePage { background: white; }"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new BackAppBar(Translation::tr(QStringLiteral("settingLanguage")), this));
  auto* body = new QWidget(this);
  list_ = new QVBoxLayout(body);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  column->addWidget(body);
  column->addStretch();
  markChosen();
  rebuild();
  detached(loadServerLanguages(), QStringLiteral("languages"));
}

// Marks the chosen language, or the first of the list when none has been chosen yet. It has to run
// before rebuild(), since the rows read their mark while they are made.
void SettingLanguagePage::markChosen() {
  Translation* translation = Translation::instance();
  // An empty list must stop here, because first() below needs at least one element.
  if (!translation || translation->languages().isEmpty()) return;
  const std::optional<Language> chosen = Translation::geCurrenttLanguage();
  // Marks are only added here.
  translation->markLanguage(chosen ? chosen->name : translation->languages().first().name);
}

QCoro::Task<> SettingLanguagePage::loadServerLanguages() {
  QPointer<SettingLanguagePage> self(this);
  try {
    const QList<LanguageResponse> answers = co_await i18nRepository::loadLanguageType();
    // This runs even when the page has gone: the list belongs to Translation, and only the widgets
    // below need the page.
    if (Translation* translation = Translation::instance()) translation->updateType(answers);
  } catch (const std::exception& error) {
    // After a failure the rows built in the constructor simply stay.
    logger().info(QStringLiteral("language list failed: ") + QString::fromUtf8(error.what()));
    co_return;
  }
  if (!self) co_return;
  markChosen();
  rebuild();
}

void SettingLanguagePage::rebuild() {
  // A deleted widget leaves its layout by itself, so only rows_ has to be cleared to keep no
  // dangling pointers.
  qDeleteAll(rows_);
  rows_.clear();
  Translation* translation = Translation::instance();
  if (!translation) return;
  for (const Language& language : translation->languages()) {
    // The tap handler outlives the loop's reference, so it captures a copy of the name.
    const QString name = language.name;
    auto* row = new LanguageRow(
        language, [this, name] { choose(name); }, list_->parentWidget());
    list_->addWidget(row);
    rows_ << row;
  }
}

QStringList SettingLanguagePage::rowNames() const {
  QStringList names;
  for (QWidget* row : rows_) names << row->property("languageName").toString();
  return names;
}

QWidget* SettingLanguagePage::row(const QString& name) const {
  for (QWidget* row : rows_)
    if (row->property("languageName").toString() == name) return row;
  return nullptr;
}

void SettingLanguagePage::choose(const QString& name) {
  Translation* translation = Translation::instance();
  if (!translation) return;
  translation->markLanguage(name, true);
  // selectLanguage() takes the whole entry, so it is looked up again by name; a name not in the
  // list never gets that far, but the page closes all the same.
  for (const Language& language : translation->languages()) {
    if (language.name == name) {
      translation->selectLanguage(language);
      break;
    }
  }
  if (auto* navigator = platform::Navigator::of(this)) {
    // Pops only while this page is the top route; otherwise the tap would close whichever page
    // lies over it.
    if (navigator->routeOf(this) == navigator->current()) navigator->pop();
  }
}
