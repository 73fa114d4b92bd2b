/*
 * Pins the exact bytes that trimming, number formatting, upper-casing, padding, aligning and
 * numeral recognition give for text in the Windows-1251 code page. A typical test walks a table of
 * inputs with the results written out, and a trace or a streamed message names the row that
 * failed. Most of the routines change their argument in place, so the loops build a new text for a
 * row; the Assign variants write to a second text and must leave the source alone. FormatFixed
 * runs through one parameterised fixture whose suites are grouped by rule, with separate tests for
 * its limits.
 */
#include "core/text_routines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>

#include "core/cp1251.h"

namespace znt {
namespace {

// The text of these bytes.
Cp1251Text T(std::string bytes) { return Cp1251Text::FromBytes(std::move(bytes)); }

TEST(TrimTest, RemovesOnlyByte32AtTheEnds) {
  struct Case {
    std::string text, right, left, both;
  };
  // The last three columns are what TrimRightSpaces, TrimLeftSpaces and TrimSpaces leave. Trimming
  // stops at the first byte other than 32: in " \t x \r\n " one blank goes at each end, while the
  // tab and the line feed shield the blanks between them. A letter such as x must follow \xA0 in
  // the literals, because a hex escape also swallows a following digit or a to f.
  const Case cases[] = {
      {"", "", "", ""},
      {"    ", "", "", ""},
      {"  ab  ", "  ab", "ab  ", "ab"},
      {" a  b ", " a  b", "a  b ", "a  b"},
      {"\tab\t", "\tab\t", "\tab\t", "\tab\t"},
      {" \t x \r\n ", " \t x \r\n", "\t x \r\n ", "\t x \r\n"},
      {"\xA0x\xA0 ", "\xA0x\xA0", "\xA0x\xA0 ", "\xA0x\xA0"},  // no-break space is not a blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("text \"" + c.text + "\"");
    // Three separate copies, because trimming works in place: with a shared text the second result
    // would depend on the first.
    Cp1251Text right = T(c.text), left = T(c.text), both = T(c.text);
    TrimRightSpaces(right);
    TrimLeftSpaces(left);
    TrimSpaces(both);
    EXPECT_EQ(right, T(c.right));
    EXPECT_EQ(left, T(c.left));
    EXPECT_EQ(both, T(c.both));
    std::string utf8 = c.text;  // the blank is the same byte in UTF-8
    // The std::string overload has to agree byte for byte. A lone 0xA0 is not valid UTF-8, so that
    // row also shows that malformed input is neither refused nor altered.
    TrimSpaces(utf8);
    EXPECT_EQ(utf8, c.both);
  }
}

TEST(TrimTest, AssignTrimmedLeavesTheSourceAlone) {
  const Cp1251Text source = T("  note ");
  // Filled beforehand, so that appending to the old content instead of replacing it would fail.
  Cp1251Text destination = T("old");
  AssignTrimmed(source, destination);
  EXPECT_EQ(destination, T("note"));
  EXPECT_EQ(source, T("  note "));
}

// The value is the double nearest to the literal, and the expected text follows from that double.
// 2.675 is held as 2.67499999999999982..., which is why two decimals give 2.67.
struct FixedCase {
  double value;
  std::int32_t decimals;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FixedCase. Seventeen significant digits tell any two different doubles apart in a failure
// message.
void PrintTo(const FixedCase& c, std::ostream* out) {
  *out << std::setprecision(17) << c.value << " with " << c.decimals << " decimals";
}

class FormatFixedTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FormatFixedTest, GivesTheExactText) {
  EXPECT_EQ(FormatFixed(GetParam().value, GetParam().decimals).Bytes(), GetParam().text);
}

// Ties go away from zero, as 0.125 to 0.13 and -2.5 to -3, and a carry may lengthen the number, as
// 99.96 to 100.0. 0.045 is held as 0.0449999999999999983...; at 17 decimals that becomes
// 0.04500000000000000, a tie, and so 0.05.
INSTANTIATE_TEST_SUITE_P(DocumentedExamples, FormatFixedTest,
                         ::testing::Values(FixedCase{4.010462507468374, 5, "4.01046"},
                                           FixedCase{1.67, 3, "1.670"}, FixedCase{0.125, 2, "0.13"},
                                           FixedCase{0.045, 2, "0.05"}, FixedCase{2.675, 2, "2.67"},
                                           FixedCase{0.5, 0, "1"}, FixedCase{2.5, 0, "3"},
                                           FixedCase{-2.5, 0, "-3"}, FixedCase{99.96, 1, "100.0"},
                                           FixedCase{-0.05, 1, "-0.1"}, FixedCase{0, 5, "0.00000"},
                                           FixedCase{1e20, 2, "100000000000000000000.00"}));

// The minus sign survives even when no digit other than zero is left. A test for value < 0 would
// lose it for -0.0, so the sign has to come from the sign bit.
INSTANTIATE_TEST_SUITE_P(Sign, FormatFixedTest,
                         ::testing::Values(FixedCase{-0.00001, 3, "-0.000"},
                                           FixedCase{-0.0, 2, "-0.00"}, FixedCase{-0.0, 0, "-0"},
                                           FixedCase{-4.9e-324, 3, "-0.000"},
                                           FixedCase{4.9e-324, 3, "0.000"},
                                           FixedCase{-1.5, 0, "-2"},
                                           FixedCase{-123.4567, 3, "-123.457"}));

// The first rounding step works on 17 decimals below 10 and on 18 significant digits above,
// ties to even; only then are the decimals rounded half away from zero.
INSTANTIATE_TEST_SUITE_P(
    TwoStepRounding, FormatFixedTest,
    ::testing::Values(
        FixedCase{0.95, 1, "0.9"},    // 0.94999999999999995559...: stays below the tie
        FixedCase{1.005, 2, "1.00"},  // 1.00499999999999989...
        FixedCase{0.005, 2, "0.01"},  // 0.005000000000000000104...
        FixedCase{1.0 / 3.0, 17, "0.33333333333333331"},
        FixedCase{3.814697265625e-06, 17, "0.00000381469726562"},    // 2^-18: an exact tie
        FixedCase{10.00000762939453125, 16, "10.0000076293945312"},  // 10 + 2^-17: a tie
        FixedCase{9.999999999999998, 2, "10.00"},
        FixedCase{9.999999999999998, 15, "9.999999999999998"}, FixedCase{10.0, 1, "10.0"},
        FixedCase{123456.789, 8, "123456.78900000"},
        FixedCase{123456789012345678.0, 0, "123456789012345680"},
        FixedCase{999.9996, 3, "1000.000"}, FixedCase{0.0000004, 8, "0.00000040"}));

// From 2^120 on, the decimals argument no longer matters: 0, 2, 3 and 5 all give 17 digits after
// the point and a signed exponent of four digits. The last digit is a filler: 2^120 is
// 1.32922799578491587...E36, rounded to 17 significant digits 1.3292279957849159, then a 0.
INSTANTIATE_TEST_SUITE_P(ExponentForm, FormatFixedTest,
                         ::testing::Values(FixedCase{1e40, 2, "1.00000000000000000E+0040"},
                                           FixedCase{-1e40, 0, "-1.00000000000000000E+0040"},
                                           FixedCase{1329227995784915872903807060280344576.0,
                                                     3,  // 2^120
                                                     "1.32922799578491590E+0036"},
                                           FixedCase{std::numeric_limits<double>::max(), 5,
                                                     "1.79769313486231570E+0308"}));

TEST(FormatFixedEdgeTest, JustBelowTwoToThe120StaysFixed) {
  // The largest double below 2^120. Together with the 2^120 row of the exponent suite it fixes the
  // switch between the two forms to a single step.
  const double below = std::nextafter(std::ldexp(1.0, 120), 0.0);
  const std::string text = FormatFixed(below, 2).Bytes();
  EXPECT_EQ(text.find('E'), std::string::npos);
  // 37 digits before the point, since 2^120 is about 1.33E36, plus the three characters of ".00".
  EXPECT_EQ(text.size(), 37u + 3u);
  EXPECT_EQ(text.substr(0, 18), "132922799578491572");
  EXPECT_EQ(text.substr(37), ".00");
}

// A negative count does not round to tens or hundreds: 7.25 stays 7. The smallest int32 is
// included because negating it would overflow.
TEST(FormatFixedEdgeTest, NegativeDecimalsCountAsNone) {
  EXPECT_EQ(FormatFixed(2.5, -1).Bytes(), "3");
  EXPECT_EQ(FormatFixed(7.25, std::numeric_limits<std::int32_t>::min()).Bytes(), "7");
}

TEST(UpCaseRusCharTest, MapsTheKnownLowerCaseLettersOnly) {
  struct Case {
    unsigned char from, to;
  };
  // The letters at 224 to 255 lie 32 above their capitals, but 184 lies only 16 above 168 and
  // needs a rule of its own. Rows that stay include direct neighbours of the ranges, such as 96
  // and 123 around a to z, and 223 just below 224.
  const Case cases[] = {
      {224, 192},
      {239, 207},
      {255, 223},  // а, п, я
      {184, 168},  // ё
      {'a', 'A'},
      {'m', 'M'},
      {'z', 'Z'},
      // Other Cyrillic lower-case letters of the code page stay.
      {131, 131},
      {144, 144},
      {154, 154},
      {156, 156},
      {157, 157},
      {158, 158},
      {159, 159},
      {162, 162},
      {179, 179},
      {180, 180},
      {186, 186},
      {188, 188},
      {190, 190},
      {191, 191},
      // Upper case, neighbours of the ranges and other bytes stay.
      {192, 192},
      {223, 223},
      {168, 168},
      {'A', 'A'},
      {'Z', 'Z'},
      {'@', '@'},
      {'[', '['},
      {'`', '`'},
      {'{', '{'},
      {'0', '0'},
      {0, 0},
      {127, 127},
      {160, 160},
      {183, 183},
      {185, 185},
      {152, 152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("byte " + std::to_string(c.from));
    char character = static_cast<char>(c.from);
    UpCaseRusChar(character);
    // Where char is signed, byte 192 reads as -64, so the cast is needed before comparing with the
    // table.
    EXPECT_EQ(static_cast<unsigned char>(character), c.to);
  }
}

TEST(UpCaseRusCharTest, ApplyingTwiceChangesNothingMore) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    char once = static_cast<char>(byte);
    UpCaseRusChar(once);
    char twice = once;
    UpCaseRusChar(twice);
    EXPECT_EQ(once, twice) << "byte " << byte;
  }
}

TEST(UpperCaseRusTest, UpCasesEveryCharacter) {
  Cp1251Text text = Cp1251FromUtf8("Алиас zнт ёж-1 іЇ");
  UpperCaseRus(text);
  EXPECT_EQ(text, Cp1251FromUtf8("АЛИАС ZНТ ЁЖ-1 іЇ"));
  Cp1251Text empty;
  UpperCaseRus(empty);
  EXPECT_EQ(empty, Cp1251Text());
}

TEST(PadTextTest, PadsAtTheChosenSideUpToWidth) {
  struct Case {
    std::string text;
    std::int32_t width;
    bool at_end;
    std::string result;
  };
  // Padding happens only for widths above the length and up to 255. Other widths leave the text as
  // it is, neither cut nor clamped: 255 puts 253 stars before "ab", 256 puts none.
  const Case cases[] = {
      {"ab", 5, true, "ab***"},
      {"ab", 5, false, "***ab"},
      {"", 2, true, "**"},
      {"ab", 2, true, "ab"},
      {"abcd", 2, false, "abcd"},
      {"ab", 0, true, "ab"},
      {"ab", -7, false, "ab"},
      {"ab", 256, true, "ab"},
      {"ab", 255, false, std::string(253, '*') + "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\" width " + std::to_string(c.width));
    Cp1251Text text = T(c.text);
    PadText(text, '*', c.width, c.at_end);
    EXPECT_EQ(text, T(c.result));
  }
}

TEST(AlignTextTest, PutsTheBlanksAsTheModeSays) {
  struct Case {
    std::size_t length;
    std::int32_t width;
    std::uint8_t mode;
    std::size_t front, back;
  };
  // Mode 0 puts the blanks behind, 1 splits them, and the tested modes from 2 up put them in
  // front. An odd blank goes behind: length 2 in width 7 leaves 5, so 2 in front and 3 behind.
  // Widths below the length or above 255 change nothing.
  const Case cases[] = {
      {2, 6, 0, 0, 4},   {2, 6, 1, 2, 2},   {2, 7, 1, 2, 3},   {3, 8, 1, 2, 3},
      {0, 3, 1, 1, 2},   {2, 6, 2, 4, 0},   {2, 6, 200, 4, 0}, {2, 6, 255, 4, 0},
      {8, 6, 0, 0, 0},   {8, 6, 1, 0, 0},   {8, 6, 2, 0, 0},   {6, 6, 1, 0, 0},
      {2, 256, 0, 0, 0}, {2, 256, 1, 0, 0}, {2, 256, 2, 0, 0}, {2, 255, 1, 126, 127},
      {2, -3, 1, 0, 0},  {0, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length) + " width " + std::to_string(c.width) +
                 " mode " + std::to_string(c.mode));
    const std::string body(c.length, 'x');
    Cp1251Text text = T(body);
    AlignText(text, c.width, c.mode);
    EXPECT_EQ(text, T(std::string(c.front, ' ') + body + std::string(c.back, ' ')));
  }
}

