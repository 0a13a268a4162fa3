/*
 * Converts the user profile between JSON and QvUser. The grade stays in the record as the server's
 * text and is translated only when memberGrade is called, so toJson writes back even a grade the
 * client does not know.
 */
#include "data/entities/qv_user.h"

#include "data/entities/wire/json_reader.h"
#include "data/entities/wire/json_writer.h"
#include "data/entities/wire/text_codes.h"

namespace {

// Pairs each grade with its wire text: "2" gives member, while "3" matches no row and gives none.
// A new grade needs a row here as well as its enum value.
constexpr wire::TextCode<MemberGrade> kGrades[] = {{MemberGrade::ordinary, "1"}, {MemberGrade::member, "2"}};

}  // namespace

std::optional<MemberGrade> QvUser::memberGrade() const { return wire::codeOf(kGrades, grade); }

wire::Decoded<QvUser> QvUser::fromJson(const wire::Json& json) {
  wire::Reader reader(json, wire::AbsentObject::EmptyRecord);
  QvUser user;
  reader.integer("id", user.id);
  reader.text("userId", user.userId);
  reader.text("nickname", user.nickname);
  reader.text("mobile", user.mobile);
  reader.date("loginTime", user.loginTime);
  // Named but not stored; toJson has no such key either.
  reader.skipText("pwd");
  reader.integer("balance", user.balance);
  reader.text("grade", user.grade);
  reader.date("gradeExpTime", user.gradeExpTime);
  reader.text("portraitUrl", user.portraitUrl);
  reader.date("createTime", user.createTime);
  reader.date("updateTime", user.updateTime);
  return reader.finish(std::move(user));
}

wire::Json QvUser::toJson() const {
  return wire::Writer()
      .integer("id", id)
      .text("userId", userId)
      .text("nickname", nickname)
      .text("mobile", mobile)
      .date("loginTime", loginTime)
      .integer("balance", balance)
      .text("grade", grade)
      .date("gradeExpTime", gradeExpTime)
      .text("portraitUrl", portraitUrl)
      .date("createTime", createTime)
      .date("updateTime", updateTime)
      .take();
}
