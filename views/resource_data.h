#pragma once
// Row data of one resource in the resource sheet. Accessors forward to the resource, each
// setter running the resource's own transaction.

#include <cstdint>
#include <memory>
#include <string>

#include "framework/kernel/state_undo_object.h"
#include "framework/services/filter.h"
#include "model/resources/resource_interface.h"
#include "ui/controls/inplace_edit_base.h"

class CZRStateUndoManager;

// A rate as the editors exchange it: the amount, the unit of time it is per, and whether it
// is per time at all (work resources).
struct QPCostValue {
    double amount = 0.0;
    int32_t rate_unit = 0;
    bool per_time = false;
};

class CQPResourceDataProp : public CZRStateUndoObjectData {};

class CQPResourceData : public CZRInplaceEditBaseData,
                        public CZRStateUndoObject,
                        public CZRFilterUserData {
public:
    static constexpr int32_t kWorkResource = 1;

    // Registers with the undo manager when one is given (which then owns the row data).
    CQPResourceData(CZRStateUndoManager* undo, IQPResource* resource);
    ~CQPResourceData() override;

    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CQPResourceDataProp>();
    }

    IQPResource* GetResource() const { return m_resource; }

    // Column 1.
    std::u16string GetName() const;
    void SetName(const std::u16string& name);
    // Column 2: 1 work resource, anything else material.
    int32_t GetType() const;
    void SetType(int32_t type);
    // Column 3: the standard rate; a material resource's rate has no unit, so setting it keeps
    // the stored unit.
    QPCostValue GetRate() const;
    void SetRate(const QPCostValue& rate);
    // Column 4 (the model keeps the group in the resource's hyperlink text).
    std::u16string GetGroup() const;
    void SetGroup(const std::u16string& group);
    // Column 5.
    std::u16string GetEmail() const;
    void SetEmail(const std::u16string& email);
    // Column 6.
    std::u16string GetNote() const;
    void SetNote(const std::u16string& note);

private:
    IQPResource* m_resource;  // not owned
};
