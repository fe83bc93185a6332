/*
 * Loads the text, fill and completed-part formatting of the selected objects into one data object
 * and writes each changed field back to their styles. SetObjects and Refresh go through LoadData,
 * which reads the styles; a change in the data arrives at OnValueStateChanged, which calls
 * WriteField for each object inside one undo group. Both directions turn a field into a style
 * attribute id that depends on the kind of object. The objects are held as bare pointers, so they
 * must live as long as they are the selection here.
 */
#include "dialogs/line_dlg_controller.h"

#include "framework/kernel/document.h"
#include "framework/kernel/state_undo_manager.h"
#include "gantt/task_drawing.h"
#include "ui/grid/style.h"
#include "views/view_document.h"

namespace hmp::dialogs {

// Casting before each shift keeps the arithmetic unsigned, so an alpha of 0xFF reaches the top
// byte without overflowing an int. Bytes 0xFF, 0x10, 0x20, 0x30 in value[0] to value[3] give
// 0xFF302010.
uint32_t ColorValueOf(const KV_COLOR& color) {
    return static_cast<uint32_t>(color.value[0]) << 24 |
           static_cast<uint32_t>(color.value[3]) << 16 |
           static_cast<uint32_t>(color.value[2]) << 8 | static_cast<uint32_t>(color.value[1]);
}

KV_COLOR StyleColorOf(uint32_t value) {
    return KV_COLOR(value);
}

}  // namespace hmp::dialogs

namespace {

using namespace hmp::dialogs;

// An object that is not a task bar counts as kTask, and so does null, because the cast yields null
// for both. They therefore get the general fill ids.
int32_t KindOf(IZRStyleContainer* object) {
    const auto* bar = dynamic_cast<const CQLDTaskDrawing*>(object);
    return bar != nullptr ? bar->GetKind() : CQLDTaskDrawing::kTask;
}

// The attribute the style yields for the id, inherited ones included; null when none.
IZRStyleAttrib* ReadAttrib(IZRStyleContainer* object, int32_t id) {
    IZRStyle* style = object != nullptr ? object->GetStyle(false) : nullptr;
    return style != nullptr ? style->FindAttrib(id, false, false) : nullptr;
}

// Answers false and leaves value untouched when the attribute is absent or is not a colour, so the
// caller can keep its default.
bool ReadColor(IZRStyleContainer* object, int32_t id, uint32_t& value) {
    if (auto* color = dynamic_cast<IZRStyleAttribColor*>(ReadAttrib(object, id))) {
        value = ColorValueOf(color->GetColor());
        return true;
    }
    return false;
}

// The pattern sits in a variant attribute, not a colour one. Its 64-bit value is narrowed to 32
// bits, ample for fill styles 0 to 42.
bool ReadPattern(IZRStyleContainer* object, int32_t id, int32_t& value) {
    if (auto* variant = dynamic_cast<IZRStyleAttribVariant*>(ReadAttrib(object, id))) {
        value = variant->GetValue().GetAsInt64();
        return true;
    }
    return false;
}

}  // namespace

// Loading and writing both ask here, so a colour goes back to the attribute it came from. In a
// mixed selection the id is worked out per object: one foreground change lands in 260 on a phase,
// 264 on a milestone and 5 on a plain task.
int32_t CQPLineDlgController::GetFillForegroundId(IZRStyleContainer* object) {
    switch (KindOf(object)) {
        case CQLDTaskDrawing::kPhase:
            return CQLDTaskDrawing::kPhaseFirstColor;
        case CQLDTaskDrawing::kMilestone:
            return CQLDTaskDrawing::kMilestoneFirstColor;
        default:
            return kAttrFillForeground;
    }
}

int32_t CQPLineDlgController::GetFillBackgroundId(IZRStyleContainer* object) {
    switch (KindOf(object)) {
        case CQLDTaskDrawing::kPhase:
            return CQLDTaskDrawing::kPhaseSecondColor;
        case CQLDTaskDrawing::kMilestone:
            return CQLDTaskDrawing::kMilestoneSecondColor;
        default:
            return kAttrFillBackground;
    }
}

