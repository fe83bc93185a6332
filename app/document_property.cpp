/*
 * Carries section 120 through three steps: BeforeSerialize clears pending_, Serialize either
 * writes the current settings or fills pending_, and AfterSerialize hands the pending values to
 * the fonts, the calendar and the application data. The storing and loading branches of Serialize
 * must keep the same field order, since the bytes have no names or tags here. The legacy sections
 * only move the archive past their bytes, and VersionOf decides for them and for the fonts what
 * the file contains.
 */
#include "app/document_property.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/application_data.h"
#include "framework/persistence/arch.h"

namespace {

// A static inside the function is built on first use, so the query can be set during start-up
// whatever the order of static initialisation. It is returned by reference so that the setter and
// the reader share one object.
std::function<bool(const std::u16string&)>& FontInstalledQuery() {
    static std::function<bool(const std::u16string&)> query;
    return query;
}

// Files up to this version carry data in sections 180 and 210.
constexpr int32_t kLastLegacyVersion = 9;

// An item without a manager, or whose manager has no version yet (negative), counts as version 11.
// That is above kLastLegacyVersion, so section 120 then reads fonts and the legacy sections read
// nothing.
int32_t VersionOf(const IZRSerializationItem& item) {
    const CZRSerializationManager* manager = item.GetManager();
    if (manager == nullptr || manager->GetFileVersion() < 0) {
        return CQPDocumentProperty::kFirstVersionWithFonts;
    }
    return manager->GetFileVersion();
}

}  // namespace

bool IsFontInstalled(const std::u16string& face) {
    const auto& query = FontInstalledQuery();
    // The query is tested first because calling an empty std::function throws.
    return query && !face.empty() && query(face);
}

void SetFontInstalledQuery(std::function<bool(const std::u16string&)> query) {
    FontInstalledQuery() = std::move(query);
}

// --- Section 120 ------------------------------------------------------------------------------

int32_t CQPDocumentProperty::FileVersion() const {
    return VersionOf(*this);
}

bool CQPDocumentProperty::IsSoundWeek(int32_t week_start, const CQPDefaultCalendarProp& calendar) {
    if (week_start < 0 || week_start > 6) {
        return false;
    }
    // A copy, because the sort below must not reorder the caller's calendar.
    std::vector<SQPWorkingInterval> intervals = calendar.intervals;
    for (const SQPWorkingInterval& interval : intervals) {
        // Written this way round so that NaN fails too.
        if (!(interval.start >= 0.0 && interval.end <= 1.0 && interval.start < interval.end)) {
            return false;
        }
    }
    // NaN has been rejected above, which the sort relies on: it would break the ordering. Once
    // sorted, comparing neighbours is enough. For example 0.5-0.75 and 0.25-0.5 become 0.25-0.5,
    // 0.5-0.75 and pass, as 0.5 < 0.5 is false; with 0.25-0.55 the test 0.5 < 0.55 fails the week.
    // An empty list passes.
    std::sort(
        intervals.begin(), intervals.end(),
        [](const SQPWorkingInterval& a, const SQPWorkingInterval& b) { return a.start < b.start; });
    for (size_t i = 1; i < intervals.size(); ++i) {
        if (intervals[i].start < intervals[i - 1].end) {
            return false;
        }
    }
    return true;
}

void CQPDocumentProperty::BeforeSerialize(CZRArch& /*archive*/) {
    // Values left by a load that never reached AfterSerialize would otherwise make the next
    // Serialize take its section for a repeated one and fail.
    pending_.reset();
}

