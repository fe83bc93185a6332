#pragma once
// A drawing that joins two others, its from and its to drawing: it keeps references to both
// and listens to them, so that a derived connector hears when an end moves, resizes, changes
// visibility or is deleted and can follow. The base routes and paints nothing.
//
// Undo and redo restore the ends in the snapshot; the connector then hears exactly the ends
// the snapshot names (and still its parent, children and zones).

#include <memory>

#include "drawing/drawing.h"

class CZRDConnectorProp : public CZRDDrawingProp {
public:
    bool IsEqual(const CZRStateUndoObjectData& other) const override;
    void CopyFrom(const CZRStateUndoObjectData& other) override;

    CZRDDrawingRef from;
    CZRDDrawingRef to;
};

class CZRDConnector : public CZRDDrawing {
public:
    using CZRDDrawing::CZRDDrawing;

    const ClassID* GetTypeDescriptor() const override;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override;
    // The drawing's form, then the from and the to end as object ids (-1 for none).
    void Serialize(CZRArch& archive) override;
    void OnUndoRedo(int32_t change_code) override;
    void RestoreListeners(CZRListener* fallback) override;

    // The other's object-level values and its ends, inside one bracket.
    virtual void Assign(const CZRDConnector& other);
    // SetFrom, then SetTo, inside one bracket.
    virtual int32_t Connect(CZRDDrawing* from, CZRDDrawing* to);
    // The connector leaves the old end and hears the new one; null detaches the end.
    virtual void SetFrom(CZRDDrawing* drawing);
    virtual void SetTo(CZRDDrawing* drawing);
    CZRDDrawing* GetFrom() const;
    CZRDDrawing* GetTo() const;

private:
    void SetEnd(bool from, CZRDDrawing* drawing);
    // Stops hearing a drawing unless it is still an end or one of the drawing relations.
    void LeaveEnd(CZRDDrawing* drawing);
    // Hears the ends the snapshot names and no end it named before.
    void RewireEnds();

    // The ends the connector registered with, to leave them after an undo.
    CZRDDrawing* heard_from_ = nullptr;
    CZRDDrawing* heard_to_ = nullptr;
};