TEST(AlignTextTest, AssignAlignedLeavesTheSourceAlone) {
  const Cp1251Text source = T("ab");
  Cp1251Text destination = T("old");
  AssignAligned(source, 7, kAlignCentre, destination);
  EXPECT_EQ(destination, T("  ab   "));
  EXPECT_EQ(source, T("ab"));
}

TEST(IsNumericTextTest, AcceptsExactlyTheDecimalNumerals) {
  struct Case {
    const char* text;
    bool numeric;
  };
  // One sign at most, and an exponent needs a digit of its own, but the part before it may lack
  // digits: ".", "-." and "E5" count as numeric. A true result therefore does not promise that a
  // usual number parser would accept the text.
  const Case cases[] = {
      {"12", true},     {"-3.5", true},   {"+7", true},    {"1e3", true},    {"1.5E-2", true},
      {"5.", true},     {".5", true},     {".", true},     {"-.", true},     {"E5", true},
      {".e3", true},    {"1e+5", true},   {"-.e-3", true}, {"  42  ", true}, {"007", true},
      {"", false},      {"   ", false},   {"+", false},    {"-", false},     {" - ", false},
      {"1,5", false},   {"1 000", false}, {"12a", false},  {"1.2.3", false}, {"1e", false},
      {"1e+", false},   {"e", false},     {"+-1", false},  {"--1", false},   {"0x10", false},
      {"1e5.5", false}, {"\t12", false},  {"12\r", false}, {"1\xA0", false}, {"1.5e-", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNumericText(T(c.text)), c.numeric) << "text \"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace znt
