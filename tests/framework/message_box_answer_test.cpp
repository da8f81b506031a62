// What a message box's answers are, whichever window system draws it.
#include <gtest/gtest.h>

#include "framework/message_box.h"

namespace corvane::ui {
namespace {

TEST(MessageBoxAnswer, EachTypeAnswersByItsButtonsEscapeAndCloseBox) {
  struct Case {
    UINT type;
    std::vector<int> buttons;  // the first is the default
    int escape;                // 0: Escape and the close box do nothing
  };
  const Case cases[] = {{MB_OK, {IDOK}, IDOK},
                        {MB_OKCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
                        {MB_YESNO, {IDYES, IDNO}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    auto answer = MessageBoxAnswer::ForType(c.type | 0x30 /* an icon flag changes no answer */);
    ASSERT_TRUE(answer);
    std::vector<int> buttons;
    for (const MessageBoxButton& b : answer->Buttons()) buttons.push_back(b.result);
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(answer->HasCloseBox(), c.escape != 0);

    auto escaped = *answer;
    escaped.OnEscape();
    EXPECT_EQ(escaped.Result(), c.escape);
    auto closed = *answer;
    closed.OnCloseBox();
    EXPECT_EQ(closed.Result(), c.escape);
    auto entered = *answer;
    entered.OnEnter(0);  // no button has the focus: the default answers
    EXPECT_EQ(entered.Result(), c.buttons.front());
    auto foreign = *answer;
    foreign.OnButton(4 /* IDRETRY */);
    EXPECT_FALSE(foreign.Answered()) << "a button the box does not have";
    foreign.OnEnter(c.buttons.back());
    EXPECT_EQ(foreign.Result(), c.buttons.back());
  }
}

TEST(MessageBoxAnswer, TypesWithoutButtonsHereShowNoBox) {
  EXPECT_FALSE(MessageBoxAnswer::ForType(0x2));  // abort, retry, ignore
  EXPECT_FALSE(MessageBoxAnswer::ForType(0x5));  // retry, cancel
}

}  // namespace
}  // namespace corvane::ui
