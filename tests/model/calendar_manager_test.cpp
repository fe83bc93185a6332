/*
 * Tests the calendar manager, the calendars it owns and the default week. Each manager and
 * persistence test builds its own ModelKernelFixture, acts through the manager or a calendar, then
 * compares the list of calendars, the recorded event batches and the undo steps. The persistence
 * tests load either bytes saved by another fixture or streams written by hand with KernelBytes,
 * and check what the load changes on the way in. The fixture gathers event batches until they are
 * cleared, so a test that counts batches clears them after its setup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "model/scheduling/calendar_manager_ms.h"
#include "model/scheduling/default_calendar.h"
#include "tests/model/calendar_test_support.h"
#include "tests/model/model_kernel_fixture.h"

namespace {

using hmp::model::test::Hours;
using hmp::model::test::kMonday;
using model_test::ModelKernelFixture;

// Event codes as the fixture records them, one vector of codes for each delivered batch. Comparing
// a whole vector therefore also proves that nothing else travelled in that batch.
constexpr int32_t kAdd = 0x10501;
constexpr int32_t kDel = 0x10502;
constexpr int32_t kUpdate = 0x10503;
// Week days are indexed from Sunday = 0, so Monday is 1 and Saturday is 6. This is an index into
// the week, unlike kMonday, which is a date.
constexpr int32_t kMondayIndex = 1;

// The manager hands out a more general type. The cast gives null if the object is of another
// class, which is why the first test asserts on the result before using it.
CQPCalendarMS* Standard(ModelKernelFixture& k) {
    return dynamic_cast<CQPCalendarMS*>(k.calendars->GetDefaultCalendar());
}

CQPCalendarMS* NewCalendar(ModelKernelFixture& k) {
    return dynamic_cast<CQPCalendarMS*>(k.calendars->CreateCalendar());
}

// Collects the calendars in the manager's own order: the standard calendar comes first and the
// others follow as they were created or loaded. Tests rely on these positions, such as listed[1]
// for the first calendar after the standard one.
std::vector<CQPCalendarMS*> Listed(ModelKernelFixture& k) {
    std::vector<CQPCalendarMS*> out;
    for (auto it = k.calendars->CreateCalendarIterator(); !it.IsDone(); it.Next()) {
        out.push_back(dynamic_cast<CQPCalendarMS*>(it.GetCurrent()));
    }
    return out;
}

TEST(CalendarManager, BuildsTheStandardCalendarFirstAndOnlyOnce) {
    ModelKernelFixture k;
    CQPCalendarMS* standard = Standard(k);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetClassID(), kQPClassWPCalendarMS);
    EXPECT_TRUE(standard->IsKindOfClass(kQPClassCalendarMS));
    // Asking the object store for a second standard calendar gives back the existing one, so a
    // kernel cannot end up with two.
    EXPECT_EQ(k.Objects().CreateObject(kQPClassWPCalendarMS), standard);
    for (int day = 0; day < 7; ++day) {
        // Saturday and Sunday are not working but still carry two intervals, so a weekend day
        // switched to working has hours at once.
        EXPECT_EQ(standard->IsWeekDayWorking(day), day >= 1 && day <= 5) << day;
        ASSERT_EQ(standard->GetWeekDayIntervalCount(day), 2) << day;
        // 17:00 as a fraction of a day: 17 / 24 = 0.70833...
        EXPECT_EQ(standard->GetWeekDayInterval(day, 1).end, 0.7083333333333333);
    }
    EXPECT_EQ(standard->GetBaseCalendar(), nullptr);
    double finish = 0;
    // Two hours from Monday 16:00: one is used up to 17:00, the other starts on Tuesday at 8:00,
    // so the work finishes on Tuesday at 9:00.
    ASSERT_TRUE(standard->AddWorkingTime(kMonday + Hours(16), Hours(2), finish, nullptr));
    EXPECT_NEAR(finish, kMonday + 1 + Hours(9), 1e-9);
}

TEST(CalendarManager, CreateAnnouncesTheCalendarAndUndoTakesItBack) {
    ModelKernelFixture k;
    CQPCalendarMS* calendar = NewCalendar(k);
    ASSERT_NE(calendar, nullptr);
    // A new calendar starts on the standard one with all its days taken from there: Monday is
    // marked default and yet reads as working.
    EXPECT_EQ(calendar->GetBaseCalendar(), Standard(k));
    EXPECT_TRUE(calendar->IsWeekDayDefault(kMondayIndex));
    EXPECT_TRUE(calendar->IsWeekDayWorking(kMondayIndex));
    ASSERT_EQ(k.events.batches.size(), 1u);
    // Giving the new calendar its base is part of the creation: the batch holds the add alone,
    // with no update beside it.
    EXPECT_EQ(k.events.batches[0], std::vector<int32_t>{kAdd});
    EXPECT_EQ(Listed(k), (std::vector<CQPCalendarMS*>{Standard(k), calendar}));

    ASSERT_TRUE(k.undo.Undo());
    EXPECT_EQ(Listed(k), std::vector<CQPCalendarMS*>{Standard(k)});
    ASSERT_TRUE(k.undo.Redo());
    // Redo brings back the same object, not a copy: the reverse walk below still finds the old
    // pointer.
    EXPECT_EQ(Listed(k).size(), 2u);

    std::vector<CQPCalendarMS*> reverse;
    for (auto it = k.calendars->CreateReverseCalendarIterator(); !it.IsDone(); it.Next()) {
        reverse.push_back(dynamic_cast<CQPCalendarMS*>(it.GetCurrent()));
    }
    EXPECT_EQ(reverse, (std::vector<CQPCalendarMS*>{calendar, Standard(k)}));
}

TEST(CalendarManager, SettersChangeInsideOneStepAndPostOnlyRealChanges) {
    ModelKernelFixture k;
    CQPCalendarMS* calendar = NewCalendar(k);
    // Drops the add event of the creation, so that the counts below cover the setters only.
    k.events.Clear();

    calendar->SetName(u"Night shift");
    calendar->SetName(u"Night shift");               // unchanged: nothing
    calendar->SetWeekDayWorking(7, true);            // no such day: nothing
    calendar->SetExceptedDayWorking(kMonday, true);  // no own excepted day: nothing
    EXPECT_EQ(calendar->GetName(), u"Night shift");
    // Four calls, one batch: only the first SetName changed anything.
    ASSERT_EQ(k.events.batches.size(), 1u);
    EXPECT_EQ(k.events.batches[0], std::vector<int32_t>{kUpdate});

    // Intervals: touching refused, 18:00 to midnight accepted with an end of 0.
    EXPECT_FALSE(calendar->AddWeekDayInterval(kMondayIndex, 0.5, 0.3333333333333333));
    calendar->ClearWeekDayIntervals(kMondayIndex);  // no own intervals: nothing
    EXPECT_TRUE(calendar->IsWeekDayDefault(kMondayIndex));
    // The first interval of its own takes the day away from the base: isDefault turns false
    // without a separate call.
    EXPECT_TRUE(calendar->AddWeekDayInterval(kMondayIndex, Hours(8), Hours(12)));
    EXPECT_FALSE(calendar->IsWeekDayDefault(kMondayIndex));
    // 12:00 to 13:00 shares only the point 12:00 with the interval above and is still refused.
    // CQPDefaultCalendar differs here and accepts touching intervals.
    EXPECT_FALSE(calendar->AddWeekDayInterval(kMondayIndex, Hours(12), Hours(13)));
    EXPECT_TRUE(calendar->AddWeekDayInterval(kMondayIndex, 0.75, 0));
    ASSERT_EQ(calendar->GetWeekDayIntervalCount(kMondayIndex), 2);
    // An end of 0 means midnight at the end of the day and is stored as 1.0, which keeps the end
    // greater than the start.
    EXPECT_EQ(calendar->GetWeekDayInterval(kMondayIndex, 1).end, 1.0);

    // The time of day is dropped: noon on Monday marks the whole Monday, and the iterator below
    // gives back kMonday itself.
    calendar->SetExceptedDay(kMonday + 0.5, true);
    // A fresh excepted day is not working and takes no intervals. It has to be made working first,
    // as the next line does.
    EXPECT_FALSE(calendar->AddExceptedDayInterval(kMonday, 0.75, 0));
    calendar->SetExceptedDayWorking(kMonday, true);
    EXPECT_TRUE(calendar->AddExceptedDayInterval(kMonday, Hours(9), Hours(10)));
    EXPECT_EQ(calendar->GetExceptedDayIntervalCount(kMonday), 1);
    std::vector<double> days;
    for (auto it = calendar->CreateExceptedDayIterator(); !it.IsDone(); it.Next()) {
        days.push_back(it.GetCurrent());
    }
    EXPECT_EQ(days, std::vector<double>{kMonday});

    // Each setter was its own step: undo walks them back one at a time.
    ASSERT_TRUE(k.undo.Undo());
    // The first undo removes the 9:00 to 10:00 interval. The next two take back the working flag
    // and then the excepted day itself. The refused interval left no step behind, or three undos
    // would not be enough.
    EXPECT_EQ(calendar->GetExceptedDayIntervalCount(kMonday), 0);
    ASSERT_TRUE(k.undo.Undo());
    ASSERT_TRUE(k.undo.Undo());
    EXPECT_FALSE(calendar->IsExceptedDay(kMonday));
}

TEST(CalendarManager, DerivedCalendarFollowsItsBaseInTheNextBatch) {
    ModelKernelFixture k;
    CQPCalendarMS* derived = NewCalendar(k);
    CQPCalendarMS* standalone = NewCalendar(k);
    // Without a base this calendar has nothing to follow, so it must be absent from the events
    // below.
    standalone->SetBaseCalendar(nullptr);
    k.events.Clear();
    // Read after the setup, so that the difference below counts the one change to the standard
    // calendar.
    const uint64_t changes = k.calendars->GetChangeCount();

    Standard(k)->SetWeekDayWorking(kMondayIndex, false);
    EXPECT_FALSE(derived->IsWeekDayWorking(kMondayIndex));
    // The changed calendar is announced first and the one that depends on it in a batch of its
    // own. A third batch or a third calendar would mean that the standalone one was announced too.
    ASSERT_EQ(k.events.batches.size(), 2u);
    EXPECT_EQ(k.events.batches[0], std::vector<int32_t>{kUpdate});
    EXPECT_EQ(k.events.batches[1], std::vector<int32_t>{kUpdate});
    EXPECT_EQ(k.events.calendars, (std::vector<CQPCalendarMS*>{Standard(k), derived}));
    // One change: announcing the derived calendar changes nothing more, so a reader that keeps
    // what it read of the calendars until the count moves keeps it.
    EXPECT_EQ(k.calendars->GetChangeCount(), changes + 1);

    // Once the derived calendar sets its own Monday it no longer follows.
    derived->SetWeekDayWorking(kMondayIndex, true);
    // Switched on and off again so that the base really changes and ends up opposite to the
    // derived calendar's own Monday.
    Standard(k)->SetWeekDayWorking(kMondayIndex, true);
    Standard(k)->SetWeekDayWorking(kMondayIndex, false);
    EXPECT_TRUE(derived->IsWeekDayWorking(kMondayIndex));

    // An excepted day of the base holds in the derived calendar whatever its week says.
    Standard(k)->SetExceptedDay(kMonday + 7, true);
    // kMonday + 7 is a Monday as well, which the derived calendar has just set to working. The
    // base's excepted day still wins over it.
    EXPECT_FALSE(derived->IsWorkingDate(kMonday + 7));
}

TEST(CalendarManager, DeletingTheBaseDetachesItsDerivedCalendars) {
    ModelKernelFixture k;
    CQPCalendarMS* base = NewCalendar(k);
    CQPCalendarMS* derived = NewCalendar(k);
    derived->SetBaseCalendar(base);
    // A day of its own, Sunday, to show that losing the base does not reset what the calendar
    // holds itself.
    derived->SetWeekDayWorking(0, true);
    k.events.Clear();

    k.calendars->DeleteCalendar(base);
    // The object outlives its deletion and is only marked, which lets undo bring back the same
    // pointer.
    EXPECT_TRUE(base->IsDeleted());
    // The derived calendar is left without a base. It does not move up to the standard calendar,
    // which was the base of the deleted one.
    EXPECT_EQ(derived->GetBaseCalendar(), nullptr);
    EXPECT_TRUE(derived->IsWeekDayWorking(0));  // its own day stays
    ASSERT_EQ(k.events.batches.size(), 2u);
    EXPECT_EQ(k.events.batches[0], std::vector<int32_t>{kDel});
    EXPECT_EQ(k.events.batches[1], std::vector<int32_t>{kUpdate});
    EXPECT_EQ(Listed(k), (std::vector<CQPCalendarMS*>{Standard(k), derived}));

    // The whole delivery was one step.
    ASSERT_TRUE(k.undo.Undo());
    EXPECT_FALSE(base->IsDeleted());
    // One undo restores both the deleted calendar and the link to it, so the two can never be
    // taken back separately.
    EXPECT_EQ(derived->GetBaseCalendar(), base);

    // The standard calendar is never deleted.
    k.events.Clear();
    k.calendars->DeleteCalendar(Standard(k));
    EXPECT_FALSE(Standard(k)->IsDeleted());
    // The call is ignored as a whole: no deletion and no event.
    EXPECT_TRUE(k.events.batches.empty());
}

TEST(CalendarManager, RefusesABaseThatWouldLoop) {
    ModelKernelFixture k;
    CQPCalendarMS* a = NewCalendar(k);
    CQPCalendarMS* b = NewCalendar(k);
    b->SetBaseCalendar(a);
    // b already leads to a, so this would close the loop a, b, a. The call is refused and a keeps
    // the base it had instead of losing it.
    a->SetBaseCalendar(b);
    EXPECT_EQ(a->GetBaseCalendar(), Standard(k));
    // A calendar as its own base is the shortest loop and is refused in the same way.
    a->SetBaseCalendar(a);
    EXPECT_EQ(a->GetBaseCalendar(), Standard(k));
}

// Unit conversion, with the kernel's 8 hours a day, 40 a week, 20 days a month.
struct ConversionCase {
    // 0 to 4 are minutes, hours, days, weeks and months. Other values, here 5 and -1, leave the
    // amount as it is.
    int32_t unit;
    double days;     // model days
    double display;  // the same amount in the unit
};

TEST(CalendarManager, ConvertsBetweenModelDaysAndDisplayUnits) {
    ModelKernelFixture k;
    const ConversionCase cases[] = {
        {0, 1.0, 1440.0}, {1, 1.0, 24.0}, {2, 1.0, 3.0},  {3, 1.0, 0.6},
        {4, 1.0, 0.15},   {5, 1.0, 1.0},  {-1, 2.5, 2.5},
    };
    // A model day is 24 hours long, while a display day is 8 hours of work. One model day is
    // therefore 24 / 8 = 3 days, 24 / 40 = 0.6 weeks and 24 / (20 * 8) = 0.15 months. Both
    // directions are checked from the same row.
    for (const auto& c : cases) {
        EXPECT_NEAR(k.calendars->ConvertFromDays(c.days, c.unit), c.display, 1e-12) << c.unit;
        EXPECT_NEAR(k.calendars->ConvertToDays(c.display, c.unit), c.days, 1e-12) << c.unit;
    }
    EXPECT_EQ(k.calendars->ConvertToDays(1, 0), 0.0006944444444444445);
    EXPECT_EQ(k.calendars->ConvertToDays(1, 1), 0.041666666666666664);
    const double oneDay = k.calendars->ConvertToDays(1, 2);
    EXPECT_EQ(oneDay, 0.3333333333333333);
    // Compared exactly, not with a tolerance: one displayed day must come back as 1 and not as
    // 0.999...
    EXPECT_EQ(k.calendars->ConvertFromDays(oneDay, 2), 1.0);
    ASSERT_TRUE(k.calendars->SetHoursPerDay(6));
    // The amount in the model stays at 8 hours when the constant changes. Only its display moves:
    // 8 / 6 = 1.333... days.
    EXPECT_EQ(k.calendars->ConvertFromDays(oneDay, 2), 1.3333333333333333);

    // The filter engine sees the same manager through its converter interface.
    const IZRDurationConverter* converter = k.calendars;
    EXPECT_EQ(converter->ConvertFromDays(1.0, 1), 24.0);
}

TEST(CalendarManager, RefusesConversionConstantsOfZeroOrLess) {
    ModelKernelFixture k;
    for (int32_t bad : {0, -8}) {
        EXPECT_FALSE(k.calendars->SetHoursPerDay(bad));
        EXPECT_FALSE(k.calendars->SetHoursPerWeek(bad));
        EXPECT_FALSE(k.calendars->SetDaysPerMonth(bad));
    }
    // The refused calls left the earlier values in place, neither storing nor clamping the bad
    // ones.
    EXPECT_EQ(k.calendars->GetHoursPerDay(), 8);
    EXPECT_EQ(k.calendars->GetHoursPerWeek(), 40);
    EXPECT_EQ(k.calendars->GetDaysPerMonth(), 20);

    // A damaged value in the kernel's properties reads as the default: never inf or NaN.
    k.properties->SetInt(kQPPropHoursPerDay, 0);
    // Written straight into the properties, past the check in the setters, so the conversion
    // itself has to cope with the value.
    k.properties->SetInt(kQPPropDaysPerMonth, -3);
    for (int32_t unit = 0; unit <= 4; ++unit) {
        EXPECT_TRUE(std::isfinite(k.calendars->ConvertFromDays(1.0, unit))) << unit;
    }
    EXPECT_EQ(k.calendars->ConvertFromDays(1.0, 2), 3.0);
    // Both damaged values fall back together: 24 / (20 * 8) = 0.15, from 20 days a month and 8
    // hours a day.
    EXPECT_EQ(k.calendars->ConvertFromDays(1.0, 4), 0.15);
}

// Kernel streams built by hand, as older versions wrote them.
class KernelBytes {
public:
    // Passing false opens the archive for writing. A stream starts with its version and the number
    // of records that follow, so count must match the records a test appends.
    explicit KernelBytes(int32_t version, int32_t count) : archive_(&file_, false) {
        archive_ << version << count;
    }
    // Like the other writers, returns the object itself, so that a record can be written as one
    // chain in the order of its fields.
    KernelBytes& Int(int32_t v) {
        archive_ << v;
        return *this;
    }
    KernelBytes& Bool(bool v) {
        archive_ << v;
        return *this;
    }
    KernelBytes& Double(double v) {
        archive_ << v;
        return *this;
    }
    KernelBytes& Text(const std::u16string& text) {
        archive_.WriteWString(text);
        return *this;
    }
    // A week of days, each with isDefault only when withDefault.
    KernelBytes& Week(bool withDefault, bool isDefault, bool mondayWorking) {
        // The week is preceded by its number of days.
        Int(7);
        for (int day = 0; day < 7; ++day) {
            if (withDefault) {
                Bool(isDefault);
            }
            // Only Monday can be working, and then it has one interval, 7:00 to 15:00. Those hours
            // differ from the standard 8:00 to 17:00, so a test can tell loaded hours from
            // built-in ones. The other days are written as not working with 0 intervals.
            Bool(day == 1 && mondayWorking).Int(day == 1 && mondayWorking ? 1 : 0);
            if (day == 1 && mondayWorking) {
                Double(Hours(7)).Double(Hours(15));
            }
        }
        return *this;
    }
    // Copies up to the write position, because the buffer may be longer than what was written.
    std::vector<uint8_t> Bytes() {
        return std::vector<uint8_t>(file_.GetBuffer(), file_.GetBuffer() + file_.Tell());
    }

private:
    // Must stay declared before archive_: members are built in this order, and the archive is
    // given the address of this file. It is also destroyed after the archive for the same reason.
    CZRMemoryFile file_{size_t{0}, 256};
    CZRArch archive_;
};

TEST(CalendarPersistence, RoundTripsCalendarsWithDefaultsAndBase) {
    ModelKernelFixture k;
    CQPCalendarMS* base = NewCalendar(k);
    base->SetName(u"Base");
    base->SetWeekDayWorking(0, true);
    base->AddWeekDayInterval(0, Hours(10), Hours(14));
    CQPCalendarMS* derived = NewCalendar(k);
    derived->SetBaseCalendar(base);
    derived->SetName(u"Derived");
    // Saturday and one excepted day are the derived calendar's own. Sunday is left to the base, so
    // the load has to keep both kinds apart.
    derived->SetWeekDayWorking(6, true);
    derived->SetExceptedDay(kMonday, true);
    derived->SetExceptedDayWorking(kMonday, true);
    derived->AddExceptedDayInterval(kMonday, Hours(9), Hours(11));
    const std::vector<uint8_t> saved = k.Save();

    ModelKernelFixture loaded;
    ASSERT_TRUE(loaded.Load(saved));
    const auto listed = Listed(loaded);
    // The standard calendar and the two made above, in the order they were saved.
    ASSERT_EQ(listed.size(), 3u);
    CQPCalendarMS* base2 = listed[1];
    CQPCalendarMS* derived2 = listed[2];
    EXPECT_EQ(base2->GetName(), u"Base");
    EXPECT_EQ(derived2->GetBaseCalendar(), base2);
    // The stored id and the resolved pointer must name the same object after the load.
    EXPECT_EQ(derived2->GetCalendarData().baseCalendarId, base2->GetObjectID());
    EXPECT_TRUE(derived2->IsWeekDayDefault(0));
    EXPECT_TRUE(derived2->IsWeekDayWorking(0));  // through its base
    EXPECT_FALSE(derived2->IsWeekDayDefault(6));
    EXPECT_EQ(derived2->GetExceptedDayInterval(kMonday, 0).start, Hours(9));
    // It still follows its base after the load.
    base2->SetWeekDayWorking(0, false);
    EXPECT_FALSE(derived2->IsWeekDayWorking(0));
    // Save, load, save: the same bytes.
    ModelKernelFixture again;
    // Loaded into a third kernel, because the second one was changed just above and would save
    // other bytes.
    ASSERT_TRUE(again.Load(saved));
    EXPECT_EQ(again.Save(), saved);
}

TEST(CalendarPersistence, ReadsVersionThreeWithoutDefaultsOrBase) {
    KernelBytes bytes(3, 2);
    // A version 3 calendar record: class, id, name, week without isDefault flags, then the number
    // of excepted days. No base id follows.
    bytes.Int(kQPClassWPCalendarMS).Int(40).Text(u"Old standard").Week(false, false, true).Int(0);
    bytes.Int(kQPClassCalendarMS).Int(41).Text(u"Old").Week(false, false, false);
    bytes.Int(1).Int(45000).Bool(false).Int(0);  // one excepted day, not working
    ModelKernelFixture k;
    ASSERT_TRUE(k.Load(bytes.Bytes())) << static_cast<int>(k.Objects().GetLoadError());
    const auto listed = Listed(k);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]->GetName(), u"Old standard");
    EXPECT_EQ(listed[0]->GetWeekDayInterval(1, 0).start, Hours(7));
    // Below 5 every other calendar is rebased on the standard one; its days kept isDefault.
    EXPECT_EQ(listed[1]->GetBaseCalendar(), listed[0]);
    // The stream says that this Monday is not working, but without a flag the day stays default.
    // The standard calendar's Monday answers instead, and that one is working.
    EXPECT_TRUE(listed[1]->IsWeekDayDefault(1));
    EXPECT_TRUE(listed[1]->IsWeekDayWorking(1));
    EXPECT_TRUE(listed[1]->IsExceptedDay(45000));
}

TEST(CalendarPersistence, ReadsVersionFourWithDefaultsAndRebases) {
    KernelBytes bytes(4, 2);
    // Version 4 adds the isDefault flag to each day and a base id at the end of the record, where
    // -1 stands for no base.
    bytes.Int(kQPClassWPCalendarMS).Int(40).Text(u"S").Week(true, false, true).Int(0).Int(-1);
    bytes.Int(kQPClassCalendarMS).Int(41).Text(u"R").Week(true, false, false).Int(0).Int(-1);
    ModelKernelFixture k;
    ASSERT_TRUE(k.Load(bytes.Bytes()));
    const auto listed = Listed(k);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1]->GetBaseCalendar(), listed[0]);
    EXPECT_FALSE(listed[1]->IsWeekDayDefault(1));  // isDefault false was read
    // The calendar now has a base whose Monday works, yet its own Monday, read as not default,
    // decides.
    EXPECT_FALSE(listed[1]->IsWeekDayWorking(1));
}

TEST(CalendarPersistence, PastedCalendarIsAnnouncedAndBasedOnTheStandardOne) {
    ModelKernelFixture k;
    CQPCalendarMS* source = NewCalendar(k);
    source->SetName(u"Copied");
    // The source has no base, so the base found on the pasted calendar below must come from the
    // paste and not from the copied record.
    source->SetBaseCalendar(nullptr);
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch writer(&file, false);
    ASSERT_TRUE(k.Objects().SaveObjects(writer, {source->GetObjectID()}));
    std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
    k.events.Clear();

    CZRArch reader(bytes.data(), bytes.size(), true);
    std::map<int32_t, int32_t> translation;
    ASSERT_TRUE(k.Objects().LoadObjects(reader, {}, translation));
    const auto listed = Listed(k);
    // The standard calendar, the source and the pasted copy: pasting adds a new object even though
    // the source is still there.
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[2]->GetName(), u"Copied");
    EXPECT_EQ(listed[2]->GetBaseCalendar(), listed[0]);
    ASSERT_FALSE(k.events.batches.empty());
    // Checks only that the add comes first, leaving open what else the paste announces.
    EXPECT_EQ(k.events.batches[0].front(), kAdd);
}

TEST(CalendarPersistence, DropsTheCalendarListOfVersionOne) {
    KernelBytes bytes(1, 2);
    // A version 1 manager record: class, id 3, then a list of two calendar ids, 40 and 41. No
    // record with id 40 follows, so a load that relied on this list would look for a calendar that
    // does not exist.
    bytes.Int(kQPClassCalendarManagerMS).Int(3).Int(2).Int(40).Int(41);
    bytes.Int(kQPClassCalendarMS).Int(41).Text(u"R").Week(false, false, false).Int(0);
    ModelKernelFixture k;
    ASSERT_TRUE(k.Load(bytes.Bytes()));
    const auto listed = Listed(k);
    // The stream holds one calendar and no standard one, yet the standard calendar is there and
    // comes first.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[1]->GetName(), u"R");
    EXPECT_EQ(listed[1]->GetBaseCalendar(), listed[0]);
}

TEST(CalendarPersistence, CutsABaseChainThatLoops) {
    KernelBytes bytes(11, 3);
    bytes.Int(kQPClassWPCalendarMS).Int(40).Text(u"S").Week(true, false, true).Int(0).Int(-1);
    // 41 names 42 as its base and the next record names 41. All their days are default, so each
    // lookup has to walk the chain of bases.
    bytes.Int(kQPClassCalendarMS).Int(41).Text(u"A").Week(true, true, false).Int(0).Int(42);
    bytes.Int(kQPClassCalendarMS).Int(42).Text(u"B").Week(true, true, false).Int(0).Int(41);
    ModelKernelFixture k;
    ASSERT_TRUE(k.Load(bytes.Bytes()));
    const auto listed = Listed(k);
    ASSERT_EQ(listed.size(), 3u);
    for (CQPCalendarMS* calendar : {listed[1], listed[2]}) {
        EXPECT_FALSE(calendar->HasBaseLoop()) << calendar->GetObjectID();
        // The lookup must end. With one link cut the chain stops at a calendar without a base and
        // with default days only, so Monday is not working, although the standard calendar's
        // Monday is.
        EXPECT_FALSE(calendar->IsWorkingDate(kMonday));
    }
    // True when exactly one of the two has no base: one link is cut and the other kept, and it
    // does not matter which.
    EXPECT_NE(listed[1]->GetBaseCalendar() == nullptr, listed[2]->GetBaseCalendar() == nullptr);
}

TEST(CalendarPersistence, KeepsTheBaseOfACalendarThatOnlyLeadsIntoALoop) {
    KernelBytes bytes(11, 4);
    bytes.Int(kQPClassWPCalendarMS).Int(40).Text(u"S").Week(true, false, true).Int(0).Int(-1);
    // 41 leads to 42, while 42 and 43 name each other. 41 is not part of the loop itself, so its
    // link must survive.
    bytes.Int(kQPClassCalendarMS).Int(41).Text(u"C").Week(true, true, false).Int(0).Int(42);
    bytes.Int(kQPClassCalendarMS).Int(42).Text(u"A").Week(true, true, false).Int(0).Int(43);
    bytes.Int(kQPClassCalendarMS).Int(43).Text(u"B").Week(true, true, false).Int(0).Int(42);
    ModelKernelFixture k;
    ASSERT_TRUE(k.Load(bytes.Bytes()));
    const auto listed = Listed(k);
    ASSERT_EQ(listed.size(), 4u);
    EXPECT_EQ(listed[1]->GetBaseCalendar(), listed[2]);
    // The cut falls on 42, the first calendar of the loop in list order. 43 then keeps 42 as its
    // base, and the chain 43, 42 ends there.
    EXPECT_EQ(listed[2]->GetBaseCalendar(), nullptr);
    EXPECT_EQ(listed[3]->GetBaseCalendar(), listed[2]);
    for (CQPCalendarMS* calendar : listed) {
        EXPECT_FALSE(calendar->HasBaseLoop());
    }
}

TEST(CalendarPersistence, RefusesDamagedCalendarRecords) {
    ModelKernelFixture k;
    KernelBytes huge(11, 1);
    // The first day claims 2^28 intervals and the stream ends there. At two doubles each that
    // would be 4 GiB, so the count has to be refused before it is believed.
    huge.Int(kQPClassCalendarMS).Int(41).Text(u"X").Int(7).Bool(true).Bool(true).Int(1 << 28);
    EXPECT_FALSE(k.Load(huge.Bytes()));
    KernelBytes negative(11, 1);
    // The week is complete here, and the fault is an excepted day count of -2.
    negative.Int(kQPClassCalendarMS).Int(41).Text(u"X").Week(true, true, false).Int(-2);
    EXPECT_FALSE(k.Load(negative.Bytes()));
    // Neither failed load leaves a partly read calendar behind: only the standard one is listed.
    EXPECT_EQ(Listed(k).size(), 1u);
}

TEST(DefaultCalendar, StartsWithTheOfficeWeekAndInsertsIntervalsInOrder) {
    CQPDefaultCalendar calendar;
    EXPECT_FALSE(calendar.IsWorkingDay(0));
    EXPECT_TRUE(calendar.IsWorkingDay(3));
    // A day index past Saturday reads as not working.
    EXPECT_FALSE(calendar.IsWorkingDay(7));
    // The week starts with two intervals, so index 2 is out of range and gives an empty interval.
    EXPECT_EQ(calendar.GetWorkingInterval(2), SQPWorkingInterval{});
    // The result is the reverse of AddWeekDayInterval: false means added and true means refused.
    // 12:00 to 13:00 fills the gap exactly and lands at index 1, between morning and afternoon.
    EXPECT_FALSE(calendar.AddWorkingInterval(0.5, 0.5416666666666666));  // touching is fine
    ASSERT_EQ(calendar.GetWorkingIntervalCount(), 3);
    EXPECT_EQ(calendar.GetWorkingInterval(1).start, 0.5);
    EXPECT_TRUE(calendar.AddWorkingInterval(0.4, 0.45));  // overlaps
    // Refused for its length, less than a hundredth of a second.
    EXPECT_TRUE(calendar.AddWorkingInterval(0.9, 0.9000001));
}

TEST(DefaultCalendar, StoredFormRoundTrips) {
    CQPDefaultCalendar calendar;
    calendar.SetWorkingDay(6, true);
    CZRMemoryFile file(size_t{0}, 64);
    {
        CZRArch archive(&file, false);
        calendar.Serialize(archive);
    }
    std::vector<uint8_t> bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
    // A 4-byte count, two intervals of two doubles (16 bytes each) and one byte for each week day:
    // 4 + 32 + 7 = 43 bytes.
    ASSERT_EQ(bytes.size(), 4u + 2 * 16 + 7);
    int32_t count = 0;
    std::memcpy(&count, bytes.data(), 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(bytes.back(), 1);  // Saturday, last

    CQPDefaultCalendar loaded;
    // Makes the target differ from the stored week first, so that equality below proves that the
    // load overwrote it.
    loaded.SetWorkingDay(1, false);
    CZRArch reader(bytes.data(), bytes.size(), true);
    loaded.Serialize(reader);
    EXPECT_EQ(loaded.GetData().working, calendar.GetData().working);
    EXPECT_EQ(loaded.GetData().intervals, calendar.GetData().intervals);

    // A truncated stored form leaves the week as it was.
    CQPDefaultCalendar kept;
    // 20 bytes hold the count and the first interval (4 + 16) and stop where the second should
    // begin.
    CZRArch truncated(bytes.data(), 20, true);
    kept.Serialize(truncated);
    EXPECT_EQ(kept.GetWorkingIntervalCount(), 2);
    EXPECT_TRUE(kept.IsWorkingDay(1));
}

TEST(DefaultCalendar, FillsANewDocumentsStandardCalendar) {
    ModelKernelFixture k;
    CQPDefaultCalendar week;
    week.SetWorkingDay(6, true);
    // Replaces both default intervals with a single one, 9:00 to 17:00.
    week.GetData().intervals = {{Hours(9), Hours(17)}};
    week.ApplyTo(*Standard(k));
    EXPECT_EQ(Standard(k)->GetName(), u"Workspace Calendar");
    EXPECT_TRUE(Standard(k)->IsWeekDayWorking(6));
    // The default week has one set of intervals for all days, so Tuesday, which was not touched by
    // itself, gets the single interval too.
    ASSERT_EQ(Standard(k)->GetWeekDayIntervalCount(2), 1);
    EXPECT_EQ(Standard(k)->GetWeekDayInterval(2, 0).start, Hours(9));
}

}  // namespace
