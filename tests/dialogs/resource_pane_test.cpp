// The Resource pane's controller and its cost texts on the real model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/format_manager.h"
#include "tests/dialogs/pane_fixture.h"

namespace panes_test {
namespace {

using hmp::dialogs::CostFieldText;
using hmp::dialogs::CostUnitEntries;
using hmp::dialogs::ReadCostText;

// The position picks the symbol's side and blank: 0 and 2 put it before the amount, 1 and 3 after
// it, and 2 and 3 add a blank. The blank stays in an hourly entry on the side where the amount
// would stand, so position 2 lists "$ /h" and position 3 " $/h". The material field carries no
// unit at all, giving "$3.00" where the work field has "$25.00/h".
TEST(ResourceCostTexts, EntriesAndFieldFollowTheCurrencyPosition) {
    struct Case {
        int32_t position;
        std::u16string hour_entry, material_entry, work_text, material_text;
    };
    const Case cases[] = {
        {0, u"$/h", u"$/unit", u"$25.00/h", u"$3.00"},
        {1, u"$/h", u"$/unit", u"25.00$/h", u"3.00$"},
        {2, u"$ /h", u"$/unit", u"$ 25.00/h", u"$ 3.00"},
        {3, u" $/h", u" $/unit", u"25.00 $/h", u"3.00 $"},
    };
    for (const Case& c : cases) {
        CQLFormatManager formats;
        formats.SetCurrencySymbol(u"$");
        formats.SetCurrencyDigits(2);
        formats.SetCurrencyPosition(c.position);
        // The flag selects the material list. Work offers five rate units, and index 1 is the
        // hour, the same number passed as the unit to CostFieldText below.
        const std::vector<std::u16string> work = CostUnitEntries(formats, false);
        ASSERT_EQ(work.size(), 5u);
        EXPECT_EQ(work[1], c.hour_entry) << c.position;
        const std::vector<std::u16string> material = CostUnitEntries(formats, true);
        ASSERT_EQ(material.size(), 1u);
        EXPECT_EQ(material[0], c.material_entry) << c.position;
        EXPECT_EQ(CostFieldText(formats, false, 25.0, 1), c.work_text) << c.position;
        EXPECT_EQ(CostFieldText(formats, true, 3.0, 1), c.material_text) << c.position;
    }
    // The default format: "$" after a blank, two digits, five rate units.
    const CQLFormatManager defaults;
    // A rate unit is an index into this list, so unit 2 ends the field with " $/d" and 8.0 reads
    // "8.00 $/d".
    EXPECT_EQ(CostUnitEntries(defaults, false),
              (std::vector<std::u16string>{u" $/m", u" $/h", u" $/d", u" $/w", u" $/mo"}));
    EXPECT_EQ(CostFieldText(defaults, false, 8.0, 2), u"8.00 $/d");
}

// Text before the first digit or point is skipped and text after the number is ignored, which lets
// the field's own "25.00 $/h" be read back as 25.0. A lone point still counts as a number and
// yields 0.0.
TEST(ResourceCostTexts, TheCostReaderStartsAtTheFirstDigitOrPoint) {
    struct Case {
        std::u16string text;
        bool read;
        double rate;
    };
    const Case cases[] = {
        {u"cost 12.5 per hour", true, 12.5},
        {u"25.00 $/h", true, 25.0},
        {u"$7", true, 7.0},
        {u"-5 $", true, 5.0},  // the sign is dropped with the rest
        {u".25", true, 0.25},
        {u"$.", true, 0.0},
        {u"no number", false, 99.0},
        {u"", false, 99.0},
    };
    for (const Case& c : cases) {
        // No readable case yields 99.0, so finding it afterwards proves that a failed read leaves
        // the caller's rate alone.
        double rate = 99.0;
        EXPECT_EQ(ReadCostText(c.text, rate), c.read) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(rate, c.rate) << std::string(c.text.begin(), c.text.end());
    }
}

// Ann has a rate, unit, group and email, Bob only a name, and Cement is a material, so a selection
// can be made to agree or disagree field by field.
class ResourcePaneFixture : public PaneFixture {
protected:
    ResourcePaneFixture() {
        work = AddResource(u"Ann");
        Edit([&] {
            work->SetStandardRate(25.0);
            work->SetRateUnit(1);
            // The hyperlink is the property the pane shows and writes as the group.
            work->SetHyperlink(u"Crew");
            work->SetEmail(u"ann@example.org");
        });
        other = AddResource(u"Bob");
        material = AddResource(u"Cement", kQPResourceMaterial);
        Edit([&] { material->SetStandardRate(3.0); });
        // Forget the setup edits, so that Steps() counts only what a test does through the pane.
        doc.History().ClearAll();
    }
    CQPResourcePaneDlgData& Data() { return *ResourcePane().GetResourceData(); }

