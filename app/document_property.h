#pragma once
// Three small sections of the native file:
// - 120, the document's view fonts together with two application-wide settings, the first day
//   of the week and the default working calendar (the last document opened decides them);
// - 180 and 210, which only step over what documents before version 10 stored there; they
//   hold no bytes in newer files.
//
// Section 120 reads into a pending copy and applies it only once the whole document has
// loaded, so a load that fails later changes neither the fonts nor any application setting.
// A stored week that is not sound (a day outside 0..6, an interval outside the day, empty, or
// overlapping another) is dropped as a whole: the application keeps its week start and
// calendar, and the document still opens.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "framework/persistence/serialization_manager.h"
#include "model/scheduling/default_calendar.h"

// Whether an installed font family has exactly this name (case-sensitive). The desktop sets
// the query when it starts; without one no face counts as installed.
bool IsFontInstalled(const std::u16string& face);
// Null removes the query.
void SetFontInstalledQuery(std::function<bool(const std::u16string&)> query);

// The four fonts of a document in the order section 120 stores them.
class IQPDocumentFonts {
public:
    enum Index : int32_t { kGantt = 0, kProjectList = 1, kResourceSheet = 2, kDefault = 3 };
    static constexpr int32_t kCount = 4;

    virtual ~IQPDocumentFonts() = default;
    virtual std::u16string GetFontFace(int32_t index) const = 0;
    // Whole points, truncated toward zero.
    virtual int32_t GetFontSize(int32_t index) const = 0;
    // An empty face keeps the font's face; the font is built for the size either way.
    virtual void SetFont(int32_t index, const std::u16string& face, int32_t size) = 0;
    // Every font back to "Arial" 8.
    virtual void ResetFonts() = 0;
};

class CQPDocumentProperty : public IZRSerializationItem {
public:
    static constexpr int32_t kID = 120;
    // Files of this version and later store the fonts.
    static constexpr int32_t kFirstVersionWithFonts = 11;
    // What a document without fonts of its own writes.
    static constexpr const char16_t* kDefaultFace = u"Arial";
    static constexpr int32_t kDefaultSize = 8;

    CQPDocumentProperty() = default;

    // Where the fonts are kept; null writes the defaults and reads past the stored ones.
    void SetFonts(IQPDocumentFonts* fonts) { fonts_ = fonts; }
    IQPDocumentFonts* GetFonts() const { return fonts_; }

    void BeforeSerialize(CZRArch& archive) override;
    void Serialize(CZRArch& archive) override;
    // After a whole document has loaded: the fonts, then the week start (told to every
    // listener of the application data) and the calendar.
    void AfterSerialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }

    // A day 0..6 and intervals within the day, each ending after it starts, none overlapping
    // another (touching is allowed); the order does not matter.
    static bool IsSoundWeek(int32_t week_start, const CQPDefaultCalendarProp& calendar);

private:
    struct StoredFont {
        std::u16string face;
        int32_t size = 0;
    };
    struct Pending {
        int32_t week_start = 0;
        CQPDefaultCalendarProp calendar;
        bool reset_fonts = false;
        std::array<StoredFont, IQPDocumentFonts::kCount> fonts;
    };

    // The version of the file being read: the container's, or the current one when the section
    // is read on its own.
    int32_t FileVersion() const;

    IQPDocumentFonts* fonts_ = nullptr;  // not owned
    std::optional<Pending> pending_;
};

// Section 180: legacy data of documents up to version 9, read and dropped.
class CQPGanttListManager : public IZRSerializationItem {
public:
    static constexpr int32_t kID = 180;
    void Serialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }
};

// Section 210: legacy data of documents up to version 9, read and dropped.
class CQPDskStore : public IZRSerializationItem {
public:
    static constexpr int32_t kID = 210;
    void Serialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }
};
