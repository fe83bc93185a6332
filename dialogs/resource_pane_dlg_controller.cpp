/*
 * Edits the properties of the selected resources together and provides the texts of their cost
 * fields. SetResources loads the first resource's values into the data's fields and marks those in
 * which another resource differs. A setter called without a state assigns its field, and the
 * resulting change reaches OnValueStateChanged, which writes that one field to the selected
 * resources. Those writes may lead back into SetResources, which replaces both the list and the
 * field values, so the writing loop works on copies.
 */
#include "dialogs/resource_pane_dlg_controller.h"

#include "dialogs/resource_assignment_dlg_controller.h"
#include "framework/services/keyed_texts.h"
#include "framework/services/string_manager.h"
#include "model/resources/resource_interface.h"
#include "reports/format_manager.h"

namespace texts = hmp::services::texts;

namespace {

constexpr int32_t kRateUnitCount = 5;  // minute, hour, day, week, month

// Shared by all setters of the data. The plain assignment is the route for user input, which ends
// in OnValueStateChanged; Load stores a value together with the state the caller names.
template <class Field, class T>
void SetField(Field& field, const T& value, int32_t state) {
    if (state == hmp::dialogs::kStateNone) {
        field = value;
        return;
    }
    field.Load(value, state);
}

// The field holds the first resource's value, so each other resource is compared with that one and
// not with its neighbour. Nothing here takes the mark back: names A, B, A are marked at B and stay
// mixed.
template <class Field, class T>
void MarkIfDifferent(Field& field, const T& value) {
    if (!(field.GetValue() == value)) {
        field.SetState(hmp::dialogs::kStateMixed);
    }
}

// The symbol with its blank, as the currency position places it beside a "/".
std::u16string SymbolBeforeSlash(const IQLFormatManager& formats, bool blankAfter) {
    // With the symbol "$", position 3 gives " $" and position 2 gives "$ " if blankAfter is set,
    // otherwise "$". Any other position adds no blank.
    const int32_t position = formats.GetCurrencyPosition();
    std::u16string text = formats.GetCurrencySymbol();
    if (position == 3) {
        text = u" " + text;
    } else if (position == 2 && blankAfter) {
        text += u" ";
    }
    return text;
}

}  // namespace

namespace hmp::dialogs {

std::vector<std::u16string> CostUnitEntries(const IQLFormatManager& formats, bool material) {
    std::vector<std::u16string> entries;
    // A material resource has no time units, so its list holds a single entry and ends here. If
    // the text service has no word for the unit, "unit" is used.
    if (material) {
        const char16_t* unit = GetStringManager()->GetText(texts::ResourcePaneUnit);
        entries.push_back(SymbolBeforeSlash(formats, false) + u"/" +
                          (unit != nullptr ? std::u16string(unit) : std::u16string(u"unit")));
        return entries;
    }
    // An entry's index is its rate unit, 0 to 4, so the order must stay as it is for a list
    // position to be usable as a unit.
    for (int32_t unit = 0; unit < kRateUnitCount; ++unit) {
        entries.push_back(SymbolBeforeSlash(formats, true) + u"/" +
                          formats.GetUnitSymbol(unit, false));
    }
    return entries;
}

// unit plays no part for a material resource.
std::u16string CostFieldText(const IQLFormatManager& formats, bool material, double rate,
                             int32_t unit) {
    return material ? formats.FormatCost(rate) : formats.FormatRate(rate, unit);
}

bool ReadCostText(const std::u16string& text, double& rate) {
    // Skips a currency symbol in front of the number: "$ 12.50" is read from "12.50" and gives
    // 12.5. A minus is skipped as well, so "-5" gives 5 and the rate is never negative. Reading
    // stops at a comma: "5,000" gives 5.
    const size_t first = text.find_first_of(u"0123456789.");
    if (first == std::u16string::npos) {
        return false;
    }
    rate = ReadLeadingNumber(text.substr(first));
    return true;
}

}  // namespace hmp::dialogs

void CQPResourcePaneDlgData::SetName(const std::u16string& value, int32_t state) {
    SetField(name, value, state);
}
void CQPResourcePaneDlgData::SetType(int32_t value, int32_t state) {
    SetField(type, value, state);
}
void CQPResourcePaneDlgData::SetStandardRate(double value, int32_t state) {
    SetField(standardRate, value, state);
}
void CQPResourcePaneDlgData::SetRateUnit(int32_t value, int32_t state) {
    SetField(rateUnit, value, state);
}
void CQPResourcePaneDlgData::SetGroup(const std::u16string& value, int32_t state) {
    SetField(group, value, state);
}
void CQPResourcePaneDlgData::SetEmail(const std::u16string& value, int32_t state) {
    SetField(email, value, state);
}
void CQPResourcePaneDlgData::SetNote(const std::u16string& value, int32_t state) {
    SetField(note, value, state);
}

// Null while there is no data, or if the data is of another type.
CQPResourcePaneDlgData* CQPResourcePaneDlgController::GetResourceData() const {
    return dynamic_cast<CQPResourcePaneDlgData*>(GetData());
}

