#pragma once
// The box of one task in the network diagram: a title bar with the task's name and two
// sections, "Task Info Data" (start, finish, cost, duration) and "Early / Late  Dates" (early
// and late dates and slacks), each opened and closed by a click on its header. A header is a
// trigger zone of the box; its on state is the section's open flag.
//
// Geometry in drawing units, the box 230 wide: title 0-20, section 1 header 20-30 and body
// 30-70, section 2 header below (30-40 or 70-80) with a 60-high body. Heights: 40 closed, 80
// with section 1 only, 100 with section 2 only, 140 with both.
//
// Colours, pens and fonts come from the draw manager's node style (attributes 270-285); a
// temporary box (a drag preview) paints them at alpha 128.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "drawing/active_zone.h"
#include "drawing/drawing.h"

// What the network controller writes into a box: eleven texts, each shown unchanged.
class IQLDNDItemDrawing {
public:
    virtual ~IQLDNDItemDrawing() = default;
    virtual void SetName(std::u16string text) = 0;
    virtual void SetStart(std::u16string text) = 0;
    virtual void SetFinish(std::u16string text) = 0;
    virtual void SetDuration(std::u16string text) = 0;
    virtual void SetCost(std::u16string text) = 0;
    virtual void SetEarlyStart(std::u16string text) = 0;
    virtual void SetEarlyFinish(std::u16string text) = 0;
    virtual void SetEarlySlack(std::u16string text) = 0;
    virtual void SetLateStart(std::u16string text) = 0;
    virtual void SetLateFinish(std::u16string text) = 0;
    virtual void SetLateSlack(std::u16string text) = 0;
};

class CQLDNDItemDrawingProp : public CZRDDrawingProp {
public:
    static constexpr size_t kTextCount = 11;

    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    std::array<std::u16string, kTextCount> texts;
    bool task_info_open = false;
    bool dates_open = false;
};

class CQLDNDItemDrawing : public CZRDDrawing, public IQLDNDItemDrawing {
public:
    // Text indexes.
    enum : int32_t {
        kName = 0,
        kStart,
        kFinish,
        kDuration,
        kCost,
        kEarlyStart,
        kEarlyFinish,
        kEarlySlack,
        kLateStart,
        kLateFinish,
        kLateSlack,
    };
    static constexpr double kWidth = 230.0;
    static constexpr double kTitleHeight = 20.0;
    static constexpr double kHeaderHeight = 10.0;
    static constexpr double kTaskInfoHeight = 40.0;
    static constexpr double kDatesHeight = 60.0;
    static constexpr int32_t kTitleLimit = 27;
    // Corner kinds of AddRoundedBoxPath.
    static constexpr int32_t kRoundTop = 0;
    static constexpr int32_t kRoundBottom = 1;
    static constexpr int32_t kRoundAll = 2;

    explicit CQLDNDItemDrawing(CZRDContext* context);
    ~CQLDNDItemDrawing() override;

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // The drawing part, the eleven texts, both open flags, then both toggle zones by id.
    void Serialize(CZRArch& archive) override;
    // The base reset; unless a load runs (which brings the zones back), both sections open,
    // the two toggle zones made and laid out, and the node style taken.
    void Reset() override;
    void SetOrigin(const CZRPoint& origin) override;
    // The drawing's copy, then the texts and open flags of another box.
    void CopyFrom(CZRDDrawing& other) override;
    void Paint(IKVGraphics& graphics) override;
    // Grows by 2 view pixels on every side.
    void AdjustInvalidRect(CZRRect& rect) override;
    // A click on a header zone opens or closes its section.
    void OnZoneClicked(CZRDActiveZone* zone) override;
    void LayoutClickZone(CZRDActiveZone* zone) override;
    // Shows or hides the box; attached links hear it.
    void SetVisible(bool visible) override;

    // IQLDNDItemDrawing; an empty text clears the field.
    void SetName(std::u16string text) override { SetField(kName, std::move(text)); }
    void SetStart(std::u16string text) override { SetField(kStart, std::move(text)); }
    void SetFinish(std::u16string text) override { SetField(kFinish, std::move(text)); }
    void SetDuration(std::u16string text) override { SetField(kDuration, std::move(text)); }
    void SetCost(std::u16string text) override { SetField(kCost, std::move(text)); }
    void SetEarlyStart(std::u16string text) override { SetField(kEarlyStart, std::move(text)); }
    void SetEarlyFinish(std::u16string text) override { SetField(kEarlyFinish, std::move(text)); }
    void SetEarlySlack(std::u16string text) override { SetField(kEarlySlack, std::move(text)); }
    void SetLateStart(std::u16string text) override { SetField(kLateStart, std::move(text)); }
    void SetLateFinish(std::u16string text) override { SetField(kLateFinish, std::move(text)); }
    void SetLateSlack(std::u16string text) override { SetField(kLateSlack, std::move(text)); }

    void SetField(int32_t index, std::u16string text);
    std::u16string GetField(int32_t index) const;

    void SetTaskInfoOpen(bool open);
    void SetDatesOpen(bool open);
    bool IsTaskInfoOpen() const;
    bool IsDatesOpen() const;
    // Places the second header below the first section and sizes the box to the sections.
    void LayoutSections();
    CZRDActiveZone* GetTaskInfoToggle() const;
    CZRDActiveZone* GetDatesToggle() const;

    // The text, cut after its leading whole words within limit - 4 characters (or after
    // limit - 3 characters when no word fits) and ended by "...", when longer than limit.
    static std::u16string FitText(const std::u16string& text, int32_t limit);
    // A rectangle path whose top, bottom or all corners are rounded with radius 5.
    static void AddRoundedBoxPath(IKVGraphics& graphics, double left, double top, double right,
                                  double bottom, int32_t kind);
    static double BoxHeight(bool task_info_open, bool dates_open);

private:
    const CQLDNDItemDrawingProp* Record() const;
    double DatesHeaderTop() const;
    void LayoutToggles();
    void DrawBox(IKVGraphics& graphics, bool translucent);
    void DrawTaskInfo(IKVGraphics& graphics, bool translucent);
    void DrawDates(IKVGraphics& graphics, bool translucent);
    void DrawSectionHeader(IKVGraphics& graphics, int32_t section, bool translucent);
    void DrawToggle(IKVGraphics& graphics, const CZRRect& rect, bool open, bool translucent);
    void DrawTitle(IKVGraphics& graphics, bool translucent);
    void DrawCell(IKVGraphics& graphics, double x, double y, int32_t label, int32_t field,
                  bool translucent);

    CZRDZoneRef task_info_toggle_;
    CZRDZoneRef dates_toggle_;
};
