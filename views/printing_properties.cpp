/*
 * Holds the page setup and moves it to and from its section of the document. Saving writes the
 * values directly. Loading fills a separate copy, sanitizes it and parks it in m_pending, and
 * AfterSerialize then assigns it to the live object. The hooks must run in the order
 * BeforeSerialize, Serialize, AfterSerialize. Setters store what they are given; limits are
 * applied only by Sanitize.
 */
#include "views/printing_properties.h"

#include <cmath>

#include "framework/persistence/arch.h"

namespace {

// With no manager, or a negative version, the section is taken to have the layout with six texts,
// which is also the layout that Serialize writes.
int32_t FileVersionOf(const IZRSerializationItem& item) {
    const CZRSerializationManager* manager = item.GetManager();
    if (manager == nullptr || manager->GetFileVersion() < 0) {
        return CQPPrintingProperties::kFirstVersionWithTexts;
    }
    return manager->GetFileVersion();
}

// The finite test is needed beside the sign test, because positive infinity would pass value >= 0.
// Zero is accepted.
bool IsSoundLength(double value) {
    return std::isfinite(value) && value >= 0.0;
}

}  // namespace

// Sets only the framework's members; this class's own fields get their defaults in the header.
// Sanitize builds an object this way to obtain its fallback values.
CQPPrintingProperties::CQPPrintingProperties() {
    left_margin = kDefaultMargin;
    top_margin = kDefaultMargin;
    right_margin = kDefaultMargin;
    bottom_margin = kDefaultMargin;
    landscape = 0;
}

// The serialization base is constructed afresh instead of copied, and m_pending is left empty, so
// a copy takes over the settings but not a load in progress.
CQPPrintingProperties::CQPPrintingProperties(const CQPPrintingProperties& other)
    : CZRPrintingProperties(other), IZRSerializationItem() {
    CopyValues(other);
}

CQPPrintingProperties& CQPPrintingProperties::operator=(const CQPPrintingProperties& other) {
    if (this != &other) {
        CZRPrintingProperties::operator=(other);
        CopyValues(other);
    }
    return *this;
}

// A new setting must be added here as well, or it would be lost when a load is applied, since that
// goes through the copy constructor and the assignment. m_pending is left out on purpose of the
// assignment in AfterSerialize, which reads from it.
void CQPPrintingProperties::CopyValues(const CQPPrintingProperties& other) {
    m_range = other.m_range;
    m_range_start = other.m_range_start;
    m_range_finish = other.m_range_finish;
    m_header_left = other.m_header_left;
    m_header_center = other.m_header_center;
    m_header_right = other.m_header_right;
    m_footer_left = other.m_footer_left;
    m_footer_center = other.m_footer_center;
    m_footer_right = other.m_footer_right;
    m_legend_mode = other.m_legend_mode;
    m_first_page_number = other.m_first_page_number;
    m_border_mode = other.m_border_mode;
    m_border_width = other.m_border_width;
}

// The stored date outlives a change of mode: after SetRangeStart(10) and
// SetTimescaleRange(kRangeAll) this returns 0, and going back to kRangeDates returns 10 again.
double CQPPrintingProperties::GetRangeStart() const {
    return m_range == kRangeDates ? m_range_start : 0.0;
}

double CQPPrintingProperties::GetRangeFinish() const {
    return m_range == kRangeDates ? m_range_finish : 0.0;
}

void CQPPrintingProperties::SetRangeStart(double date) {
    SetTimescaleRange(kRangeDates);
    m_range_start = date;
}

void CQPPrintingProperties::SetRangeFinish(double date) {
    SetTimescaleRange(kRangeDates);
    m_range_finish = date;
}

