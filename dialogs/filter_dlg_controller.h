#pragma once
// The controller of the filter dialog (dialog 14). It copies the application's filters into its
// data object for the dialog, and on Save writes the data object back: into the filter manager
// and into the settings key "Filters", in one pass, in the data object's order.
//
// Stored layout, under "Filters": "AmountOfFilters" and "Filter0", "Filter1", ... each with
// "FilterName", "Requirement", "ActType", "FilterType", "AmountOfItems" and "Item0", ... each
// with "ColumnID", "Condition" and the values of its kind ("StrValue", "DoubleValue",
// "IntValue", "BoolValue"). Nothing is removed: keys beyond the counts stay and readers ignore
// them.
//
// Save tells the caller whether every key and value was written and the store reached its file;
// the filter manager is updated either way, so the new filters hold until the program ends.

#include <cstdint>
#include <memory>

#include "dialogs/dialog.h"
#include "dialogs/filter_dlg_data.h"

class CQPViewController;
class CZRFilterManager;

class CQPFilterDlgController : public CQLDialogController {
public:
    static constexpr int32_t kDialogNumber = 14;

    CQPFilterDlgController();
    ~CQPFilterDlgController() override;

    std::unique_ptr<CQLDlgData> CreateData() override;
    CQPFilterDlgData* GetFilterData() const;

    // Fills the data object from the manager, in filter id order; keeps the manager.
    void LoadFilters(CZRFilterManager* manager);
    void ReloadFilters() { LoadFilters(filter_manager_); }
    // Writes the data object into the manager and the settings. False when the settings could
    // not be written in full.
    bool SaveFilters();
    // Runs the dialog; answers 1 whatever the dialog's result.
    int32_t DoModal() override;
    // The filter Save marked for applying goes to the view.
    void Apply() override;

    IQLFormatManager* GetFormatManager() const { return format_manager_; }
    void SetFormatManager(IQLFormatManager* formats) { format_manager_ = formats; }
    CZRFilterManager* GetFilterManager() const { return filter_manager_; }
    CQPViewController* GetViewController() const { return view_controller_; }
    void SetViewController(CQPViewController* view) { view_controller_ = view; }
    int32_t GetApplyId() const { return apply_id_; }

protected:
    // Makes the view use the filter; false when there is no view to apply to.
    virtual bool ApplyToView(int32_t filter_id);

private:
    IQLFormatManager* format_manager_ = nullptr;  // the document's, not owned
    CZRFilterManager* filter_manager_ = nullptr;  // the application's, not owned
    CQPViewController* view_controller_ = nullptr;
    int32_t apply_id_ = -1;
};
