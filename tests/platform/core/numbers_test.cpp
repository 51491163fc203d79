/*
 * Table-driven checks of the number and text helpers. Each case feeds one input to DoubleToInt,
 * CDbl and Val, Str, Format, the case-insensitive comparisons or Split, and expects the listed
 * result; SCOPED_TRACE names the input that fails. Rnd is sampled for its range and spread, and
 * the clock test busy-waits to relate Ticks to Microseconds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/clock.h"
#include "platform/core/numbers.h"

namespace platform {
namespace {

TEST(DoubleToInt, TruncatesTowardZeroUnlessAHairFromWholeAndSaturates) {
  const double inf = std::numeric_limits<double>::infinity();
  // Worked limits of the snap to a whole number: 7 - 5e-9 is about 7e-10 of 7 away, so it gives 7,
  // while 7 - 2e-8 is about 2.9e-9 away and truncates to 6. Likewise 999999.9995 is 5e-10 off and
  // gives 1000000, but 999999.9985 is 1.5e-9 off and gives 999999. 2147483646.9 snaps to
  // INT32_MAX. Beyond the int32 range, and at infinity, results saturate; NaN gives 0.
  const struct {
    double in;
    int32_t out;
  } cases[] = {
      {0.0, 0},          {2.7, 2},
      {-2.7, -2},        {-0.5, 0},
      {0.9999999, 0},    {1e-300, 0},
      // Within a relative 1e-9 of a whole number: that number, from either side.
      {7.0 / 24 * 24, 7},             // 6.999999999999999
      {-(7.0 / 24 * 24), -7},
      {1.0 / 24 * 100 * 24, 100},     // 99.99999999999999
      {7 - 5e-9, 7},     {7 - 2e-8, 6},
      {-7 + 2e-8, -6},   {7 + 2e-8, 7},
      {999999.9995, 1000000},         {999999.9985, 999999},
      {2147483646.4, 2147483646},
      {2147483646.9, INT32_MAX},      // a hair from the limit
      {2147483647.0, INT32_MAX},
      {std::ldexp(1.0, 40), INT32_MAX},
      {-std::ldexp(1.0, 40), INT32_MIN},
      {-2147483648.0, INT32_MIN},
      {-2147483647.9, INT32_MIN},
      {inf, INT32_MAX},  {-inf, INT32_MIN},
      {std::nan(""), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(DoubleToInt(c.in), c.out);
  }
}

TEST(CDbl, ReadsTheLeadingNumberAndGivesZeroOtherwise) {
  // Leading blanks and tabs are skipped, and reading stops at the first byte that cannot continue
  // the number: "1,5" gives 1, and "5e" or "5e+" keeps 5. A sign or point alone, inf, nan and hex
  // all give 0. Val must agree with CDbl on every case.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},           {"abc", 0},       {".", 0},         {"-", 0},
      {"+.", 0},         {" 12.5abc", 12.5}, {"-3", -3},     {"+4", 4},
      {"1e3", 1000},     {"2E-2", 0.02},   {"5e", 5},        {"5e+", 5},
      {".5", 0.5},       {"7.", 7},        {"\t25 fps", 25}, {"1,5", 1},
      {"inf", 0},        {"nan", 0},       {"0x10", 0},      {"29.97", 29.97},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_DOUBLE_EQ(CDbl(c.text), c.value);
    EXPECT_DOUBLE_EQ(Val(c.text), c.value);
  }
}

TEST(Str, WholeNumbersPlainOthersSevenDigits) {
  // Whole values print every digit, even past 1e15, so 1e23 shows the double's exact value. Other
  // values get seven significant digits and switch to an exponent, as 12345678.5 and 1e-7 do;
  // 1234567.5 rounds to 1234568. -0.0 prints without its sign.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {-3, "-3"},        {25, "25"},     {0, "0"},          {-0.0, "0"},
      {1280, "1280"},    {12.5, "12.5"}, {1.0 / 3, "0.3333333"},
      {2147483648.0, "2147483648"},       {-0.25, "-0.25"},
      {1e15, "1000000000000000"},         {-1e15, "-1000000000000000"},
      {123456789012345678.0, "123456789012345680"},
      {1e23, "99999999999999991611392"}, {-4e20, "-400000000000000000000"},
      {0.1, "0.1"},      {1e-7, "1e-07"},  {1234567.5, "1234568"}, {12345678.5, "1.234568e+07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Str(c.value), c.text);
  }
}

TEST(Format, EveryMaskWithZeroWholeFractionAndNegative) {
  // '#' allows at most that many decimals, drops trailing zeros and prints zero as 0. '0' pads to
  // the mask's width after the sign, and a wider number is not cut. Halves round away from zero
  // (12.5 to 13, -12.5 to -13), 2.675 gives 2.68, and -0.001 gives 0 with no minus sign.
  const struct {
    double value;
    const char* mask;
    const char* text;
  } cases[] = {
      {0, "#.##", "0"},         {3, "#.##", "3"},          {2.456, "#.##", "2.46"},
      {0.5, "#.##", "0.5"},     {25, "#.##", "25"},        {29.97, "#.##", "29.97"},
      {2.675, "#.##", "2.68"},  {-0.001, "#.##", "0"},     {9.999, "#.##", "10"},
      {0.125, "#.###", "0.125"}, {60.0 / 7, "#.###", "8.571"}, {2, "#.###", "2"},
      {12.5, "#.#", "12.5"},    {-2.5, "#.#", "-2.5"},     {0, "#.#", "0"},
      {12.04, "#.#", "12"},     {7.25, "#", "7"},          {12.5, "#", "13"},
      {-12.5, "#", "-13"},      {0, "#", "0"},             {3.4, "##", "3"},
      {3.14159, "000.0", "003.1"}, {0, "000.0", "000.0"},  {-2, "000.0", "-002.0"},
      {7, "00000", "00007"},    {123456, "00000", "123456"}, {0, "00000", "00000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " " + c.text);
    EXPECT_EQ(Format(c.value, c.mask), c.text);
  }
}

TEST(CompareIgnoreCase, FoldsAsciiAndOtherLetters) {
  EXPECT_EQ(CompareIgnoreCase("MOV", "mov"), 0);
  EXPECT_EQ(CompareIgnoreCase("\xC3\x84pfel", "\xC3\xA4PFEL"), 0);  // "Äpfel" / "äPFEL"
  // Here order is case-folded, so a.mov comes before B.mov, unlike the byte order that folder
  // listings use.
  EXPECT_LT(CompareIgnoreCase("a.mov", "B.mov"), 0);
  EXPECT_GT(CompareIgnoreCase("b", "A"), 0);
  EXPECT_LT(CompareIgnoreCase("ab", "abc"), 0);
  EXPECT_TRUE(EqualsIgnoreCase("", ""));
  EXPECT_FALSE(EqualsIgnoreCase("mov", " mov"));
  // Bytes that are no UTF-8 still compare apart.
  EXPECT_FALSE(EqualsIgnoreCase("a\xFF", "a\xFE"));
  EXPECT_TRUE(EqualsIgnoreCase("A\xFF", "a\xFF"));
  EXPECT_TRUE(StartsWithIgnoreCase("Brightness:20", "brigh"));
  EXPECT_TRUE(StartsWithIgnoreCase("\xC3\x84x", "\xC3\xA4"));
  EXPECT_FALSE(StartsWithIgnoreCase("Zo", "Zoom"));
}

TEST(Split, KeepsEmptyFieldsAndBlanks) {
  using V = std::vector<std::string>;
  // An empty string is one empty field, and a trailing separator adds an empty last field.
  // NthField counts from 1 and gives an empty string for 0 or for a field past the last.
  EXPECT_EQ(Split("", ","), V{""});
  EXPECT_EQ(Split("mov,mp4", ","), (V{"mov", "mp4"}));
  EXPECT_EQ(Split("mov, mp4,", ","), (V{"mov", " mp4", ""}));
  EXPECT_EQ(Split(",mov", ","), (V{"", "mov"}));
  EXPECT_EQ(Split("a::b", "::"), (V{"a", "b"}));
  EXPECT_EQ(NthField("Start:12.5", ":", 2), "12.5");
  EXPECT_EQ(NthField("Start:12.5", ":", 3), "");
  EXPECT_EQ(NthField("Start:12.5", ":", 0), "");
}

TEST(Rnd, StaysInHalfOpenUnitRange) {
  double low = 1, high = 0;
  for (int i = 0; i < 10000; ++i) {
    double r = Rnd();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    low = std::min(low, r), high = std::max(high, r);
  }
  // All 10000 draws landing above 0.01 would happen by chance with a probability of 0.99 to the
  // 10000th power, about 2e-44.
  EXPECT_LT(low, 0.01);
  EXPECT_GT(high, 0.99);
}

TEST(Clock, TicksAndMicrosecondsAdvanceTogether) {
  double startMicros = Microseconds();
  int32_t startTicks = Ticks();
  // Spins for 60000 on the Microseconds clock. Expecting 3 to 60 ticks in that span means a tick
  // lasts between 1 and 20 ms.
  while (Microseconds() - startMicros < 60000) {
  }
  int32_t ticks = Ticks() - startTicks;
  EXPECT_GE(ticks, 3);
  EXPECT_LE(ticks, 60);  // generous: only the unit is checked, not the timing
}

}  // namespace
}  // namespace platform
