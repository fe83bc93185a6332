#pragma once
// The workspace properties dialog's model side (dialog 12): the document's currency symbol,
// position and digits (its format manager) and the hours per day, hours per week and days per
// month (kernel properties 0x102-0x104, held as integers). Apply writes only the fields the
// user changed; the three hour values go inside one kernel transaction, so they are one undo
// step. The currency settings keep no undo record; changing them marks the document modified,
// since the document saves them.

#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/dialog.h"
#include "dialogs/value_state.h"

class IQPViewDocument;

// Currency positions: 0 symbol before the number, 1 after, 2 before with a space, 3 after
// with a space.
using EQLCostPlaceFormat = int32_t;

class CQPWorkspasePropDlgData : public CQLDlgData {
public:
    enum Field : int32_t {
        kSymbol = 0,
        kPosition = 1,
        kDigits = 2,
        kHoursPerDay = 3,
        kHoursPerWeek = 4,
        kDaysPerMonth = 5,
    };

    CValueStateT<std::u16string, kSymbol> symbol{this};
    CValueStateT<EQLCostPlaceFormat, kPosition> position{this, 0};
    CValueStateT<int32_t, kDigits> digits{this, 2};
    CValueStateT<int32_t, kHoursPerDay> hoursPerDay{this, 8};
    CValueStateT<int32_t, kHoursPerWeek> hoursPerWeek{this, 40};
    CValueStateT<int32_t, kDaysPerMonth> daysPerMonth{this, 20};
};

class CQPWorkspasePropDlgController : public CQLDialogController, public CValueStateListener {
public:
    // Forgets the document.
    std::unique_ptr<CQLDlgData> CreateData() override;
    // Remembers the document and, when it has formats and a kernel, loads the six values
    // (state unchanged). A property that is missing or not positive loads the default.
    void LoadFromDocument(IQPViewDocument* document);
    void Apply() override;

    IQPViewDocument* GetDocument() const { return document_; }
    CQPWorkspasePropDlgData* GetWorkspaceData() const;

private:
    IQPViewDocument* document_ = nullptr;  // not owned
};
