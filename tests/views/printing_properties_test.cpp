// The views' page setup: defaults, range setters, section 150 in the current and the older form,
// and the values a damaged section loads as.

#include "views/printing_properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "framework/persistence/serialization_manager.h"

namespace {

// A section 150 written by hand, in whatever form a test needs.
class HandWritten : public IZRSerializationItem {
public:
    explicit HandWritten(std::function<void(CZRArch&)> write) : write_(std::move(write)) {}
    // Writes only. On a loading archive it consumes nothing, so this item serves to produce bytes
    // and never to check them.
    void Serialize(CZRArch& archive) override {
        if (archive.IsStoring()) {
            write_(archive);
        }
    }
    // Shares the id of the real properties, so that LoadContainer hands these bytes to a
    // CQPPrintingProperties.
    int32_t GetID() const override { return CQPPrintingProperties::kID; }

private:
    std::function<void(CZRArch&)> write_;
};

// Stores one item in a whole container marked with the given version; 10 yields a file of the
// older form and 11 one of the current form. Only the bytes up to Tell() are returned, as the
// buffer may be larger than what was written.
std::vector<uint8_t> SaveContainer(IZRSerializationItem& item, int32_t version) {
    CZRSerializationManager manager;
    manager.SetVersion(version);
    manager.RegisterItem(&item);
    CZRMemoryFile file(size_t{0}, 1024);
    CZRArch archive(&file, false);
    EXPECT_TRUE(manager.Serialize(archive));
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Reads a container of either form. The version set here is the same for both, so the form has to
// be chosen by the version stored in the bytes. The vector is taken by value because the archive
// works on a writable buffer.
bool LoadContainer(CQPPrintingProperties& properties, std::vector<uint8_t> bytes) {
    CZRSerializationManager manager;
    manager.SetVersion(CQPPrintingProperties::kFirstVersionWithTexts);
    manager.RegisterItem(&properties);
    CZRArch archive(bytes.data(), bytes.size(), true);
    const bool loaded = manager.Serialize(archive);
    manager.UnregisterItem(&properties);
    return loaded;
}

// Items 1 to 6 of the stored form.
struct Head {
    // Each value here differs from the default of its property, so a field that a load leaves out
    // shows up as a default in the checks.
    int32_t landscape = 1;
    double margins[4] = {120.5, 80.25, 60.0, 40.0};
    int32_t scaling = 1;
    int32_t wide = 3;
    int32_t tall = 2;
    // Mode 1 is the dates mode. In the other modes the getters answer 0 for start and finish, and
    // the two doubles below could not be checked.
    int32_t range = 1;
    double start = 45000.25;
    double finish = 45100.75;
};

// The order of the writes is the stored layout: margins go left, top, right, bottom, and the two
// page counts follow the scaling mode. Writing field by field also keeps struct padding out of the
// bytes.
void WriteHead(CZRArch& archive, const Head& head) {
    archive << head.landscape;
    for (double margin : head.margins) {
        archive << margin;
    }
    archive << head.scaling << head.wide << head.tall << head.range << head.start << head.finish;
}

// The current form after the head.
void WriteTail(CZRArch& archive, int32_t legend, int32_t border_mode, double border_width) {
    // Six different letters, so that a text landing in the wrong slot is noticed; the second one,
    // C, comes back as the header centre.
    for (const char16_t* text : {u"L", u"C", u"R", u"l", u"c", u"r"}) {
        archive.WriteWString(text);
    }
    // The 7 is the first page number. It sits between the legend and border modes, so reading it
    // back intact also shows that a bad legend value before it did not shift the reading.
    archive << legend << int32_t{7} << border_mode << border_width;
}

// Compares the stored representation. With == a 0.0 and a -0.0 would pass as equal, and a NaN
// would differ from itself.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(PrintingProperties, StartWithTheirDefaults) {
    const CQPPrintingProperties p;
    EXPECT_EQ(p.landscape, 0);
    EXPECT_EQ(p.scaling_mode, 0);
    EXPECT_EQ(p.pages_wide, 1);
    EXPECT_EQ(p.pages_tall, 1);
    for (double margin : {p.left_margin, p.top_margin, p.right_margin, p.bottom_margin}) {
        EXPECT_EQ(margin, 100.0);
    }
    EXPECT_EQ(p.GetTimescaleRange(), CQPPrintingProperties::kRangeAll);
    EXPECT_EQ(p.GetLegendMode(), CQPPrintingProperties::kLegendEveryPage);
    EXPECT_EQ(p.GetFirstPageNumber(), 1);
    EXPECT_EQ(p.GetBorderMode(), CQPPrintingProperties::kBorderNone);
    EXPECT_EQ(p.GetBorderWidth(), 2.0);
    EXPECT_TRUE(p.GetHeaderCenter().empty());
    EXPECT_TRUE(p.GetFooterCenter().empty());
}

TEST(PrintingProperties, RangeDatesAnswerOnlyInDatesModeAndAreStillWritten) {
    CQPPrintingProperties p;
    p.SetRangeStart(45000.5);
    EXPECT_EQ(p.GetTimescaleRange(), CQPPrintingProperties::kRangeDates)
        << "a date setter selects \"Dates From:\"";
    p.SetRangeFinish(45010.5);
    EXPECT_EQ(p.GetRangeStart(), 45000.5);
    EXPECT_EQ(p.GetRangeFinish(), 45010.5);
    for (int32_t mode :
         {CQPPrintingProperties::kRangeAll, CQPPrintingProperties::kRangeColumnsOnly}) {
        p.SetTimescaleRange(mode);
        // The getters hide the dates outside the dates mode, but the object keeps them; the rest
        // of the test depends on that.
        EXPECT_EQ(p.GetRangeStart(), 0.0) << mode;
        EXPECT_EQ(p.GetRangeFinish(), 0.0) << mode;
    }
    // Written in mode 2, read back: the dates are still there for mode 1.
    std::vector<uint8_t> bytes = SaveContainer(p, 11);
    CQPPrintingProperties back;
    ASSERT_TRUE(LoadContainer(back, bytes));
    // The loop left p in kRangeColumnsOnly and that mode is loaded with the rest, so the start
    // reads 0 although its date was stored.
    EXPECT_EQ(back.GetRangeStart(), 0.0);
    // Changing the mode must not clear the dates, or the next two checks would find 0.
    back.SetTimescaleRange(CQPPrintingProperties::kRangeDates);
    EXPECT_EQ(back.GetRangeStart(), 45000.5);
    EXPECT_EQ(back.GetRangeFinish(), 45010.5);
}

TEST(PrintingProperties, RoundTripKeepsEveryValueBitForBit) {
    CQPPrintingProperties p;
    p.landscape = 1;
    // 0.1 and 1/3 have no exact binary form, so a detour through float or rounded text would
    // change their bits.
    p.left_margin = 0.1;
    p.top_margin = 1.0 / 3.0;
    p.right_margin = 254.000001;
    // Zero is a valid margin and must not be replaced; only values below it fall back to 100.
    p.bottom_margin = 0.0;
    p.scaling_mode = 1;
    p.pages_wide = 4;
    // 1000 is the highest page count that is kept: the damaged-values test shows 1001 loading as
    // 1.
    p.pages_tall = 1000;
    // The date setters also select the dates mode, without which both getters would answer 0 on
    // each side and the comparison would prove nothing.
    p.SetRangeStart(45123.123456789);
    p.SetRangeFinish(45200.987654321);
    p.SetHeaderLeft(u"&n");
    p.SetHeaderCenter(u"\u00c9t\u00e9 &v");
    p.SetHeaderRight(u"&d");
    p.SetFooterLeft(u"&a & &c");
    p.SetFooterCenter(u"Page &p of &r ");
    p.SetFooterRight(u"&&");
    p.SetLegendMode(CQPPrintingProperties::kLegendPage);
    // A negative first page number is legal and is kept as it stands, unlike a negative margin or
    // border width.
    p.SetFirstPageNumber(-3);
    p.SetBorderMode(CQPPrintingProperties::kBorderOuterPages);
    p.SetBorderWidth(7.77);
    const std::vector<uint8_t> bytes = SaveContainer(p, 11);

    CQPPrintingProperties back;
    ASSERT_TRUE(LoadContainer(back, bytes));
    EXPECT_EQ(back.landscape, 1);
    EXPECT_TRUE(SameBits(back.left_margin, p.left_margin));
    EXPECT_TRUE(SameBits(back.top_margin, p.top_margin));
    EXPECT_TRUE(SameBits(back.right_margin, p.right_margin));
    EXPECT_TRUE(SameBits(back.bottom_margin, p.bottom_margin));
    EXPECT_EQ(back.scaling_mode, 1);
    EXPECT_EQ(back.pages_wide, 4);
    EXPECT_EQ(back.pages_tall, 1000);
    EXPECT_TRUE(SameBits(back.GetRangeStart(), p.GetRangeStart()));
    EXPECT_TRUE(SameBits(back.GetRangeFinish(), p.GetRangeFinish()));
    EXPECT_EQ(back.GetHeaderLeft(), u"&n");
    EXPECT_EQ(back.GetHeaderCenter(), u"\u00c9t\u00e9 &v");
    EXPECT_EQ(back.GetHeaderRight(), u"&d");
    EXPECT_EQ(back.GetFooterLeft(), u"&a & &c");
    EXPECT_EQ(back.GetFooterCenter(), u"Page &p of &r ");
    EXPECT_EQ(back.GetFooterRight(), u"&&");
    EXPECT_EQ(back.GetLegendMode(), CQPPrintingProperties::kLegendPage);
    EXPECT_EQ(back.GetFirstPageNumber(), -3);
    EXPECT_EQ(back.GetBorderMode(), CQPPrintingProperties::kBorderOuterPages);
    EXPECT_TRUE(SameBits(back.GetBorderWidth(), 7.77));
    // Save again: the same bytes.
    EXPECT_EQ(SaveContainer(back, 11), bytes);
}

TEST(PrintingProperties, OlderFormGivesHeaderCentreAndPageNumbersFooter) {
    struct Case {
        int32_t header_flag;
        bool page_numbers;
        const char16_t* header_center;
        const char16_t* footer_center;
    };
    // The header flag counts as set when it is not zero, so 5 gives the title just as 1 does. The
    // two switches are independent, hence the four combinations.
    const Case cases[] = {
        {1, true, u"Old title", u"Page &p"},
        {0, true, u"", u"Page &p"},
        {5, false, u"Old title", u""},
        {0, false, u"", u""},
    };
    for (const Case& c : cases) {
        Head head;
        HandWritten old([&](CZRArch& archive) {
            WriteHead(archive, head);
            archive << c.header_flag;
            // The title is stored even when the flag is 0. The load has to read past it in that
            // case and then drop it, or the legend mode would be read from the text.
            archive.WriteWString(u"Old title");
            archive << int32_t{2};  // legend page
            archive << c.page_numbers;
            archive << int32_t{4};  // first page number
            archive << int32_t{1} << 3.5;
        });
        const std::vector<uint8_t> bytes = SaveContainer(old, 10);
        CQPPrintingProperties p;
        // The older form has no such texts. The load must empty them rather than leave what the
        // object held before.
        p.SetHeaderLeft(u"stale");
        p.SetFooterRight(u"stale");
        ASSERT_TRUE(LoadContainer(p, bytes)) << c.header_flag;
        EXPECT_EQ(p.GetHeaderCenter(), c.header_center);
        EXPECT_EQ(p.GetFooterCenter(), c.footer_center);
        EXPECT_TRUE(p.GetHeaderLeft().empty());
        EXPECT_TRUE(p.GetHeaderRight().empty());
        EXPECT_TRUE(p.GetFooterLeft().empty());
        EXPECT_TRUE(p.GetFooterRight().empty());
        EXPECT_EQ(p.GetLegendMode(), CQPPrintingProperties::kLegendPage);
        EXPECT_EQ(p.GetFirstPageNumber(), 4);
        EXPECT_EQ(p.GetBorderMode(), CQPPrintingProperties::kBorderEveryPage);
        EXPECT_EQ(p.GetBorderWidth(), 3.5);
        EXPECT_EQ(p.pages_wide, 3);
        EXPECT_EQ(p.GetRangeStart(), 45000.25);
    }
}

TEST(PrintingProperties, ValuesTheLayoutCannotUseLoadAsDefaults) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        // The arguments are the head, the legend mode, the border mode and the border width, as
        // set up in the loop below. A case changes one of them and its check names the default
        // expected in its place.
        std::function<void(Head&, int32_t&, int32_t&, double&)> damage;
        std::function<void(const CQPPrintingProperties&)> check;
    };
    const Case cases[] = {
        {"pages wide 0", [](Head& h, int32_t&, int32_t&, double&) { h.wide = 0; },
         [](const CQPPrintingProperties& p) { EXPECT_EQ(p.pages_wide, 1); }},
        {"pages tall 1001", [](Head& h, int32_t&, int32_t&, double&) { h.tall = 1001; },
         [](const CQPPrintingProperties& p) { EXPECT_EQ(p.pages_tall, 1); }},
        {"scaling mode 7", [](Head& h, int32_t&, int32_t&, double&) { h.scaling = 7; },
         [](const CQPPrintingProperties& p) { EXPECT_EQ(p.scaling_mode, 0); }},
        {"range mode -1", [](Head& h, int32_t&, int32_t&, double&) { h.range = -1; },
         [](const CQPPrintingProperties& p) { EXPECT_EQ(p.GetTimescaleRange(), 2); }},
        {"legend mode 3", [](Head&, int32_t& legend, int32_t&, double&) { legend = 3; },
         [](const CQPPrintingProperties& p) { EXPECT_EQ(p.GetLegendMode(), 1); }},
        {"border mode 9", [](Head&, int32_t&, int32_t& border, double&) { border = 9; },
         [](const CQPPrintingProperties& p) { EXPECT_EQ(p.GetBorderMode(), 0); }},
        {"negative margin", [](Head& h, int32_t&, int32_t&, double&) { h.margins[0] = -5.0; },
         [](const CQPPrintingProperties& p) { EXPECT_EQ(p.left_margin, 100.0); }},
        {"NaN margin", [](Head& h, int32_t&, int32_t&, double&) { h.margins[3] = kNaN; },
         [](const CQPPrintingProperties& p) { EXPECT_EQ(p.bottom_margin, 100.0); }},
        {"infinite border", [](Head&, int32_t&, int32_t&, double& width) { width = kInf; },
         [](const CQPPrintingProperties& p) { EXPECT_EQ(p.GetBorderWidth(), 2.0); }},
        {"negative border", [](Head&, int32_t&, int32_t&, double& width) { width = -1.0; },
         [](const CQPPrintingProperties& p) { EXPECT_EQ(p.GetBorderWidth(), 2.0); }},
    };
    for (const Case& c : cases) {
        Head head;
        // The starting values are valid and differ from the defaults of 1, 0 and 2.0, so a default
        // found by a check can only come from the damage.
        int32_t legend = 2;
        int32_t border_mode = 1;
        double border_width = 4.0;
        // Must run before SaveContainer: the lambda below captures these variables by reference
        // and writes whatever they hold at that time.
        c.damage(head, legend, border_mode, border_width);
        HandWritten written([&](CZRArch& archive) {
            WriteHead(archive, head);
            WriteTail(archive, legend, border_mode, border_width);
        });
        CQPPrintingProperties p;
        ASSERT_TRUE(LoadContainer(p, SaveContainer(written, 11))) << c.what;
        c.check(p);
        // The sound values around it are kept.
        EXPECT_EQ(p.GetHeaderCenter(), u"C") << c.what;
        EXPECT_EQ(p.GetFirstPageNumber(), 7) << c.what;
    }
}

TEST(PrintingProperties, TruncatedSectionFailsAndLeavesTheValues) {
    // The container says version 11, so six texts and the tail are expected after the head, and
    // the reading runs out of data there.
    HandWritten cut([](CZRArch& archive) { WriteHead(archive, Head()); });
    CQPPrintingProperties p;
    p.SetHeaderCenter(u"kept");
    EXPECT_FALSE(LoadContainer(p, SaveContainer(cut, 11)));
    EXPECT_EQ(p.GetHeaderCenter(), u"kept");
    // The head was complete and said 3 pages wide. Seeing 1 here means that no value is taken over
    // before the whole section has been read.
    EXPECT_EQ(p.pages_wide, 1);
}

}  // namespace
