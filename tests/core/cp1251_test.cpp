/*
 * Checks the conversion between UTF-8 and Windows-1251 in both directions, and the refusal of text
 * the code page cannot hold. Cp1251FromUtf8 throws on such text, while TryCp1251FromUtf8 returns
 * an empty optional and can hand back the offending character through its second argument. Encoded
 * text travels as Cp1251Text, built from raw bytes. The tests share no state.
 */
#include "core/cp1251.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace znt {
namespace {

// The count form of the constructor makes Byte(0) a one-byte string, where a C string would end at
// the zero and be empty.
std::string Byte(int value) { return std::string(1, static_cast<char>(value)); }

TEST(Cp1251Test, KnownCharactersHaveTheirBytes) {
  struct Case {
    const char* utf8;
    int byte;
  };
  // The no-break space and the soft hyphen are escapes because they cannot be seen in the source.
  // Latin A at 0x41 and Cyrillic А at 0xC0 look alike but are separate rows.
  const Case cases[] = {
      {"A", 0x41}, {"~", 0x7E}, {"А", 0xC0}, {"Я", 0xDF},      {"а", 0xE0},      {"я", 0xFF},
      {"Ё", 0xA8}, {"ё", 0xB8}, {"№", 0xB9}, {"€", 0x88},      {"\u00A0", 0xA0}, {"і", 0xB3},
      {"І", 0xB2}, {"ї", 0xBF}, {"Ї", 0xAF}, {"є", 0xBA},      {"ў", 0xA2},      {"Ў", 0xA1},
      {"Ґ", 0xA5}, {"ґ", 0xB4}, {"Ђ", 0x80}, {"ѓ", 0x83},      {"—", 0x97},      {"–", 0x96},
      {"™", 0x99}, {"«", 0xAB}, {"»", 0xBB}, {"\u00AD", 0xAD}, {"џ", 0x9F},      {"ј", 0xBC},
      {"Ѕ", 0xBD}, {"ѕ", 0xBE}, {"°", 0xB0}, {"‰", 0x89},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp1251FromUtf8(c.utf8).Bytes(), Byte(c.byte));
    EXPECT_EQ(Utf8FromCp1251(Cp1251Text::FromBytes(Byte(c.byte))), c.utf8);
  }
}

TEST(Cp1251Test, EveryAssignedByteSurvivesTheRoundTrip) {
  for (int byte = 0; byte < 256; ++byte) {
    // 0x98 decodes to U+FFFD, which has no byte to go back to.
    if (byte == 0x98) continue;
    const std::string utf8 = Utf8FromCp1251(Cp1251Text::FromBytes(Byte(byte)));
    const auto back = TryCp1251FromUtf8(utf8);
    ASSERT_TRUE(back.has_value()) << "byte " << byte;
    EXPECT_EQ(back->Bytes(), Byte(byte)) << "byte " << byte;
  }
}

TEST(Cp1251Test, TheUnassignedByteBecomesTheReplacementCharacter) {
  // The z ends the hex escape; a hex digit there, such as b, would be read as part of it.
  EXPECT_EQ(Utf8FromCp1251(Cp1251Text::FromBytes("a\x98z")), "a\xEF\xBF\xBDz");
  std::string bad;
  EXPECT_FALSE(TryCp1251FromUtf8("\xEF\xBF\xBD", &bad).has_value());
  EXPECT_EQ(bad, "\xEF\xBF\xBD");
}

TEST(Cp1251Test, ConvertsWholeTexts) {
  EXPECT_EQ(Cp1251FromUtf8("").Bytes(), "");
  EXPECT_EQ(Utf8FromCp1251(Cp1251Text()), "");
  EXPECT_EQ(Cp1251FromUtf8("Nточки V(м/час)").Bytes(),
            "N\xF2\xEE\xF7\xEA\xE8 V(\xEC/\xF7\xE0\xF1)");
  EXPECT_EQ(Utf8FromCp1251(Cp1251Text::FromBytes(std::string("a\0b", 3))), std::string("a\0b", 3));
  // The system's own texts in the source read as Windows-1251 through the literal suffix.
  EXPECT_EQ("Vпот="_cp1251, Cp1251FromUtf8("Vпот="));
}

TEST(Cp1251Test, RefusesCharactersOutsideTheCodePage) {
  struct Case {
    const char* utf8;
    const char* bad;
  };
  const Case cases[] = {
      {"ab中c", "中"},
      {"x😀", "😀"},
      {"Ω", "Ω"},
      {"é", "é"},
  };
  for (const Case& c : cases) {
    std::string bad;
    EXPECT_FALSE(TryCp1251FromUtf8(c.utf8, &bad).has_value()) << c.utf8;
    // The whole character is reported, not its first byte: 😀 comes back as all four bytes.
    EXPECT_EQ(bad, c.bad);
    try {
      Cp1251FromUtf8(c.utf8);
      ADD_FAILURE() << "no exception for " << c.utf8;
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.bad), std::string::npos) << error.what();
    }
  }
}

TEST(Cp1251Test, RefusesInvalidUtf8) {
  const char* const texts[] = {
      "\x80",              // continuation byte without a lead
      "\xD0",              // truncated two-byte form
      "\xE2\x82",          // truncated three-byte form
      "\xD0\x41",          // lead followed by a non-continuation
      "\xC0\x80",          // overlong NUL
      "\xC1\xBF",          // overlong 0x7F
      "\xE0\x80\xAF",      // overlong '/'
      "\xF0\x82\x82\xAC",  // overlong euro sign
      "\xED\xA0\x80",      // high surrogate
      "\xED\xBF\xBF",      // low surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xF8\x88\x80\x80\x80",
      "\xFF",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    // The prefix puts the fault after two good characters, so looking at the first byte alone is
    // not enough.
    EXPECT_FALSE(TryCp1251FromUtf8(std::string("ok") + text).has_value());
    EXPECT_THROW(Cp1251FromUtf8(text), std::invalid_argument);
  }
}

}  // namespace
}  // namespace znt