int32_t CQPLineDlgController::GetFillPatternId(IZRStyleContainer* object) {
    switch (KindOf(object)) {
        case CQLDTaskDrawing::kPhase:
            return CQLDTaskDrawing::kPhasePattern;
        case CQLDTaskDrawing::kMilestone:
            return CQLDTaskDrawing::kMilestonePattern;
        default:
            return kAttrFillPattern;
    }
}

// The fill fields need the object because their ids vary with its kind; the text and
// completed-part ids do not. An unknown index gives -1, which WriteField takes as nothing to
// write.
int32_t CQPLineDlgController::AttributeIdOf(int32_t index, IZRStyleContainer* object) {
    switch (index) {
        case CQPLineDlgData::kTextColor:
            return kAttrTextColor;
        case CQPLineDlgData::kFillForeground:
            return GetFillForegroundId(object);
        case CQPLineDlgData::kFillBackground:
            return GetFillBackgroundId(object);
        case CQPLineDlgData::kFillPattern:
            return GetFillPatternId(object);
        case CQPLineDlgData::kCompleteForeground:
            return kAttrCompleteForeground;
        case CQPLineDlgData::kCompleteBackground:
            return kAttrCompleteBackground;
        case CQPLineDlgData::kCompletePattern:
            return kAttrCompletePattern;
        default:
            return -1;
    }
}

CQPLineDlgData* CQPLineDlgController::GetLineData() const {
    return dynamic_cast<CQPLineDlgData*>(GetData());
}

std::unique_ptr<CQLDlgData> CQPLineDlgController::CreateData() {
    auto data = std::make_unique<CQPLineDlgData>();
    // This connection is what brings a changed field to OnValueStateChanged, and from there into
    // the styles.
    data->SetListener(this);
    return data;
}

void CQPLineDlgController::SetObjects(IQPViewDocument* document,
                                      const std::vector<IZRStyleContainer*>& objects) {
    // Inactive while the selection and the data are swapped, then active at the end whatever the
    // state was before.
    SetActive(false);
    document_ = document;
    objects_.clear();
    for (IZRStyleContainer* object : objects) {
        if (object != nullptr) {
            objects_.push_back(object);
        }
    }
    if (GetData() == nullptr) {
        InitData();
    }
    LoadData();
    // The base version is named outright because this class's own Refresh would read the styles a
    // second time.
    CQLDialogController::Refresh();
    SetActive(true);
}

void CQPLineDlgController::Refresh() {
    const CQPLineDlgData* data = GetLineData();
    if (data != nullptr && data->IsValid()) {
        // Puts back the state it found, unlike SetObjects, so refreshing an inactive pane does not
        // switch it on.
        const bool active = IsActive();
        SetActive(false);
        LoadData();
        CQLDialogController::Refresh();
        SetActive(active);
        return;
    }
    CQLDialogController::Refresh();
}

void CQPLineDlgController::LoadData() {
    CQPLineDlgData* data = GetLineData();
    if (data != nullptr) {
        // Start from the defaults, so a value the first style lacks shows its default.
        const CQPLineDlgData defaults;
        data->textColor.Load(defaults.textColor.GetValue());
        data->fillForeground.Load(defaults.fillForeground.GetValue());
        data->fillBackground.Load(defaults.fillBackground.GetValue());
        data->fillPattern.Load(defaults.fillPattern.GetValue());
        data->completeForeground.Load(defaults.completeForeground.GetValue());
        data->completeBackground.Load(defaults.completeBackground.GetValue());
        data->completePattern.Load(defaults.completePattern.GetValue());
        // Valid means at least one object is selected. While it is false, Refresh skips the styles
        // and OnValueStateChanged drops changes.
        data->SetValid(!objects_.empty());
        data->SetHasComplete(false);
        if (!objects_.empty()) {
            IZRStyleContainer* first = objects_.front();
            uint32_t color = 0;
            int32_t pattern = 0;
            if (ReadColor(first, kAttrTextColor, color)) {
                data->textColor.Load(color);
            }
            if (ReadColor(first, GetFillForegroundId(first), color)) {
                data->fillForeground.Load(color);
            }
            if (ReadColor(first, GetFillBackgroundId(first), color)) {
                data->fillBackground.Load(color);
            }
            if (ReadPattern(first, GetFillPatternId(first), pattern)) {
                data->fillPattern.Load(pattern);
            }
        }
        // The completed part comes from the first object that has one.
        for (IZRStyleContainer* object : objects_) {
            // The complete foreground decides whether an object has a completed part, and all
            // three values then come from that one object. If a milestone without attribute 257 is
            // followed by a task that has it, the fill comes from the milestone and the completed
            // part from the task.
            if (ReadAttrib(object, kAttrCompleteForeground) == nullptr) {
                continue;
            }
            uint32_t color = 0;
            int32_t pattern = 0;
            if (ReadColor(object, kAttrCompleteForeground, color)) {
                data->completeForeground.Load(color);
            }
            if (ReadColor(object, kAttrCompleteBackground, color)) {
                data->completeBackground.Load(color);
            }
            if (ReadPattern(object, kAttrCompletePattern, pattern)) {
                data->completePattern.Load(pattern);
            }
            data->SetHasComplete(true);
            break;
        }
    }
}

