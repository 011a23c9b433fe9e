// A number field keeps a text it does not take, for the person to mend: the
// field shows it, the value stays the last one taken, and the dialog's OK
// is refused while it stands, the field named by its label.  So does a
// letter field that takes only some letters.
#include <gtest/gtest.h>

#include <string>

#include "kit/backend.h"
#include "kit/kit.h"

namespace {

class KitHeldText : public ::testing::Test {
 protected:
  void SetUp() override {
    kit::reset();
    kit::start(kit::BackendKind::Headless);
    ASSERT_TRUE(kit::load_resources_text(
        "dialog 960 \"Held\" 400 200\n"
        "  label 96001 \"Center Latitude:\" at=10,10,120,20\n"
        "  real 9601 range=0:90 fmt=F7.2 at=140,10,80,22\n"
        "  integer 9602 range=1:31 at=140,40,80,22\n"
        "  label 96002 \"Hours\" at=10,70,60,20\n"
        "  integer 9603 at=140,70,80,22\n"
        "  label 96003 \"Hemisphere\" at=10,100,60,20\n"
        "  string 9607 len=1 upper takes=NS at=140,100,24,22\n"
        "  button 9604 \"Full Grid\" at=240,10,80,26\n"
        "  button 9605 \"OK\" default at=100,160,80,26\n"
        "  button 9606 \"Cancel\" cancel at=200,160,80,26\n"
        "end\n"));
    fresh();
  }
  // The dialog loaded again with its first values.
  static void fresh() {
    ASSERT_TRUE(kit::dialog_load(960));
    kit::put_real(9601, 40.5, "F7.2");
    kit::put_integer(9602, 12);
    kit::put_integer(9603, 6);
    kit::put_string(9607, "N");
  }
  void TearDown() override { kit::reset(); }
  static bool type(int field, const std::string& text) {
    kit::Event ev;
    bool deliver = false;
    return kit::user_type_field(960, field, text, ev, deliver);
  }
  // The refusal of a press of `button`: "field: why", "" when none.
  static std::string press(int button) {
    int in = 0;
    std::string why;
    const int f = kit::held_refusal(960, button, in, why);
    return f == 0 ? std::string() : std::to_string(f) + ": " + why;
  }
};

TEST_F(KitHeldText, TheTextStaysShownAndOkIsRefusedByTheFieldsName) {
  struct Case {
    int field;
    const char* typed;
    const char* refusal;  // at OK
  } cases[] = {
      {9601, "95", "9601: Center Latitude 95 refused: the field takes numbers from 0 to 90"},
      {9601, "4x", "9601: Center Latitude \"4x\" refused: the field takes a number from 0 to 90"},
      {9601, "-", "9601: Center Latitude \"-\" refused: the field takes a number from 0 to 90"},
      {9601, "", "9601: Center Latitude empty: the field takes a number from 0 to 90"},
      {9602, "40", "9602: 40 refused: the field takes numbers from 1 to 31"},
      {9603, "2.5", "9603: Hours \"2.5\" refused: the field takes a whole number"},
      {9607, "x", "9607: Hemisphere \"x\" refused: the field takes N or S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    fresh();
    EXPECT_FALSE(type(c.field, c.typed));
    EXPECT_EQ(kit::field_shown_text(960, c.field), c.typed);
    // the value is the last one taken
    kit::dialog_select(960);
    if (c.field == 9601) {
      double v = 0;
      EXPECT_TRUE(kit::get_real(9601, v));
      EXPECT_DOUBLE_EQ(v, 40.5);
    }
    EXPECT_EQ(press(9605), c.refusal);
    // Cancel and a button that does not end the dialog go on
    EXPECT_EQ(press(9606), "");
    EXPECT_EQ(press(9604), "");
  }
}

// A letter field that takes N or S: a letter of its own is taken at once
// (upper-cased), another refused as it is typed, and said so.
TEST_F(KitHeldText, ALetterFieldTakesOnlyItsLetters) {
  EXPECT_FALSE(type(9607, "W"));
  EXPECT_EQ(kit::field_refusal(960, 9607, "W"), "\"W\" refused: the field takes N or S");
  EXPECT_EQ(kit::field_shown_text(960, 9607), "W");
  kit::dialog_select(960);
  EXPECT_EQ(kit::get_string(9607), "N");
  EXPECT_TRUE(type(9607, "s"));
  EXPECT_EQ(kit::field_shown_text(960, 9607), "S");
  EXPECT_EQ(press(9605), "");
  // emptied: taken (the dialog reads a blank letter as its default)
  EXPECT_TRUE(type(9607, ""));
  EXPECT_EQ(press(9605), "");
}

TEST_F(KitHeldText, ANumberTakenOrPutEndsTheHeldText) {
  // typed on to a number in range: taken, shown as the value
  EXPECT_FALSE(type(9601, "95"));
  EXPECT_TRUE(type(9601, "9"));
  EXPECT_EQ(kit::field_shown_text(960, 9601), "9");
  EXPECT_EQ(press(9605), "");
  // put by the program (a "Full Grid" button): the text goes
  EXPECT_FALSE(type(9601, "95"));
  kit::dialog_select(960);
  kit::put_real(9601, 0, "F7.2");
  EXPECT_EQ(kit::field_shown_text(960, 9601), "0.00");
  EXPECT_EQ(press(9605), "");
  // emptied while the value is empty: nothing is held
  kit::put_string(9603, "");
  EXPECT_FALSE(type(9603, ""));
  EXPECT_EQ(press(9605), "");
}

}  // namespace
