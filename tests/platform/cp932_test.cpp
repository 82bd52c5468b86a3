/*
 * Checks conversion between code page 932 and Unicode, with characters or bytes that have no
 * counterpart, and cutting at a byte limit.
 */
#include <gtest/gtest.h>

#include "platform/cp932.h"

TEST(Cp932, WindowsCharactersRoundTrip)
{
    // あ, ～ (U+FF5E), ① (NEC row 13), ｱ (half width), backslash and tilde stay ASCII.
    const std::string bytes = "\x82\xa0\x81\x60\x87\x40\xb1\\~";
    QString text = Cp932ToUnicode(bytes);
    EXPECT_EQ(text, QString::fromUtf8("あ～①ｱ\\~"));
    auto back = UnicodeToCp932(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bytes);
}

TEST(Cp932, CharactersOutsideTheCodePageAreReportedNotDropped)
{
    EXPECT_FALSE(UnicodeToCp932(QString::fromUtf8("a😀b")).has_value());
    // The emoji takes two UTF-16 units, yet becomes a single question mark.
    EXPECT_EQ(UnicodeToCp932Lossy(QString::fromUtf8("a😀b")), "a?b");
}

TEST(Cp932, BrokenBytesBecomeReplacementCharacters)
{
    QString text = Cp932ToUnicode(std::string("a\x82", 2));
    EXPECT_EQ(text, QString::fromUtf8("a\xEF\xBF\xBD"));
    EXPECT_EQ(Cp932ToUnicode(std::string("\xa0x")).right(1), "x");
}

TEST(Cp932, PrefixNeverSplitsADoubleByteCharacter)
{
    const std::string s = "a\x82\xa0" "b";
    // Two bytes would end between 82 and A0, so the cut moves back to 1.
    EXPECT_EQ(Cp932PrefixLength(s, 2), 1u);
    EXPECT_EQ(Cp932PrefixLength(s, 3), 3u);
    EXPECT_EQ(Cp932PrefixLength(s, 10), 4u);
}
