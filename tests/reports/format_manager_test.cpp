/*
 * Checks the texts a CQLFormatManager makes for costs, durations, rates, percentages, dates and
 * names, and how it reports and stores its currency settings. Most tests set position, digits or
 * symbol on a fresh manager and compare the resulting text or getter. The observer tests attach a
 * counting listener and check when a setter or an update bracket calls it, and that either side
 * may be destroyed first. The section tests push the settings through an archive into bytes and
 * back, including bytes that are cut short.
 */
#include "reports/format_manager.h"

#include <gtest/gtest.h>

#include "tests/support/pinned_locale.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "framework/services/keyed_texts.h"
#include "reports/report_store_manager.h"

namespace {

struct CostCase {
    int32_t position;
    int32_t digits;
    std::u16string symbol;
    double value;
    std::u16string expected;
};

class FormatCostTest : public ::testing::TestWithParam<CostCase> {};

// The position picks the layout: 0 puts the symbol before the number, 1 after it, 2 before with a
// blank between, 3 after with a blank. A minus sign stays with the number, so -10 at position 0
// reads "$-10" and not "-$10".
TEST_P(FormatCostTest, FollowsPositionDigitsAndSymbol) {
    const CostCase& c = GetParam();
    CQLFormatManager formats;
    formats.SetCurrencyPosition(c.position);
    formats.SetCurrencyDigits(c.digits);
    formats.SetCurrencySymbol(c.symbol);
    EXPECT_EQ(formats.FormatCost(c.value), c.expected);
}

// The name generator numbers the cases because googletest accepts just letters, digits and
// underscores in a test name, and the symbols here would break that.
INSTANTIATE_TEST_SUITE_P(
    Placements, FormatCostTest,
    ::testing::Values(CostCase{0, 2, u"$", 12.5, u"$12.50"}, CostCase{1, 2, u"$", 12.5, u"12.50$"},
                      CostCase{2, 2, u"$", 12.5, u"$ 12.50"},
                      CostCase{3, 2, u"$", 12.5, u"12.50 $"}, CostCase{0, 0, u"$", 12.25, u"$12"},
                      CostCase{3, 2, u"\u20AC", -3.456, u"-3.46 \u20AC"},
                      // An unknown placement has no text at all.
                      CostCase{4, 2, u"$", 12.5, u""}, CostCase{-1, 2, u"$", 12.5, u""},
                      // An empty symbol leaves the number and the placement's blank.
                      CostCase{0, 2, u"", 12.5, u"12.50"}, CostCase{3, 1, u"", 12.5, u"12.5 "},
                      // A negative precision reads as six decimals, as printf has it.
                      CostCase{1, -1, u"$", 1.0, u"1.000000$"},
                      // What rounds to zero from below is zero, without a sign.
                      CostCase{0, 2, u"$", -0.004, u"$0.00"}, CostCase{0, 0, u"$", -0.4, u"$0"},
                      CostCase{0, 2, u"$", -0.0, u"$0.00"},
                      CostCase{0, 2, u"$", -0.005001, u"$-0.01"},
                      CostCase{0, 0, u"$", -10.0, u"$-10"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(FormatManagerTest, DefaultsAndOtherTexts) {
    CQLFormatManager formats;
    EXPECT_EQ(formats.GetID(), 60);
    EXPECT_EQ(formats.GetCurrencyPosition(), 3);
    EXPECT_EQ(formats.GetCurrencyDigits(), 2);
    EXPECT_EQ(formats.GetCurrencySymbol(), u"$");

    // The actual texts are computed while the array is initialised, so they come from a manager
    // that still has its defaults. The second argument of FormatDuration and FormatRate is a unit
    // number: 1 gives h, 2 d, 3 w and 4 mo. An unknown unit such as 9 has an empty symbol but
    // keeps the blank before it.
    struct {
        std::u16string actual;
        std::u16string expected;
    } cases[] = {
        {formats.FormatCost(12.5), u"12.50 $"},
        {formats.FormatDuration(3, 2), u"3.0 d"},
        {formats.FormatDuration(2.25, 1), u"2.2 h"},  // 2.25 is exact: ties go to even
        {formats.FormatDuration(1.5, 4), u"1.5 mo"},
        {formats.FormatDuration(1, 9), u"1.0 "},
        {formats.FormatRate(10, 1), u"10.00 $/h"},
        {formats.FormatRate(10, 3), u"10.00 $/w"},
        {formats.FormatPercent(99.6), u"100 %"},
        {formats.FormatPercent(50), u"50 %"},
        {formats.FormatPercent(0.4), u"0 %"},
        {formats.GetUnitSymbol(0, true), u"m"},
        {formats.GetUnitSymbol(4, false), u"mo"},
        {formats.GetUnitSymbol(5, true), u""},
        {formats.GetUnitSymbol(-1, false), u""},
        {formats.GetResourceTypeName(true), u"Worker"},
        {formats.GetResourceTypeName(false), u"Material"},
        {formats.GetLinkTypeName(0), u"Start to Start"},
        {formats.GetLinkTypeName(1), u"Start to Finish"},
        {formats.GetLinkTypeName(2), u"Finish to Start"},
        {formats.GetLinkTypeName(3), u"Finish to Finish"},
        {formats.GetLinkTypeName(4), u""},
        {formats.GetLinkTypeName(-1), u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

// Uncut, the text would have 304 units: 300 for the symbol and 4 for "1.00". With the symbol in
// front, the cut at 255 removes the number entirely.
TEST(FormatManagerTest, LongCostIsCutAt255Units) {
    CQLFormatManager formats;
    formats.SetCurrencyPosition(0);
    formats.SetCurrencySymbol(std::u16string(300, u'x'));
    EXPECT_EQ(formats.FormatCost(1).size(), 255u);
}

// A user locale with a decimal comma and grouping must not reach the texts.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3 asks for groups of three digits, so a stream that used this facet
    // would write 1234.5 as "1.234,5".
    std::string do_grouping() const override { return "\3"; }
};

TEST(FormatManagerTest, NumbersIgnoreTheProcessLocale) {
    // The locale takes ownership of the facet, so the plain new needs no delete. Both texts are
    // made under the changed locale, and the previous one is put back before the checks so that
    // later tests run with it.
    const std::locale previous =
        std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    CQLFormatManager formats;
    const std::u16string cost = formats.FormatCost(1234.5);
    const std::u16string duration = formats.FormatDuration(1234.5, 2);
    std::locale::global(previous);
    EXPECT_EQ(cost, u"1234.50 $");
    EXPECT_EQ(duration, u"1234.5 d");
}

// A duration has one decimal, so -0.04 rounds to zero and loses its sign, while -0.06 rounds to
// -0.1 and keeps it.
TEST(FormatManagerTest, DurationsThatRoundToZeroHaveNoSign) {
    CQLFormatManager formats;
    EXPECT_EQ(formats.FormatDuration(-0.04, 2), u"0.0 d");
    EXPECT_EQ(formats.FormatDuration(-1e-9, 2), u"0.0 d");
    EXPECT_EQ(formats.FormatDuration(-0.06, 2), u"-0.1 d");
    EXPECT_EQ(hmp::reports::FormatFixed(-1e-12, 2), u"0.00");
    EXPECT_EQ(hmp::reports::FormatFixed(-100.0, 2), u"-100.00");
}

// Up to 32 decimals the text is made on the stack, beyond on the heap: the longest values fit
// at every precision on both sides of that line.
TEST(FormatManagerTest, FormatFixedWritesTheLargestValuesAtEveryPrecision) {
    // The largest double has 309 digits before the decimal point. With the minus sign that makes
    // 310 units, the base for the lengths below.
    const double largest = std::numeric_limits<double>::max();
    for (int32_t digits : {0, 1, 2, 31, 32, 33, 100, 1024}) {
        SCOPED_TRACE(digits);
        const std::u16string text = hmp::reports::FormatFixed(-largest, digits);
        // Counts the decimal point as well as the digits: 2 digits add 3 units, 0 digits add none.
        const size_t decimals = digits > 0 ? static_cast<size_t>(digits) + 1 : 0;
        // This has to be an ASSERT, since substr(310) below throws if the text is shorter than
        // that.
        ASSERT_EQ(text.size(), 310 + decimals);
        EXPECT_EQ(text.substr(0, 18), u"-17976931348623157");
        EXPECT_EQ(text.substr(310), std::u16string(digits > 0 ? u"." : u"") +
                                        std::u16string(decimals > 0 ? decimals - 1 : 0, u'0'));
        const std::u16string eighth = hmp::reports::FormatFixed(0.125, digits);
        // The longest text here is "0." with 1024 decimals and the terminator, 1027 bytes. 0.125
        // is exact in binary, so printf gives a dependable reference at each precision.
        char expected[1100];
        std::snprintf(expected, sizeof expected, "%.*f", static_cast<int>(digits), 0.125);
        EXPECT_EQ(eighth, std::u16string(expected, expected + std::strlen(expected)));
    }
    // The precision is capped at 1024: "2." and 1024 decimals make 1026 units.
    EXPECT_EQ(hmp::reports::FormatFixed(2.5, 2000).size(), 1026u);
}

class CountingListener : public CQLFormatManagerListener {
public:
    void OnFormatsChanged() override { ++calls; }
    int calls = 0;
};

TEST(FormatManagerObserverTest, EachRealChangeNotifiesOnce) {
    CQLFormatManager formats;
    CountingListener listener;
    formats.AddObserver(&listener);
    formats.AddObserver(&listener);  // a second registration changes nothing
    EXPECT_EQ(listener.GetBroadcaster(), &formats);

    // These are the default values, so the setters find nothing to change and the listener is not
    // called.
    formats.SetCurrencySymbol(u"$");  // unchanged
    formats.SetCurrencyDigits(2);
    formats.SetCurrencyPosition(3);
    EXPECT_EQ(listener.calls, 0);

    formats.SetCurrencySymbol(u"EUR");
    formats.SetCurrencyDigits(3);
    formats.SetCurrencyPosition(1);
    // Three changes give three calls. Had the second AddObserver registered the listener again,
    // the count would be 6.
    EXPECT_EQ(listener.calls, 3);
}

TEST(FormatManagerObserverTest, UpdateBracketBatchesChanges) {
    CQLFormatManager formats;
    CountingListener first;
    CountingListener second;
    formats.AddObserver(&first);
    formats.AddObserver(&second);

    // Inside the bracket the setters take effect but hold back the notification. EndUpdate then
    // tells each listener once, however many settings changed.
    formats.BeginUpdate();
    formats.SetCurrencySymbol(u"EUR");
    formats.SetCurrencyDigits(0);
    formats.SetCurrencyPosition(2);
    EXPECT_EQ(first.calls, 0);
    formats.EndUpdate();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);

    // A bracket without a real change stays silent.
    formats.BeginUpdate();
    formats.SetCurrencySymbol(u"EUR");
    formats.SetCurrencyDigits(0);
    formats.EndUpdate();
    EXPECT_EQ(first.calls, 1);
}

TEST(FormatManagerObserverTest, ListenersAndManagerMayDieInEitherOrder) {
    // Held by pointer so that the manager can be destroyed while the listener declared after it is
    // still alive.
    auto formats = std::make_unique<CQLFormatManager>();
    CountingListener kept;
    {
        CountingListener shortLived;
        formats->AddObserver(&shortLived);
        formats->AddObserver(&kept);
    }
    formats->SetCurrencyDigits(5);  // must not reach the destroyed listener
    EXPECT_EQ(kept.calls, 1);
    formats.reset();
    // A dying manager clears the back pointer of its listeners, so their own destructors do not
    // reach into freed memory.
    EXPECT_EQ(kept.GetBroadcaster(), nullptr);
}

TEST(FormatManagerObserverTest, ListenerMayLeaveWhileBeingTold) {
    struct Leaving : CQLFormatManagerListener {
        void OnFormatsChanged() override {
            ++calls;
            GetBroadcaster()->RemoveObserver(this);
        }
        int calls = 0;
    };
    CQLFormatManager formats;
    Leaving leaving;
    CountingListener after;
    // The leaving listener is registered first on purpose: it removes itself while the one behind
    // it is still waiting to be told. If the removal made the loop skip an entry, the second count
    // would be 1 instead of 2.
    formats.AddObserver(&leaving);
    formats.AddObserver(&after);
    formats.SetCurrencyDigits(4);
    formats.SetCurrencyDigits(5);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(after.calls, 2);
}

}  // namespace

namespace {

using Bytes = std::vector<uint8_t>;

// Returns the stored form of the settings. The false flag makes the archive store, where the
// loading tests pass true. The bytes are copied up to the write position because the file object
// ends with this function.
Bytes StoreSection(CQLFormatManager& formats) {
    CZRMemoryFile file(size_t{0}, 64);
    CZRArch arch(&file, false);
    formats.Serialize(arch);
    EXPECT_FALSE(arch.IsFailed());
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

TEST(FormatManagerSectionTest, StoresAndLoadsWithoutNotifying) {
    CQLFormatManager stored;
    stored.SetCurrencyPosition(1);
    stored.SetCurrencyDigits(3);
    stored.SetCurrencySymbol(u"\u20AC");
    Bytes bytes = StoreSection(stored);
    // Three little-endian 32-bit values come first: position 1, digits 3 and the symbol's length
    // in bytes. The euro sign is one UTF-16 unit, hence length 2 and the bytes AC 20.
    EXPECT_EQ(bytes, (Bytes{1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0xAC, 0x20}));

    CQLFormatManager loaded;
    CountingListener listener;
    loaded.AddObserver(&listener);
    CZRArch arch(bytes.data(), bytes.size(), true);
    loaded.Serialize(arch);
    EXPECT_FALSE(arch.IsFailed());
    EXPECT_EQ(loaded.GetCurrencyPosition(), 1);
    EXPECT_EQ(loaded.GetCurrencyDigits(), 3);
    EXPECT_EQ(loaded.GetCurrencySymbol(), u"\u20AC");
    EXPECT_EQ(listener.calls, 0);
    EXPECT_EQ(StoreSection(loaded), bytes);
}

TEST(FormatManagerSectionTest, DamagedSectionChangesNothing) {
    CQLFormatManager stored;
    stored.SetCurrencySymbol(u"EUR");
    const Bytes whole = StoreSection(stored);
    // The whole section has 18 bytes: 12 for the three integers and 6 for "EUR". The cuts fall
    // before the position, inside it, before the length, inside the length and inside the last
    // character. From 8 bytes on, position and digits can be read, yet nothing may be taken over
    // until the symbol has been read too.
    for (size_t length : {size_t{0}, size_t{3}, size_t{8}, size_t{11}, whole.size() - 1}) {
        Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        CQLFormatManager loaded;
        // The stored position is the default 3, so the target starts at 0 to make a partly applied
        // load visible.
        loaded.SetCurrencyPosition(0);
        CZRArch arch(bytes.data(), bytes.size(), true);
        loaded.Serialize(arch);
        EXPECT_TRUE(arch.IsFailed()) << length;
        EXPECT_EQ(loaded.GetCurrencyPosition(), 0) << length;
        EXPECT_EQ(loaded.GetCurrencyDigits(), 2) << length;
        EXPECT_EQ(loaded.GetCurrencySymbol(), u"$") << length;
    }
}

TEST(FormatManagerSectionTest, LeavesTheSerializationManagerWhenDestroyed) {
    CZRSerializationManager sections;
    auto formats = std::make_unique<CQLFormatManager>();
    sections.RegisterItem(formats.get());
    EXPECT_EQ(sections.FindItem(60), formats.get());
    formats.reset();
    EXPECT_EQ(sections.FindItem(60), nullptr);
}

}  // namespace

namespace {

using hmp::test::PinnedLocale;

TEST(FormatManagerDateTest, DatesUseTheUsersShortFormat) {
    // Dates are day counts with the time as a fraction: 38367 is 15 January 2005 and .75 is six in
    // the evening.
    const double january15th2005 = 38367.75;  // the time of day is not shown
    CQLFormatManager formats;
    CQLRValue value(&formats);
    value.SetFormatted(january15th2005);
    {
        PinnedLocale pinned("en_US.UTF-8");
        EXPECT_EQ(formats.FormatDate(january15th2005), u"1/15/05");
        EXPECT_EQ(value.GetText(), u"1/15/05");
    }
    PinnedLocale pinned("de_DE.UTF-8");
    // The same value object gave "1/15/05" above, so its text is made at the time of the call and
    // follows the current locale.
    EXPECT_EQ(value.GetText(), u"15.01.05");
    // A date is not a number.
    EXPECT_EQ(value.GetNumber(), 0.0);
}

TEST(FormatManagerDateTest, DecoderGivesTheKeyedTexts) {
    CQLStringResDecoder decoder;
    EXPECT_EQ(decoder.Decode(hmp::services::texts::FormatManagerMonthSymbol), u"mo");
    EXPECT_EQ(decoder.Decode(hmp::services::texts::FormatManagerResourceTypeWorker), u"Worker");
    // Keys without a text, here 0 and a very large one, decode to an empty string.
    EXPECT_EQ(decoder.Decode(0), u"");
    EXPECT_EQ(decoder.Decode(1 << 30), u"");
}

}  // namespace
