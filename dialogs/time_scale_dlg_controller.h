#pragma once
// The time scale dialog's model side (dialog 8): the two tiers of one project's time scale as
// five fields (top unit, bottom unit, top alignment, bottom alignment, bottom count). Apply
// writes the fields the user changed, then always resets the scale and re-rounds the current
// start date to the (possibly new) bottom tier.
//
// The tier rules: units are ordered from Years (0) to Minutes (8), finer units having greater
// values. A bottom tier never holds a coarser unit than the top tier, and one top unit (of its
// nominal length) must last at least count bottom units.

#include <cstdint>
#include <memory>

#include "dialogs/dialog.h"
#include "gantt/gantt_dialogs.h"

class CQPTimeScaleDlgData : public CQLDlgData {
public:
    static constexpr int32_t kTopUnits = 0;
    static constexpr int32_t kBottomUnits = 1;
    static constexpr int32_t kTopAlign = 2;
    static constexpr int32_t kBottomAlign = 3;
    static constexpr int32_t kBottomCount = 4;

    CValueStateT<int32_t, kTopUnits> topUnits{this, 0};
    CValueStateT<int32_t, kBottomUnits> bottomUnits{this, 0};
    CValueStateT<int32_t, kTopAlign> topAlign{this, 0};
    CValueStateT<int32_t, kBottomAlign> bottomAlign{this, 0};
    CValueStateT<int32_t, kBottomCount> bottomCount{this, 1};
};

class CQPTimeScaleDlgController : public CQLDialogController,
                                  public CValueStateListener,
                                  public IQLTimeScaleDialog {
public:
    // A new data object bound to the controller; forgets the time scale.
    std::unique_ptr<CQLDlgData> CreateData() override;
    // Changed fields first, then ResetScale and SetStartDate with the current start. Nothing
    // without data or a time scale.
    void Apply() override;
    // Remembers the time scale (not owned) and loads the five fields, all unchanged.
    void SetTimeScale(CQPTimeScale* time_scale) override;

    CQPTimeScaleDlgData* GetTimeScaleData() const;
    CQPTimeScale* GetTimeScale() const { return timeScale_; }

private:
    CQPTimeScale* timeScale_ = nullptr;
};

namespace hmp::dialogs {

inline constexpr int32_t kTimeScaleUnitCount = 9;
inline constexpr int32_t kTimeScaleUnitDays = 6;

// The full rule checked on OK.
bool IsValidTierPair(int32_t top_unit, int32_t bottom_unit, int32_t count);
// The count's range for a bottom unit: 1..365 for Days, else 1..100.
int32_t MaxTierCount(int32_t bottom_unit);

// The unit order while the user picks units: a choice that puts the top tier below the bottom
// tier is refused and the last accepted unit stays.
class CTierUnitChoice {
public:
    void Reset(int32_t top, int32_t bottom) {
        top_ = top;
        bottom_ = bottom;
    }
    // True when accepted; false leaves the last accepted unit, which the combo goes back to.
    bool ChooseTop(int32_t unit);
    bool ChooseBottom(int32_t unit);
    int32_t Top() const { return top_; }
    int32_t Bottom() const { return bottom_; }

private:
    int32_t top_ = 0;
    int32_t bottom_ = 0;
};

}  // namespace hmp::dialogs
