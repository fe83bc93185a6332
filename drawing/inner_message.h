#pragma once
// The notifications a zone or a drawing broadcasts to the objects that listen to it. Senders
// build them on the stack; listeners tell them apart by class record.

#include "framework/kernel/notification.h"

class CZRDActiveZone;

class CZRDInnerMessage : public CZRNotification {
public:
    const ClassID* GetTypeDescriptor() const override;
};

// A change of geometry: the zone or drawing that changed, and the change (dx, dy).
class CZRDInnerMessageAZ : public CZRDInnerMessage {
public:
    CZRDInnerMessageAZ(CZRDActiveZone* zone, double dx, double dy)
        : zone_(zone), dx_(dx), dy_(dy) {}
    const ClassID* GetTypeDescriptor() const override;

    CZRDActiveZone* GetZone() const { return zone_; }
    double GetDX() const { return dx_; }
    double GetDY() const { return dy_; }

private:
    CZRDActiveZone* zone_;
    double dx_;
    double dy_;
};

// The origin moved by (dx, dy).
class CZRDInnerMessageAZChangeOrigin : public CZRDInnerMessageAZ {
public:
    using CZRDInnerMessageAZ::CZRDInnerMessageAZ;
    const ClassID* GetTypeDescriptor() const override;
};

// The size changed by (dw, dh), carried as dx and dy.
class CZRDInnerMessageAZChangeSize : public CZRDInnerMessageAZ {
public:
    using CZRDInnerMessageAZ::CZRDInnerMessageAZ;
    const ClassID* GetTypeDescriptor() const override;
};

// The angle changed (radians); dx and dy are 0.
class CZRDInnerMessageAZChangeAngle : public CZRDInnerMessageAZ {
public:
    CZRDInnerMessageAZChangeAngle(CZRDActiveZone* drawing, double angle)
        : CZRDInnerMessageAZ(drawing, 0.0, 0.0), angle_(angle) {}
    const ClassID* GetTypeDescriptor() const override;

    double GetAngle() const { return angle_; }

private:
    double angle_;
};

// A drawing was shown or hidden.
class CZRDInnerMessageChangeVisible : public CZRDInnerMessage {
public:
    explicit CZRDInnerMessageChangeVisible(CZRDActiveZone* drawing) : drawing_(drawing) {}
    const ClassID* GetTypeDescriptor() const override;

    CZRDActiveZone* GetDrawing() const { return drawing_; }

private:
    CZRDActiveZone* drawing_;
};

// A clickable zone was clicked.
class CZRDInnerMessageClickZone : public CZRDInnerMessage {
public:
    explicit CZRDInnerMessageClickZone(CZRDActiveZone* zone) : zone_(zone) {}
    const ClassID* GetTypeDescriptor() const override;

    CZRDActiveZone* GetZone() const { return zone_; }

private:
    CZRDActiveZone* zone_;
};

// A text zone was clicked at (x, y), relative to the zone's absolute origin.
class CZRDInnerMessageTextZone : public CZRDInnerMessage {
public:
    CZRDInnerMessageTextZone(CZRDActiveZone* zone, double x, double y)
        : zone_(zone), x_(x), y_(y) {}
    const ClassID* GetTypeDescriptor() const override;

    CZRDActiveZone* GetZone() const { return zone_; }
    double GetX() const { return x_; }
    double GetY() const { return y_; }

private:
    CZRDActiveZone* zone_;
    double x_;
    double y_;
};

// A drawing is being deleted.
class CZRDInnerMessageDeleteDrawing : public CZRDInnerMessage {
public:
    explicit CZRDInnerMessageDeleteDrawing(CZRDActiveZone* drawing) : drawing_(drawing) {}
    const ClassID* GetTypeDescriptor() const override;

    CZRDActiveZone* GetDrawing() const { return drawing_; }

private:
    CZRDActiveZone* drawing_;
};
