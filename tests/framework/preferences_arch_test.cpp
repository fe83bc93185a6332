/*
 * Checks that CZRPreferencesArch carries named values and nested keys to the settings and back. An
 * archive built with true stores and one built with false loads, and a key opened on either
 * becomes the place where the following reads and writes act until it is closed. The tests
 * therefore store in an inner scope, let that archive go, and load through a second one. The
 * remaining checks cover calls made in the wrong direction, mismatched types and sizes, and an
 * archive that has no root key.
 */
#include "framework/persistence/preferences_arch.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/settings_fixture.h"

namespace {

namespace fs = std::filesystem;
using hmp::platform::Registry;

using PreferencesArchTest = hmp::test::SettingsTest;

// One group of preferences exchanged in both directions by the same routine.
struct Preferences {
    int32_t splitter = 0;
    double ratio = 0;
    std::u16string user;
    uint8_t colours[3] = {0, 0, 0};

    bool Exchange(CZRPreferencesArch& arch) {
        // Nothing was opened on failure, so this returns without CloseKey, which would otherwise
        // close the caller's key.
        if (!arch.OpenKey(u"Preferences")) {
            return false;
        }
        bool ok = arch.ExchangeIntValue(u"Splitter", &splitter);
        // The call stands before && ok so that it runs even after an earlier value failed; the
        // other way round, one missing value would leave the later fields unread.
        ok = arch.ExchangeDoubleValue(u"Ratio", &ratio) && ok;
        ok = arch.ExchangeStringValue(u"User", &user) && ok;
        ok = arch.ExchangeBinaryValue(u"Colours", colours, 3) && ok;
        arch.CloseKey();
        return ok;
    }
};

TEST_F(PreferencesArchTest, GroupsRoundTripThroughTheSettingsFile) {
    {
        Preferences stored{250, 0.35, u"Ann", {1, 2, 3}};
        CZRPreferencesArch arch(true);
        ASSERT_TRUE(stored.Exchange(arch));
        ASSERT_TRUE(arch.OpenKey(u"Filters"));
        // Opened inside Filters, so two CloseKey calls are needed to get back to the root.
        ASSERT_TRUE(arch.OpenKey(u"Late tasks"));
        EXPECT_TRUE(arch.WriteNamedString({u"Field", u"Finish"}));
        EXPECT_TRUE(arch.WriteNamedString({u"Test", u"is greater than"}));
        EXPECT_TRUE(arch.CloseKey());
        EXPECT_TRUE(arch.CloseKey());
    }
    EXPECT_EQ(Registry::CurrentUser().OpenKeyCount(), 0u) << "the archive closes every key";
    Registry::ReloadCurrentUser();

    CZRPreferencesArch arch(false);
    // The defaults differ from the stored values, so a load that reported success without filling
    // the fields would fail below.
    Preferences loaded;
    ASSERT_TRUE(loaded.Exchange(arch));
    EXPECT_EQ(loaded.splitter, 250);
    EXPECT_EQ(loaded.ratio, 0.35);
    EXPECT_EQ(loaded.user, u"Ann");
    EXPECT_EQ(loaded.colours[2], 3);

    ASSERT_TRUE(arch.OpenKey(u"Filters"));
    ASSERT_TRUE(arch.OpenKey(u"Late tasks"));
    std::pair<std::u16string, std::u16string> pair;
    // Each successful call moves on to the next pair, in the order written here; the third finds
    // none and returns false.
    ASSERT_TRUE(arch.ReadNextNamedString(&pair));
    EXPECT_EQ(pair, (std::pair<std::u16string, std::u16string>{u"Field", u"Finish"}));
    ASSERT_TRUE(arch.ReadNextNamedString(&pair));
    EXPECT_EQ(pair.second, u"is greater than");
    EXPECT_FALSE(arch.ReadNextNamedString(&pair));
    EXPECT_EQ(pair.first, u"Test") << "the pair is left as it was";
}

TEST_F(PreferencesArchTest, DirectionAndKeyRules) {
    {
        CZRPreferencesArch arch(true);
        EXPECT_FALSE(arch.CloseKey()) << "the root stays";
        // The root counts as one level, so a depth of 1 means that no group is open.
        EXPECT_EQ(arch.KeyDepth(), 1u);
        int32_t out = 0;
        EXPECT_FALSE(arch.ReadIntValue(u"x", &out)) << "no reads while storing";
        EXPECT_TRUE(arch.WriteStringValue(u"Text", u"12"));
        EXPECT_TRUE(arch.WriteDoubleValue(u"Double", 8.0));
        const uint8_t bytes[4] = {1, 2, 3, 4};
        EXPECT_TRUE(arch.WriteBinaryValue(u"Bytes", bytes, 4));
        // Left open on purpose: the group holds no values, yet the loading archive must find it.
        EXPECT_TRUE(arch.OpenKey(u"Created"));
        const int32_t value = 5;
        EXPECT_EQ(arch.Write(&value, 4, 0), 0u) << "the byte stream carries nothing";
        EXPECT_TRUE(arch.IsStoring());
    }
    CZRPreferencesArch arch(false);
    EXPECT_FALSE(arch.WriteIntValue(u"x", 1)) << "no writes while loading";
    int32_t i = 0;
    EXPECT_FALSE(arch.ReadIntValue(u"Text", &i)) << "a text is not an integer";
    std::u16string text;
    EXPECT_TRUE(arch.ReadStringValue(u"Double", &text));
    EXPECT_EQ(text, u"8.000000");
    double d = 0;
    EXPECT_TRUE(arch.ReadDoubleValue(u"Double", &d));
    EXPECT_EQ(d, 8.0);
    uint8_t small[3] = {};
    // A buffer too small for the 4 stored bytes yields 0 rather than the first 3. A larger one is
    // accepted and the stored count, 4, is returned.
    EXPECT_EQ(arch.ReadBinaryValue(u"Bytes", small, 3), 0);
    uint8_t wide[8] = {};
    EXPECT_EQ(arch.ReadBinaryValue(u"Bytes", wide, 8), 4);
    EXPECT_FALSE(arch.ExchangeBinaryValue(u"Bytes", wide, 8)) << "loading needs the exact size";

    EXPECT_TRUE(arch.OpenKey(u"Created")) << "storing created the group";
    EXPECT_TRUE(arch.CloseKey());
    EXPECT_FALSE(arch.OpenKey(u"Missing"));
    EXPECT_EQ(arch.KeyDepth(), 1u);
    EXPECT_TRUE(arch.ReadStringValue(u"Text", &text)) << "reads act on the parent key";
    EXPECT_EQ(text, u"12");

    // Asks the registry directly, since the archive's own failure would not show whether the key
    // had been created.
    hmp::platform::RegKey missing = 0;
    EXPECT_EQ(Registry::CurrentUser().OpenKey(
                  hmp::platform::kRegCurrentUser,
                  u"Software\\Kestrovane\\Halvermoore Project 3\\Missing", &missing),
              hmp::platform::RegResult::kNotFound)
        << "loading creates nothing";
}

TEST_F(PreferencesArchTest, WithoutARootKeyEverythingFails) {
    SetApplicationName(kZRAppInfoApplicationName, u"");
    CZRPreferencesArch arch(true);
    // Depth is 0 here, not 1, so there is no key for the calls below to act on.
    EXPECT_EQ(arch.KeyDepth(), 0u);
    EXPECT_FALSE(arch.OpenKey(u"Preferences"));
    EXPECT_FALSE(arch.WriteIntValue(u"x", 1));
    EXPECT_FALSE(arch.CloseKey());
}

}  // namespace
