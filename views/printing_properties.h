#pragma once
// The document's page setup for the views: on top of the framework's orientation, scaling and
// margins, the timescale range printed for the Gantt chart, six header and footer texts with
// tags, the legend and border options and the first page number. It is section 150 of the
// native file. Changes are not undoable.
//
// A load reads into a pending copy that replaces the values only once the whole document has
// loaded. Values that would break the page layout (pages outside 1..1000, a mode the layout does
// not know, a negative or non-finite margin or border width) load as their defaults.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/kernel/printing_properties.h"
#include "framework/persistence/serialization_manager.h"

class CQPPrintingProperties : public CZRPrintingProperties, public IZRSerializationItem {
public:
    static constexpr int32_t kID = 150;
    // Files of this version and later store all six texts.
    static constexpr int32_t kFirstVersionWithTexts = 11;
    static constexpr int32_t kMaxPages = 1000;
    static constexpr double kDefaultMargin = 100.0;
    static constexpr double kDefaultBorderWidth = 2.0;

    // Timescale range: 2 "All", 1 "Dates From:", 0 "Print Columns Only".
    enum Range : int32_t { kRangeColumnsOnly = 0, kRangeDates = 1, kRangeAll = 2 };
    // Legend: 1 "Every page", 2 "Legend page", 0 "None".
    enum Legend : int32_t { kLegendNone = 0, kLegendEveryPage = 1, kLegendPage = 2 };
    // Border: 1 "Every page", 2 "Outer pages", 0 "None".
    enum Border : int32_t { kBorderNone = 0, kBorderEveryPage = 1, kBorderOuterPages = 2 };

    // Margins of 10 mm, portrait and the defaults above.
    CQPPrintingProperties();
    CQPPrintingProperties(const CQPPrintingProperties& other);
    CQPPrintingProperties& operator=(const CQPPrintingProperties& other);
    ~CQPPrintingProperties() override = default;

    virtual int32_t GetTimescaleRange() const { return m_range; }
    // The stored date in range mode 1, else 0.
    virtual double GetRangeStart() const;
    virtual double GetRangeFinish() const;
    virtual int32_t GetBorderMode() const { return m_border_mode; }
    virtual double GetBorderWidth() const { return m_border_width; }
    virtual std::u16string GetHeaderLeft() const { return m_header_left; }
    virtual std::u16string GetHeaderCenter() const { return m_header_center; }
    virtual std::u16string GetHeaderRight() const { return m_header_right; }
    virtual std::u16string GetFooterLeft() const { return m_footer_left; }
    virtual std::u16string GetFooterCenter() const { return m_footer_center; }
    virtual std::u16string GetFooterRight() const { return m_footer_right; }
    virtual int32_t GetLegendMode() const { return m_legend_mode; }
    virtual int32_t GetFirstPageNumber() const { return m_first_page_number; }

    virtual void SetTimescaleRange(int32_t range) { m_range = range; }
    // Each sets the range mode to 1 first.
    virtual void SetRangeStart(double date);
    virtual void SetRangeFinish(double date);
    virtual void SetBorderMode(int32_t mode) { m_border_mode = mode; }
    virtual void SetBorderWidth(double width) { m_border_width = width; }
    virtual void SetHeaderLeft(const std::u16string& text) { m_header_left = text; }
    virtual void SetHeaderCenter(const std::u16string& text) { m_header_center = text; }
    virtual void SetHeaderRight(const std::u16string& text) { m_header_right = text; }
    virtual void SetFooterLeft(const std::u16string& text) { m_footer_left = text; }
    virtual void SetFooterCenter(const std::u16string& text) { m_footer_center = text; }
    virtual void SetFooterRight(const std::u16string& text) { m_footer_right = text; }
    virtual void SetLegendMode(int32_t mode) { m_legend_mode = mode; }
    virtual void SetFirstPageNumber(int32_t number) { m_first_page_number = number; }

    // The dates as stored, whatever the mode.
    double GetStoredRangeStart() const { return m_range_start; }
    double GetStoredRangeFinish() const { return m_range_finish; }

    // --- section 150 ---------------------------------------------------------------------------
    void BeforeSerialize(CZRArch& archive) override;
    void Serialize(CZRArch& archive) override;
    void AfterSerialize(CZRArch& archive) override;
    int32_t GetID() const override { return kID; }

    // Replaces every value the layout could not use by its default.
    void Sanitize();

private:
    void CopyValues(const CQPPrintingProperties& other);

    int32_t m_range = kRangeAll;
    double m_range_start = 0.0;
    double m_range_finish = 0.0;
    std::u16string m_header_left;
    std::u16string m_header_center;
    std::u16string m_header_right;
    std::u16string m_footer_left;
    std::u16string m_footer_center;
    std::u16string m_footer_right;
    int32_t m_legend_mode = kLegendEveryPage;
    int32_t m_first_page_number = 1;
    int32_t m_border_mode = kBorderNone;
    double m_border_width = kDefaultBorderWidth;
    // The values a load read, applied once the whole document has loaded.
    std::unique_ptr<CQPPrintingProperties> m_pending;
};