void CQPDocumentProperty::Serialize(CZRArch& archive) {
    if (archive.IsStoring()) {
        const CQPApplicationData* application = GetApplicationData();
        archive << (application != nullptr ? application->GetWeekStartOn() : int32_t{0});
        for (int32_t i = 0; i < IQPDocumentFonts::kCount; ++i) {
            if (fonts_ != nullptr) {
                archive.WriteWString(fonts_->GetFontFace(i));
                archive << fonts_->GetFontSize(i);
            } else {
                archive.WriteWString(kDefaultFace);
                archive << kDefaultSize;
            }
        }
        // The calendar writes its own layout, while the load below reads the same fields by hand,
        // so a change to one needs the other.
        GetApplicationDefaultCalendar().Serialize(archive);
        return;
    }
    // A section listed twice would apply the first copy's values under the second's.
    if (pending_) {
        archive.SetFailed();
        return;
    }
    Pending pending;
    archive >> pending.week_start;
    // Before version 11 the interval count follows the week start directly; reading fonts here
    // would consume the calendar's bytes.
    if (FileVersion() < kFirstVersionWithFonts) {
        pending.reset_fonts = true;
    } else {
        for (StoredFont& font : pending.fonts) {
            archive.ReadWString(font.face);
            archive >> font.size;
        }
    }
    // Read as the calendar reads itself, into a copy.
    int32_t count = 0;
    archive >> count;
    // One interval takes 16 bytes, two 8-byte values. Returning here leaves pending_ empty, so
    // nothing of the section is applied.
    if (!archive.CheckCount(count, 16)) {
        return;
    }
    // Any intervals a fresh calendar starts with must go, or the stored ones would be added after
    // them.
    pending.calendar.intervals.clear();
    for (int32_t i = 0; i < count; ++i) {
        SQPWorkingInterval interval;
        archive >> interval.start >> interval.end;
        pending.calendar.intervals.push_back(interval);
    }
    for (bool& working : pending.calendar.working) {
        archive >> working;
    }
    // Only a section read to its end becomes pending; a partial one is dropped.
    if (!archive.IsFailed()) {
        pending_ = std::move(pending);
    }
}

void CQPDocumentProperty::AfterSerialize(CZRArch& archive) {
    if (archive.IsStoring() || !pending_) {
        pending_.reset();
        return;
    }
    // Taken out and cleared before anything is applied, so listeners reached by the setters below
    // find no pending state.
    const Pending pending = std::move(*pending_);
    pending_.reset();
    if (fonts_ != nullptr) {
        if (pending.reset_fonts) {
            fonts_->ResetFonts();
        } else {
            for (int32_t i = 0; i < IQPDocumentFonts::kCount; ++i) {
                const StoredFont& font = pending.fonts[static_cast<size_t>(i)];
                // A face that is not installed is passed as empty, so a stored size of 10 still
                // takes effect on the face already in use.
                fonts_->SetFont(i, IsFontInstalled(font.face) ? font.face : std::u16string(),
                                font.size);
            }
        }
    }
    // The fonts are already applied, so an unsound week does not hold them back.
    if (!IsSoundWeek(pending.week_start, pending.calendar)) {
        return;
    }
    // The calendar goes in before the week start, so listeners told of the new day already see the
    // new calendar.
    GetApplicationDefaultCalendar().GetData() = pending.calendar;
    if (CQPApplicationData* application = GetApplicationData()) {
        application->SetWeekStartOn(pending.week_start);
    }
}

// --- Sections 180 and 210 ---------------------------------------------------------------------

void CQPGanttListManager::Serialize(CZRArch& archive) {
    if (archive.IsStoring() || VersionOf(*this) > kLastLegacyVersion) {
        return;
    }
    int32_t count = 0;
    archive >> count;
    // {int32, bool, bool, float64}
    if (!archive.CheckCount(count, 14)) {
        return;
    }
    for (int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        int32_t number = 0;
        bool first = false;
        bool second = false;
        double value = 0.0;
        archive >> number >> first >> second >> value;
    }
}

namespace {

// int32 count, that many {int32, int32, int32, float64, bool}, then a bool.
void SkipDskBlock(CZRArch& archive) {
    int32_t count = 0;
    archive >> count;
    // 4 + 4 + 4 + 8 + 1 = 21 bytes an entry.
    if (!archive.CheckCount(count, 21)) {
        return;
    }
    for (int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        int32_t a = 0;
        int32_t b = 0;
        int32_t c = 0;
        double value = 0.0;
        bool flag = false;
        archive >> a >> b >> c >> value >> flag;
    }
    // The closing bool follows even when the count is 0, so the smallest block is 4 + 1 = 5 bytes.
    bool last = false;
    archive >> last;
}

}  // namespace

// Two blocks always come first, then a count and that many further blocks.
void CQPDskStore::Serialize(CZRArch& archive) {
    if (archive.IsStoring() || VersionOf(*this) > kLastLegacyVersion) {
        return;
    }
    SkipDskBlock(archive);
    SkipDskBlock(archive);
    int32_t count = 0;
    archive >> count;
    // A block takes at least its count and its closing bool.
    if (!archive.CheckCount(count, 5)) {
        return;
    }
    for (int32_t i = 0; i < count && !archive.IsFailed(); ++i) {
        SkipDskBlock(archive);
    }
}
