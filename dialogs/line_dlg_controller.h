#pragma once
// The Format pane's model side (dialog 6): text colour, fill and completed-part fill of the
// objects selected in a view. Objects are style containers (chart bars, task-grid rows); every
// value is read from the first object's style and each changed field is written to every
// object at once, as one undo step, after which the document counts as modified.
//
// Colours are held as 0xAABBGGRR (red in the low byte); patterns are fill-style numbers 0-42.
// Phase bars and milestones keep their fill under attributes of their own (260/259/261 and
// 264/263/265); every other object uses 5/6/7. An object whose style lacks an attribute is
// left alone for that field.

#include <cstdint>
#include <memory>
#include <vector>

#include "dialogs/dialog.h"
#include "ui/graphics/color.h"
#include "views/pane_dialogs.h"

class IZRStyle;

namespace hmp::dialogs {
inline constexpr int32_t kAttrTextColor = 18;
inline constexpr int32_t kAttrFillForeground = 5;
inline constexpr int32_t kAttrFillBackground = 6;
inline constexpr int32_t kAttrFillPattern = 7;
inline constexpr int32_t kAttrCompleteBackground = 256;
inline constexpr int32_t kAttrCompleteForeground = 257;
inline constexpr int32_t kAttrCompletePattern = 258;
// Fill styles 0 (none) to 42.
inline constexpr int32_t kPatternCount = 43;

// A style colour as 0xAABBGGRR: its alpha byte on top, red at the bottom.
uint32_t ColorValueOf(const KV_COLOR& color);
// The colour of kind 1 with the value's bytes.
KV_COLOR StyleColorOf(uint32_t value);
}  // namespace hmp::dialogs

class CQPLineDlgData : public CQLDlgData {
public:
    static constexpr int32_t kTextColor = 0;
    static constexpr int32_t kFillForeground = 1;
    static constexpr int32_t kFillBackground = 2;
    static constexpr int32_t kFillPattern = 3;
    static constexpr int32_t kCompleteForeground = 4;
    static constexpr int32_t kCompleteBackground = 5;
    static constexpr int32_t kCompletePattern = 6;

    CValueStateT<uint32_t, kTextColor> textColor{this, 0xFF000000u};
    CValueStateT<uint32_t, kFillForeground> fillForeground{this, 0xFFFFFFFFu};
    CValueStateT<uint32_t, kFillBackground> fillBackground{this, 0xFF000000u};
    CValueStateT<int32_t, kFillPattern> fillPattern{this, 0};
    CValueStateT<uint32_t, kCompleteForeground> completeForeground{this, 0xFFFFFFFFu};
    CValueStateT<uint32_t, kCompleteBackground> completeBackground{this, 0xFF000000u};
    CValueStateT<int32_t, kCompletePattern> completePattern{this, 0};

    // The user's changes: a value unlike the current one is stored and reported.
    void SetTextColor(uint32_t value) { textColor = value; }
    void SetFillForeground(uint32_t value) { fillForeground = value; }
    void SetFillBackground(uint32_t value) { fillBackground = value; }
    void SetFillPattern(int32_t value) { fillPattern = value; }
    void SetCompleteForeground(uint32_t value) { completeForeground = value; }
    void SetCompleteBackground(uint32_t value) { completeBackground = value; }
    void SetCompletePattern(int32_t value) { completePattern = value; }

    // Whether any object has a completed part; the complete controls follow it.
    bool HasComplete() const { return hasComplete_; }
    void SetHasComplete(bool has) { hasComplete_ = has; }

private:
    bool hasComplete_ = false;
};

class CQPLineDlgController : public CQLDialogController,
                             public CValueStateListener,
                             public IQLFormatPane {
public:
    CQPLineDlgController() = default;

    // Loads the data from the selection (copied, not owned) and refreshes the pane.
    void SetObjects(IQPViewDocument* document,
                    const std::vector<IZRStyleContainer*>& objects) override;
    // Writes the changed field to every object.
    void OnValueStateChanged(CBaseValueState* field, int32_t index) override;
    std::unique_ptr<CQLDlgData> CreateData() override;
    // Reads the objects' styles again (after undo and redo), then shows the data.
    void Refresh() override;
    // Changes are written as they are made: nothing to run or apply.
    int32_t DoModal() override { return 1; }
    void Apply() override {}

    // The fill attribute ids of an object: by the kind of a task bar, else 5, 6 and 7.
    static int32_t GetFillForegroundId(IZRStyleContainer* object);
    static int32_t GetFillBackgroundId(IZRStyleContainer* object);
    static int32_t GetFillPatternId(IZRStyleContainer* object);
    // The attribute id a field is written to on the object.
    static int32_t AttributeIdOf(int32_t index, IZRStyleContainer* object);

    CQPLineDlgData* GetLineData() const;
    const std::vector<IZRStyleContainer*>& GetObjects() const { return objects_; }
    IQPViewDocument* GetDocument() const { return document_; }

private:
    // Fills the data from the objects' styles.
    void LoadData();
    void WriteField(IZRStyleContainer* object, int32_t index, const CQPLineDlgData& data);

    IQPViewDocument* document_ = nullptr;  // not owned
    std::vector<IZRStyleContainer*> objects_;
};
