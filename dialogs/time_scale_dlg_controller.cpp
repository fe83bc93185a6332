/*
 * Carries the settings of a time scale into the dialog's fields and back, and holds the rules for
 * which tier units may be combined. SetTimeScale loads the fields, the views change them, and
 * Apply writes back those whose state is changed. Both switch the listener off while they work, so
 * their own steps cause no change notices. The functions and the class at the end use only unit
 * numbers and counts and need no dialog.
 */
#include "dialogs/time_scale_dlg_controller.h"

#include "framework/services/numeric.h"
#include "gantt/time_scale.h"

std::unique_ptr<CQLDlgData> CQPTimeScaleDlgController::CreateData() {
    auto data = std::make_unique<CQPTimeScaleDlgData>();
    data->SetListener(this);
    timeScale_ = nullptr;
    return data;
}

CQPTimeScaleDlgData* CQPTimeScaleDlgController::GetTimeScaleData() const {
    return dynamic_cast<CQPTimeScaleDlgData*>(GetData());
}

void CQPTimeScaleDlgController::SetTimeScale(CQPTimeScale* time_scale) {
    if (GetData() == nullptr) {
        InitData();
    }
    // Stored only once the data exists, because CreateData clears timeScale_. A null time scale is
    // stored too: the fields then keep their values and Apply does nothing.
    timeScale_ = time_scale;
    CQPTimeScaleDlgData* data = GetTimeScaleData();
    if (data == nullptr || timeScale_ == nullptr) {
        return;
    }
    SetActive(false);
    data->topUnits.Load(timeScale_->GetTopTierUnits());
    data->bottomUnits.Load(timeScale_->GetBottomTierUnits());
    data->topAlign.Load(timeScale_->GetTopTierAlign());
    data->bottomAlign.Load(timeScale_->GetBottomTierAlign());
    data->bottomCount.Load(timeScale_->GetBottomTierCount());
    SetActive(true);
}

void CQPTimeScaleDlgController::Apply() {
    CQPTimeScaleDlgData* data = GetTimeScaleData();
    if (data == nullptr || timeScale_ == nullptr) {
        return;
    }
    SetActive(false);
    using hmp::dialogs::kStateChanged;
    if (data->topUnits.GetState() == kStateChanged) {
        timeScale_->SetTopTierUnits(data->topUnits.GetValue());
    }
    if (data->bottomUnits.GetState() == kStateChanged) {
        timeScale_->SetBottomTierUnits(data->bottomUnits.GetValue());
    }
    if (data->topAlign.GetState() == kStateChanged) {
        timeScale_->SetTopTierAlign(data->topAlign.GetValue());
    }
    if (data->bottomAlign.GetState() == kStateChanged) {
        timeScale_->SetBottomTierAlign(data->bottomAlign.GetValue());
    }
    if (data->bottomCount.GetState() == kStateChanged) {
        timeScale_->SetBottomTierCount(data->bottomCount.GetValue());
    }
    timeScale_->ResetScale();
    timeScale_->SetStartDate(timeScale_->GetStartDate());
    SetActive(true);
}

namespace hmp::dialogs {

namespace {
bool IsUnit(int32_t unit) {
    return unit >= 0 && unit < kTimeScaleUnitCount;
}
}  // namespace

bool IsValidTierPair(int32_t top_unit, int32_t bottom_unit, int32_t count) {
    if (!IsUnit(top_unit) || !IsUnit(bottom_unit) || count < 1) {
        return false;
    }
    // Greater numbers are finer units, so this refuses a bottom tier coarser than the top one.
    // Equal units pass only with a count of 1.
    if (bottom_unit < top_unit) {
        return false;
    }
    if (bottom_unit == top_unit) {
        return count == 1;
    }
    // The bottom units fit in one top unit, a rounding short of it included.
    const double room =
        1.0 / CQPTimeScale::UnitsPerDay(top_unit) - count / CQPTimeScale::UnitsPerDay(bottom_unit);
    // Both terms are lengths in days. Days over minutes with a count of 1440 leaves 1 - 1440/1440
    // = 0 and passes; 1441 leaves less than zero and fails.
    return room >= 0.0 || hmp::framework::NearlyZero(room);
}

int32_t MaxTierCount(int32_t bottom_unit) {
    return bottom_unit == kTimeScaleUnitDays ? 365 : 100;
}

// Each choice is checked against the other tier's current unit, so the order of two choices
// matters. From top 2 and bottom 4, going to 6 and 8 works only with the bottom first, since a top
// of 6 is refused while the bottom is 4.
bool CTierUnitChoice::ChooseTop(int32_t unit) {
    if (!IsUnit(unit) || unit > bottom_) {
        return false;
    }
    top_ = unit;
    return true;
}

bool CTierUnitChoice::ChooseBottom(int32_t unit) {
    if (!IsUnit(unit) || unit < top_) {
        return false;
    }
    bottom_ = unit;
    return true;
}

}  // namespace hmp::dialogs