std::unique_ptr<CQLDlgData> CQPResourcePaneDlgController::CreateData() {
    auto data = std::make_unique<CQPResourcePaneDlgData>();
    // Makes this controller the receiver of field changes; without it, edits in the pane would not
    // reach OnValueStateChanged.
    data->SetListener(this);
    return data;
}

void CQPResourcePaneDlgController::SetResources(const std::vector<IQPResource*>& resources,
                                                IQLFormatManager* formats) {
    SetActive(false);
    resources_.clear();
    // Null and deleted resources are left out, so a list of nothing else counts as an empty
    // selection.
    for (IQPResource* resource : resources) {
        if (resource != nullptr && !resource->IsDeleted()) {
            resources_.push_back(resource);
        }
    }
    // The formats are kept only while something is selected, so users of GetFormatManager must
    // expect null.
    formats_ = resources_.empty() ? nullptr : formats;
    if (GetData() == nullptr) {
        InitData();
    }
    CQPResourcePaneDlgData* data = GetResourceData();
    // With an empty selection the fields keep their old values; the cleared valid flag is what
    // stops OnValueStateChanged from acting on them.
    data->SetValid(!resources_.empty());
    if (!resources_.empty()) {
        const IQPResource* first = resources_.front();
        data->name.Load(first->GetName());
        data->type.Load(first->GetType());
        data->standardRate.Load(first->GetStandardRate());
        data->rateUnit.Load(first->GetRateUnit());
        data->group.Load(first->GetHyperlink());
        data->email.Load(first->GetEmail());
        data->note.Load(first->GetNote());
        // The type is not handled by MarkIfDifferent because a mixed type needs another value as
        // well as another state.
        bool mixedType = false;
        for (size_t i = 1; i < resources_.size(); ++i) {
            const IQPResource* other = resources_[i];
            MarkIfDifferent(data->name, other->GetName());
            MarkIfDifferent(data->standardRate, other->GetStandardRate());
            MarkIfDifferent(data->rateUnit, other->GetRateUnit());
            MarkIfDifferent(data->group, other->GetHyperlink());
            MarkIfDifferent(data->email, other->GetEmail());
            MarkIfDifferent(data->note, other->GetNote());
            mixedType = mixedType || other->GetType() != first->GetType();
        }
        // Types 1 and 0 load as -1. If the first resource's type stayed in the field, a selection
        // that starts with a material resource would make IsMaterial true and offer the material
        // cost list for work resources too.
        if (mixedType) {
            data->type.Load(CQPResourcePaneDlgData::kNoType, hmp::dialogs::kStateMixed);
        }
    }
    Refresh();
    SetActive(true);
}

void CQPResourcePaneDlgController::OnValueStateChanged(CBaseValueState* field, int32_t index) {
    const CQPResourcePaneDlgData* data = GetResourceData();
    // Ignores fields that don't belong to the current data, and changes made while no resource is
    // selected.
    if (data == nullptr || field == nullptr || field->GetOwner() != data || !data->IsValid()) {
        return;
    }
    // Copied: each setter's events may hand the pane a new selection and reload the data.
    const std::vector<IQPResource*> resources = resources_;
    // The values are copied for the same reason as the list: if the first SetName caused a reload,
    // the remaining resources would otherwise get the reloaded name instead of the typed one.
    const std::u16string name = data->name.GetValue();
    const int32_t type = data->type.GetValue();
    const double rate = data->standardRate.GetValue();
    const int32_t unit = data->rateUnit.GetValue();
    const std::u16string group = data->group.GetValue();
    const std::u16string email = data->email.GetValue();
    const std::u16string note = data->note.GetValue();
    for (IQPResource* resource : resources) {
        // The list was filtered when it was loaded, but a resource may have been deleted since,
        // even by events of an earlier pass through this loop.
        if (resource->IsDeleted()) {
            continue;
        }
        // Only the changed field is written. The others may be mixed and show the first resource's
        // value, which would overwrite the differing values of the rest.
        switch (index) {
            case CQPResourcePaneDlgData::kName:
                resource->SetName(name);
                break;
            case CQPResourcePaneDlgData::kType:
                // kNoType only stands for a mixed selection and is no type a resource can have, so
                // it is kept out of the model.
                if (type != CQPResourcePaneDlgData::kNoType) {
                    resource->SetType(type);
                }
                break;
            case CQPResourcePaneDlgData::kStandardRate:
                resource->SetStandardRate(rate);
                break;
            // The unit goes out alone; the rate is not converted here or sent along with it.
            case CQPResourcePaneDlgData::kRateUnit:
                resource->SetRateUnit(unit);
                break;
            case CQPResourcePaneDlgData::kGroup:
                resource->SetHyperlink(group);
                break;
            case CQPResourcePaneDlgData::kEmail:
                resource->SetEmail(email);
                break;
            case CQPResourcePaneDlgData::kNote:
                resource->SetNote(note);
                break;
            default:
                break;
        }
    }
}