void CQPPrintingProperties::Sanitize() {
    const CQPPrintingProperties defaults;
    if (scaling_mode != 0 && scaling_mode != 1) {
        scaling_mode = defaults.scaling_mode;
    }
    if (pages_wide < 1 || pages_wide > kMaxPages) {
        pages_wide = defaults.pages_wide;
    }
    if (pages_tall < 1 || pages_tall > kMaxPages) {
        pages_tall = defaults.pages_tall;
    }
    // Each margin is checked separately, so one bad margin does not reset the other three.
    for (double* margin : {&left_margin, &top_margin, &right_margin, &bottom_margin}) {
        if (!IsSoundLength(*margin)) {
            *margin = kDefaultMargin;
        }
    }
    if (m_range < kRangeColumnsOnly || m_range > kRangeAll) {
        m_range = defaults.m_range;
    }
    // The two dates are reset together, since one end of a range means little without the other.
    // Their order is not checked.
    if (!std::isfinite(m_range_start) || !std::isfinite(m_range_finish)) {
        m_range_start = 0.0;
        m_range_finish = 0.0;
    }
    if (m_legend_mode < kLegendNone || m_legend_mode > kLegendPage) {
        m_legend_mode = defaults.m_legend_mode;
    }
    if (m_border_mode < kBorderNone || m_border_mode > kBorderOuterPages) {
        m_border_mode = defaults.m_border_mode;
    }
    if (!IsSoundLength(m_border_width)) {
        m_border_width = kDefaultBorderWidth;
    }
}

// Drops values left by an earlier load that never reached AfterSerialize; otherwise Serialize
// would take them for a second copy of the section and fail the archive.
void CQPPrintingProperties::BeforeSerialize(CZRArch& /*archive*/) {
    m_pending.reset();
}

void CQPPrintingProperties::Serialize(CZRArch& archive) {
    // The order of writes is the file layout and must match the reads below for version 11 and
    // later.
    if (archive.IsStoring()) {
        archive << landscape;
        archive << left_margin << top_margin << right_margin << bottom_margin;
        archive << scaling_mode;
        archive << pages_wide << pages_tall;
        archive << m_range;
        archive << m_range_start << m_range_finish;
        for (const std::u16string* text : {&m_header_left, &m_header_center, &m_header_right,
                                           &m_footer_left, &m_footer_center, &m_footer_right}) {
            archive.WriteWString(*text);
        }
        archive << m_legend_mode;
        archive << m_first_page_number;
        archive << m_border_mode;
        archive << m_border_width;
        return;
    }
    // A section listed twice would apply the first copy's values under the second's.
    if (m_pending) {
        archive.SetFailed();
        return;
    }
    // The framework's members that the section does not store stay as they are.
    auto read = std::make_unique<CQPPrintingProperties>(*this);
    CQPPrintingProperties& p = *read;
    archive >> p.landscape;
    archive >> p.left_margin >> p.top_margin >> p.right_margin >> p.bottom_margin;
    archive >> p.scaling_mode;
    archive >> p.pages_wide >> p.pages_tall;
    archive >> p.m_range;
    archive >> p.m_range_start >> p.m_range_finish;
    // The version is asked of this object and not of the copy, whose serialization base was newly
    // constructed.
    if (FileVersionOf(*this) >= kFirstVersionWithTexts) {
        for (std::u16string* text : {&p.m_header_left, &p.m_header_center, &p.m_header_right,
                                     &p.m_footer_left, &p.m_footer_center, &p.m_footer_right}) {
            archive.ReadWString(*text);
        }
        archive >> p.m_legend_mode;
        archive >> p.m_first_page_number;
    } else {
        // One header text behind a flag, and a page-number flag for the footer.
        int32_t header_flag = 0;
        std::u16string header;
        archive >> header_flag;
        archive.ReadWString(header);
        // The older layout maps onto the six texts: the header goes to the centre if its flag is
        // set, and the page-number flag becomes the centre footer "Page &p". The other four are
        // cleared, because the copy began with this object's present texts.
        p.m_header_left.clear();
        p.m_header_center = header_flag != 0 ? header : std::u16string();
        p.m_header_right.clear();
        p.m_footer_left.clear();
        p.m_footer_right.clear();
        archive >> p.m_legend_mode;
        bool page_numbers = false;
        archive >> page_numbers;
        archive >> p.m_first_page_number;
        p.m_footer_center = page_numbers ? u"Page &p" : u"";
    }
    archive >> p.m_border_mode;
    archive >> p.m_border_width;
    // After a failed read the copy is dropped, so m_pending stays empty and the present settings
    // are kept.
    if (!archive.IsFailed()) {
        p.Sanitize();
        m_pending = std::move(read);
    }
}

// The assignment does not touch m_pending, so the source stays alive until the reset that follows.
void CQPPrintingProperties::AfterSerialize(CZRArch& archive) {
    if (!archive.IsStoring() && m_pending) {
        *this = *m_pending;
    }
    m_pending.reset();
}
