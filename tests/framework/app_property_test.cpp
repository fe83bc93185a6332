/*
 * Checks that CZRAppProperty keeps typed values under registry keys and refuses reads that do not
 * fit. The first test writes through one property, lets it go out of scope, reloads the current
 * user's store and reads through a second property, so values must survive outside the object. The
 * other tests stay in one session and cover mismatched types, keys opened elsewhere and the shared
 * instance. A key comes from OpenRootKey, CreateKey or OpenKey, and 0 means there is none.
 */
#include "framework/persistence/app_property.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/settings_fixture.h"

namespace {

namespace fs = std::filesystem;
using hmp::platform::Registry;
using hmp::platform::RegResult;
using hmp::platform::RegValue;

// Points the current user's store at a fresh temporary configuration folder.
using AppPropertyTest = hmp::test::SettingsTest;

TEST_F(AppPropertyTest, EveryTypeRoundTripsThroughANewSession) {
    const uint8_t bytes[] = {0, 1, 2, 0xff};
    {
        CZRAppProperty prop(kZRAppInfoApplicationName);
        const ZRKey root = prop.OpenRootKey();
        ASSERT_NE(root, 0u);
        const ZRKey prefs = prop.CreateKey(root, u"Preferences");
        ASSERT_NE(prefs, 0u);
        EXPECT_TRUE(prop.WriteInt(prefs, u"Int", -7));
        EXPECT_TRUE(prop.WriteDouble(prefs, u"Double", 8.0));
        EXPECT_TRUE(prop.WriteDouble(prefs, u"Negative", -0.1234567));
        EXPECT_TRUE(prop.WriteString(prefs, u"Text", u"Ann \u00e9"));
        EXPECT_TRUE(prop.WriteBinary(prefs, u"Bytes", bytes, 4));
    }
    // The scope above must end first: its destructor releases both the root and the Preferences
    // key, and the reload then starts with no key open.
    EXPECT_EQ(Registry::CurrentUser().OpenKeyCount(), 0u) << "the property closes its keys";
    Registry::ReloadCurrentUser();
    EXPECT_EQ(Registry::CurrentUser().LoadProblem(), "");

    CZRAppProperty prop(kZRAppInfoApplicationName);
    const ZRKey root = prop.OpenRootKey();
    const ZRKey prefs = prop.OpenKey(root, u"Preferences");
    ASSERT_NE(prefs, 0u);

    int32_t i = 0;
    EXPECT_TRUE(prop.ReadInt(prefs, u"Int", &i));
    EXPECT_EQ(i, -7);
    double d = 0;
    EXPECT_TRUE(prop.ReadDouble(prefs, u"Double", &d));
    EXPECT_EQ(d, 8.0);
    std::u16string text;
    EXPECT_TRUE(prop.ReadString(prefs, u"Double", &text));
    EXPECT_EQ(text, u"8.000000") << "doubles are kept as text with six decimals";
    EXPECT_TRUE(prop.ReadDouble(prefs, u"Negative", &d));
    // The written -0.1234567 was rounded to six decimals on its way into text, so the seventh
    // digit is lost for good.
    EXPECT_EQ(d, -0.123457);
    EXPECT_TRUE(prop.ReadString(prefs, u"Text", &text));
    EXPECT_EQ(text, u"Ann \u00e9");
    uint8_t buffer[8] = {};
    EXPECT_EQ(prop.ReadBinary(prefs, u"Bytes", buffer, sizeof buffer), 4);
    EXPECT_EQ(buffer[3], 0xff);

    std::vector<std::u16string> names;
    EXPECT_TRUE(prop.EnumValueNames(prefs, &names));
    // Names come back in the order they were written, not sorted: Bytes is last although it would
    // sort first.
    EXPECT_EQ(names,
              (std::vector<std::u16string>{u"Int", u"Double", u"Negative", u"Text", u"Bytes"}));
    // The vector still holds five value names here, so the call has to replace its content rather
    // than append.
    EXPECT_TRUE(prop.EnumKeyNames(root, &names));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Preferences"}));
}

TEST_F(AppPropertyTest, ReadsRefuseOtherTypesAndSmallBuffers) {
    CZRAppProperty prop(kZRAppInfoApplicationName);
    const ZRKey root = prop.OpenRootKey();
    prop.WriteString(root, u"Text", u"12");
    // Leading blanks and tabs are skipped and the text after the number is ignored, which gives
    // 2.5 below.
    prop.WriteString(root, u"Spaced", u"  \t2.5 trailing");
    prop.WriteString(root, u"NotNumber", u"abc");
    prop.WriteInt(root, u"Int", 3);
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    prop.WriteBinary(root, u"Bytes", bytes, 5);

    int32_t i = 0;
    EXPECT_FALSE(prop.ReadInt(root, u"Text", &i)) << "a text is not an integer";
    EXPECT_FALSE(prop.ReadInt(root, u"Missing", &i));
    double d = 0;
    EXPECT_TRUE(prop.ReadDouble(root, u"Spaced", &d));
    EXPECT_EQ(d, 2.5);
    EXPECT_FALSE(prop.ReadDouble(root, u"NotNumber", &d));
    EXPECT_FALSE(prop.ReadDouble(root, u"Int", &d));
    std::u16string s;
    EXPECT_FALSE(prop.ReadString(root, u"Bytes", &s));
    uint8_t small[4] = {};
    // Five stored bytes do not fit in four, and the result is 0 rather than a partial count of 4.
    EXPECT_EQ(prop.ReadBinary(root, u"Bytes", small, 4), 0);
    EXPECT_EQ(prop.ReadBinary(root, u"Int", small, 4), 0);

    // A key that the property did not open is not used.
    ZRKey foreign = 0;
    // Opened directly on the registry, so the property has no record of this key and must reject
    // it as a parent.
    ASSERT_EQ(Registry::CurrentUser().OpenKey(ZR_HKEY_CURRENT_USER, u"Software", &foreign),
              RegResult::kOk);
    EXPECT_FALSE(prop.WriteInt(foreign, u"x", 1));
    EXPECT_EQ(prop.CreateKey(foreign, u"y"), 0u);
    Registry::CurrentUser().CloseKey(foreign);
    // The predefined current-user key is accepted as a parent although the property never opened
    // it.
    EXPECT_NE(prop.OpenKey(ZR_HKEY_CURRENT_USER, u"Software\\Kestrovane"), 0u);
    EXPECT_EQ(prop.OpenKey(root, u"Missing"), 0u);
}

TEST_F(AppPropertyTest, SharedPropertyLivesWhileHeld) {
    std::shared_ptr<CZRAppProperty> a = GetAppProperty(kZRAppInfoApplicationName);
    std::shared_ptr<CZRAppProperty> b = GetAppProperty(kZRAppInfoApplicationName);
    EXPECT_EQ(a.get(), b.get());
    a->OpenRootKey();
    EXPECT_EQ(Registry::CurrentUser().OpenKeyCount(), 1u);
    a.reset();
    b.reset();
    EXPECT_EQ(Registry::CurrentUser().OpenKeyCount(), 0u) << "the last holder deletes it";
    EXPECT_EQ(GetApplicationInfo(12345), u"") << "a missing key reads as empty";
}

}  // namespace