    CQLFormatManager formats;
    IQPResource* work = nullptr;
    IQPResource* other = nullptr;
    IQPResource* material = nullptr;
};

TEST_F(ResourcePaneFixture, TheFirstResourceIsShownAndDisagreementsAreMarked) {
    ResourcePane().SetResources({work, other}, &formats);
    ASSERT_TRUE(Data().IsValid());
    EXPECT_EQ(ResourcePane().GetFormatManager(), &formats);
    EXPECT_EQ(Data().name.GetValue(), u"Ann");
    EXPECT_EQ(Data().type.GetValue(), kQPResourceWork);
    EXPECT_EQ(Data().standardRate.GetValue(), 25.0);
    EXPECT_EQ(Data().rateUnit.GetValue(), 1);
    EXPECT_EQ(Data().group.GetValue(), u"Crew");
    EXPECT_EQ(Data().email.GetValue(), u"ann@example.org");
    using hmp::dialogs::kStateMixed;
    using hmp::dialogs::kStateUnchanged;
    // Ann and Bob differ in name and rate, but both are work resources and neither was given a
    // note.
    EXPECT_EQ(Data().name.GetState(), kStateMixed);
    EXPECT_EQ(Data().type.GetState(), kStateUnchanged);
    EXPECT_EQ(Data().standardRate.GetState(), kStateMixed);
    EXPECT_EQ(Data().note.GetState(), kStateUnchanged);

    // An empty selection drops the format manager too, even though one is passed here.
    ResourcePane().SetResources({}, &formats);
    EXPECT_FALSE(Data().IsValid());
    EXPECT_EQ(ResourcePane().GetFormatManager(), nullptr);
}

TEST_F(ResourcePaneFixture, AGroupTypedForThreeResourcesWritesOnlyTheGroup) {
    ResourcePane().SetResources({work, other, material}, &formats);
    // Ann is the value shown, so this is no change although the field is mixed; writing it would
    // rename Bob and Cement.
    Data().SetName(u"Ann");  // unchanged: nothing written
    EXPECT_EQ(Steps(), 0);
    Data().SetGroup(u"Site");
    for (IQPResource* resource : {work, other, material}) {
        EXPECT_EQ(resource->GetHyperlink(), u"Site");
    }
    EXPECT_EQ(other->GetName(), u"Bob");
    EXPECT_EQ(material->GetName(), u"Cement");
    EXPECT_EQ(material->GetStandardRate(), 3.0);
    EXPECT_EQ(Steps(), 3) << "one step per resource";
}

TEST_F(ResourcePaneFixture, RateAndUnitAreWrittenToEverySelectedResource) {
    ResourcePane().SetResources({work, other}, &formats);
    Data().SetStandardRate(12.5);
    Data().SetRateUnit(2);
    for (IQPResource* resource : {work, other}) {
        EXPECT_EQ(resource->GetStandardRate(), 12.5);
        EXPECT_EQ(resource->GetRateUnit(), 2);
    }
    EXPECT_EQ(material->GetStandardRate(), 3.0);
}

// The type does not follow the first resource as the name does: with both types selected it holds
// kNoType, so that editing another field cannot turn one kind of resource into the other.
TEST_F(ResourcePaneFixture, BothTypesSelectedWriteATypeOnlyWhenOneIsPicked) {
    ResourcePane().SetResources({material, work}, &formats);
    EXPECT_EQ(Data().type.GetValue(), CQPResourcePaneDlgData::kNoType);
    EXPECT_EQ(Data().type.GetState(), hmp::dialogs::kStateMixed);
    EXPECT_FALSE(Data().IsMaterial()) << "the work resource's cost list";

    Data().SetName(u"Stock");
    EXPECT_EQ(material->GetType(), kQPResourceMaterial);
    EXPECT_EQ(work->GetType(), kQPResourceWork);
    EXPECT_EQ(work->GetName(), u"Stock");

    // Picking the first resource's own type still writes it to every resource.
    ResourcePane().SetResources({material, work}, &formats);
    // The value loaded for this selection is kNoType, so Material counts as a change even though
    // the first resource already has it.
    Data().SetType(kQPResourceMaterial);
    EXPECT_EQ(material->GetType(), kQPResourceMaterial);
    EXPECT_EQ(work->GetType(), kQPResourceMaterial);
}

}  // namespace
}  // namespace panes_test