void CQPLineDlgController::OnValueStateChanged(CBaseValueState* field, int32_t index) {
    const CQPLineDlgData* data = GetLineData();
    if (data == nullptr || field == nullptr || field->GetOwner() != data || objects_.empty() ||
        !data->IsValid()) {
        return;
    }
    CZRStateUndoManager* undo = document_ != nullptr ? document_->GetStateUndoManager() : nullptr;
    if (undo != nullptr) {
        undo->BeginGroup(u"Style/color change");
    }
    for (IZRStyleContainer* object : objects_) {
        WriteField(object, index, *data);
    }
    if (undo != nullptr) {
        undo->EndGroup();
    }
    if (auto* doc = dynamic_cast<IZRDocument*>(document_)) {
        doc->SetModified(true);
    }
}

void CQPLineDlgController::WriteField(IZRStyleContainer* object, int32_t index,
                                      const CQPLineDlgData& data) {
    const int32_t id = AttributeIdOf(index, object);
    // A style that does not know the id anywhere up its chain is left alone; otherwise the
    // object gets a value of its own, so the other objects sharing the style keep theirs.
    if (id < 0 || ReadAttrib(object, id) == nullptr) {
        return;
    }
    // From here on the object's own style is used, not the possibly shared one that ReadAttrib
    // looked at. If no own style or attribute comes back, the casts below yield null and nothing
    // is written.
    IZRStyle* own = object->GetOwnStyle();
    IZRStyleAttrib* attrib = own != nullptr ? own->FindAttrib(id, true, true) : nullptr;
    switch (index) {
        case CQPLineDlgData::kFillPattern:
        case CQPLineDlgData::kCompletePattern:
            if (auto* variant = dynamic_cast<IZRStyleAttribVariant*>(attrib)) {
                variant->SetLong(index == CQPLineDlgData::kFillPattern
                                     ? data.fillPattern.GetValue()
                                     : data.completePattern.GetValue());
            }
            break;
        default: {
            uint32_t value = 0;
            switch (index) {
                case CQPLineDlgData::kTextColor:
                    value = data.textColor.GetValue();
                    break;
                case CQPLineDlgData::kFillForeground:
                    value = data.fillForeground.GetValue();
                    break;
                case CQPLineDlgData::kFillBackground:
                    value = data.fillBackground.GetValue();
                    break;
                case CQPLineDlgData::kCompleteForeground:
                    value = data.completeForeground.GetValue();
                    break;
                case CQPLineDlgData::kCompleteBackground:
                    value = data.completeBackground.GetValue();
                    break;
                // Indexes outside 0 to 6 have already left with id -1. This return covers a field
                // added to AttributeIdOf but not here, which would otherwise be written as colour
                // 0.
                default:
                    return;
            }
            if (auto* color = dynamic_cast<IZRStyleAttribColor*>(attrib)) {
                color->SetColor(StyleColorOf(value));
            }
            break;
        }
    }
}
