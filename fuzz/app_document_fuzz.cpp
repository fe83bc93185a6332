// Loads a project document from arbitrary bytes into a new document. A document that fails to
// load must be left as it was (the same saved bytes), and so must what lies outside its kernel:
// its fonts, its cost format and the process's working week. One that loads must save, load
// into another document and save to the same bytes.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/document.h"
#include "app/document_property.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "model/scheduling/default_calendar.h"
#include "reports/format_manager.h"

namespace {

// The view fonts of a document, kept plainly.
class Fonts : public IQPDocumentFonts {
public:
    std::array<std::pair<std::u16string, int32_t>, kCount> fonts{
        {{u"Arial", 8}, {u"Courier", 9}, {u"Arial", 10}, {u"Times", 8}}};

    std::u16string GetFontFace(int32_t index) const override { return fonts.at(index).first; }
    int32_t GetFontSize(int32_t index) const override { return fonts.at(index).second; }
    void SetFont(int32_t index, const std::u16string& face, int32_t size) override {
        if (!face.empty()) {
            fonts.at(index).first = face;
        }
        fonts.at(index).second = size;
    }
    void ResetFonts() override {
        for (auto& font : fonts) {
            font = {u"Arial", 8};
        }
    }
};

std::vector<uint8_t> Save(CQPDocument& document) {
    CZRMemoryFile file(size_t{0}, 4096);
    CZRArch archive(&file, false);
    if (!document.Serialize(archive)) {
        std::abort();
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

bool Load(CQPDocument& document, std::vector<uint8_t> bytes) {
    CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
    return document.Serialize(archive);
}

std::u16string Formats(CQPDocument& document) {
    const CQLFormatManager* formats = document.GetFormatManager();
    return formats->GetCurrencySymbol() + u"|" +
           std::u16string(1, static_cast<char16_t>(formats->GetCurrencyPosition())) +
           std::u16string(1, static_cast<char16_t>(formats->GetCurrencyDigits()));
}

bool SameWeek(const CQPDefaultCalendarProp& a, const CQPDefaultCalendarProp& b) {
    if (a.working != b.working || a.intervals.size() != b.intervals.size()) {
        return false;
    }
    for (size_t i = 0; i < a.intervals.size(); ++i) {
        // Compared bit for bit: a NaN read into the week must show up as a change.
        const SQPWorkingInterval& x = a.intervals[i];
        const SQPWorkingInterval& y = b.intervals[i];
        if (std::memcmp(&x.start, &y.start, sizeof x.start) != 0 ||
            std::memcmp(&x.end, &y.end, sizeof x.end) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every stored face counts as installed, so a saved document's faces come back as saved.
    static const bool query = [] {
        SetFontInstalledQuery([](const std::u16string&) { return true; });
        return true;
    }();
    (void)query;
    Fonts fonts;
    CQPDocument document;
    if (!document.InitDocument()) {
        std::abort();
    }
    document.GetDocumentProperty()->SetFonts(&fonts);
    const std::vector<uint8_t> before = Save(document);
    const auto fontsBefore = fonts.fonts;
    const std::u16string formatsBefore = Formats(document);
    const CQPDefaultCalendarProp weekBefore = GetApplicationDefaultCalendar().GetData();
    if (!Load(document, std::vector<uint8_t>(data, data + size))) {
        if (Save(document) != before || document.IsUndoGroupOpen() ||
            document.GetKernel()->GetTransactionDepth() != 0 || fonts.fonts != fontsBefore ||
            Formats(document) != formatsBefore ||
            !SameWeek(GetApplicationDefaultCalendar().GetData(), weekBefore)) {
            std::abort();
        }
        return 0;
    }
    const std::vector<uint8_t> saved = Save(document);
    Fonts otherFonts;
    CQPDocument again;
    if (!again.InitDocument()) {
        std::abort();
    }
    again.GetDocumentProperty()->SetFonts(&otherFonts);
    if (!Load(again, saved) || Save(again) != saved) {
        std::abort();
    }
    return 0;
}
