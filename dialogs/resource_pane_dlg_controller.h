#pragma once
// The Resource pane's model side (dialog 2): name, type, standard rate with its time unit,
// group and e-mail of the resources selected in the resource sheet. The pane shows the first
// resource's values; each changed field is written to every selected resource in list order,
// each through its own setter (one model change, so one undo step, per resource).
//
// The group is kept in the resource's hyperlink text, as the resource sheet keeps it.
//
// A selection of both types loads the type as kNoType (marked mixed): the pane then shows no
// type, offers the work resource's cost list, and writes a type only when the user picks one.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "views/sheet_dialogs.h"

class IQLFormatManager;

class CQPResourcePaneDlgData : public CQLDlgData {
public:
    static constexpr int32_t kName = 0;
    static constexpr int32_t kType = 1;
    static constexpr int32_t kStandardRate = 2;
    static constexpr int32_t kRateUnit = 3;
    static constexpr int32_t kGroup = 4;
    static constexpr int32_t kEmail = 5;
    static constexpr int32_t kNote = 6;
    static constexpr int32_t kNoType = -1;

    CValueStateT<std::u16string, kName> name{this};
    CValueStateT<int32_t, kType> type{this, 0};
    CValueStateT<double, kStandardRate> standardRate{this, 0.0};
    CValueStateT<int32_t, kRateUnit> rateUnit{this, 0};
    CValueStateT<std::u16string, kGroup> group{this};
    CValueStateT<std::u16string, kEmail> email{this};
    CValueStateT<std::u16string, kNote> note{this};

    // State 3 (none) is the user's change: the field compares with the loaded value and tells
    // the listener. Any other state is set on the field as it stands.
    void SetName(const std::u16string& value, int32_t state = hmp::dialogs::kStateNone);
    void SetType(int32_t value, int32_t state = hmp::dialogs::kStateNone);
    void SetStandardRate(double value, int32_t state = hmp::dialogs::kStateNone);
    void SetRateUnit(int32_t value, int32_t state = hmp::dialogs::kStateNone);
    void SetGroup(const std::u16string& value, int32_t state = hmp::dialogs::kStateNone);
    void SetEmail(const std::u16string& value, int32_t state = hmp::dialogs::kStateNone);
    void SetNote(const std::u16string& value, int32_t state = hmp::dialogs::kStateNone);

    // A material resource's cost list; a work resource or a mixed type shows rates.
    bool IsMaterial() const { return type.GetValue() == 0; }
};

namespace hmp::dialogs {
// The cost list: one entry per rate unit (minute to month) for a work resource, the single
// "/unit" entry for a material one, each placed as the currency position places the symbol.
std::vector<std::u16string> CostUnitEntries(const IQLFormatManager& formats, bool material);
// The cost field: the rate text with its unit for a work resource, the cost text for a
// material one.
std::u16string CostFieldText(const IQLFormatManager& formats, bool material, double rate,
                             int32_t unit);
// The number of a typed cost: everything before the first digit or "." is dropped; false
// (and nothing read) when the text holds neither.
bool ReadCostText(const std::u16string& text, double& rate);
}  // namespace hmp::dialogs

class CQPResourcePaneDlgController : public CQLDialogController,
                                     public CValueStateListener,
                                     public IQLResourcePane {
public:
    CQPResourcePaneDlgController() = default;

    void SetResources(const std::vector<IQPResource*>& resources,
                      IQLFormatManager* formats) override;
    void OnValueStateChanged(CBaseValueState* field, int32_t index) override;
    std::unique_ptr<CQLDlgData> CreateData() override;
    void Apply() override {}

    CQPResourcePaneDlgData* GetResourceData() const;
    const std::vector<IQPResource*>& GetResources() const { return resources_; }
    IQLFormatManager* GetFormatManager() const { return formats_; }
    // The pane lets go of the formats when it is disabled.
    void DropFormatManager() { formats_ = nullptr; }

private:
    std::vector<IQPResource*> resources_;
    IQLFormatManager* formats_ = nullptr;  // not owned
};
