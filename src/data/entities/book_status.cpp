/*
 * Maps book statuses to their wire texts and display words through one table, so both directions
 * of the conversion stay in step.
 */
#include "data/entities/book_status.h"

#include "data/entities/wire/text_codes.h"

namespace {

// A new status needs a row here, as all three functions look it up in this table.
constexpr wire::TextCode<BookStatus> kStatuses[] = {
    {BookStatus::serialising, "0", "连载中"},
    {BookStatus::finished, "1", "完结"},
    {BookStatus::paused, "2", "暂时停更"},
};

}  // namespace

std::optional<BookStatus> bookStatusOf(const std::optional<QString>& wire) { return wire::codeOf(kStatuses, wire); }

QString wireValue(BookStatus status) { return QString::fromLatin1(wire::rowOf(kStatuses, status).text); }

QString label(BookStatus status) { return QString::fromUtf8(wire::rowOf(kStatuses, status).label); }
