/*
 * Checks the program's stored settings: where their file lies, that integers and strings written
 * and flushed read back equal once the file has to be parsed again, and when a read gives the
 * caller's default instead.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/profile.h"
#include "support/test_env.h"

TEST(Profile, LivesUnderTheTestsConfigFolder)
{
    ResetProfile();
    EXPECT_EQ(ProfileFilePath(), qEnvironmentVariable("XDG_CONFIG_HOME") + "/K-LUMARO/Kivelon.ini");
}

TEST(Profile, ValuesSurviveANewProcessAsStrings)
{
    ResetProfile();
    EXPECT_EQ(GetProfileInt("Settings", "Height0", -16), -16);
    EXPECT_EQ(GetProfileString("Settings", "FaceName0", "x"), "x");
    WriteProfileInt("Settings", "Height0", -24);
    WriteProfileString("Settings", "FaceName0", QString::fromUtf8("ＭＳ ゴシック"));
    WriteProfileString("Recent File List", "File1", "/tmp/a b.kvn");
    FlushProfile();
    ResetProfileForTests();  // the next read parses the file again
    EXPECT_EQ(GetProfileInt("Settings", "Height0", 0), -24);
    EXPECT_EQ(GetProfileString("Settings", "FaceName0"), QString::fromUtf8("ＭＳ ゴシック"));
    EXPECT_EQ(GetProfileString("Recent File List", "File1"), "/tmp/a b.kvn");
}

TEST(Profile, UnreadableNumbersGiveTheDefault)
{
    ResetProfile();
    WriteProfileString("Settings", "Weight0", "heavy");
    EXPECT_EQ(GetProfileInt("Settings", "Weight0", 400), 400);
    WriteProfileString("Settings", "Weight0", "4294967295");
    // 4294967295 is 2^32 - 1: it parses as a number, so the default 400 is not used, and its 32
    // bits taken as a signed int are -1.
    EXPECT_EQ(GetProfileInt("Settings", "Weight0", 400), -1);
}
