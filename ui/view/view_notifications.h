/*
 * Defines the records that carry a window event to a view and the view's answer back. Most pair a
 * kind number with the arguments of the matching delegate operation. Kind numbers are unique only
 * within one class, so a receiver has to establish the class through GetTypeDescriptor first: 0 is
 * begin printing in one record and key down in another. Pointer members are not freed here, so
 * what they refer to must outlive the broadcast.
 */
#pragma once
// The notifications a window broadcasts to its views. Each lives on the sender's stack for one
// broadcast; receivers write their answers into it and the sender reads them back afterwards.
// Points and rectangles are window client pixels; views convert them before their delegates
// see them.

#include <cstdint>
#include <string>

#include "framework/kernel/notification.h"
#include "framework/services/geometry.h"

class IKVGraphics;
class IZRView;
class KVBMContext;

// Modifier flags of mouse and key notifications.
enum ZRModifierFlags : uint32_t {
    // Each flag is its own bit, so they combine with OR: Shift with Alt is 1 | 4 = 5.
    kZRShift = 1u << 0,
    kZRCtrl = 1u << 1,
    kZRAlt = 1u << 2,
};

class CZRNotificationDraw : public CZRNotification {
public:
    // Normalises the stored copy, because IZRDrawingDelegate::Draw promises its delegates a
    // normalised rectangle.
    explicit CZRNotificationDraw(CZRRect update) : updateRect(update) { updateRect.Normalize(); }
    const ClassID* GetTypeDescriptor() const override;

    int32_t kind = 0;
    CZRRect updateRect;
};

class CZRNotificationPrint : public CZRNotification {
public:
    enum Kind : int32_t {
        kBegin = 0,
        kEnd = 1,
        kHook1 = 2,
        kHook2 = 3,
        kPrintPage = 4,
        kPageCount = 5,
    };
    CZRNotificationPrint(int32_t kind, int32_t argument, IKVGraphics* graphics = nullptr)
        : kind(kind), argument(argument), graphics(graphics) {}
    const ClassID* GetTypeDescriptor() const override;

    int32_t kind;
    int32_t argument;  // page number (kind 4); page count in and out (kind 5)
    IKVGraphics* graphics;
};

class CZRNotificationKey : public CZRNotification {
public:
    enum Kind : int32_t { kKeyDown = 0, kKeyUp = 1, kChar = 2 };
    CZRNotificationKey(int32_t kind, int32_t key, uint32_t flags)
        : kind(kind), key(key), flags(flags) {}
    const ClassID* GetTypeDescriptor() const override;

    int32_t kind;
    int32_t key;
    uint32_t flags;
};

class CZRNotificationKeyMove : public CZRNotification {
public:
    enum Kind : int32_t { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };
    CZRNotificationKeyMove(int32_t kind, uint32_t flags) : kind(kind), flags(flags) {}
    const ClassID* GetTypeDescriptor() const override;

    int32_t kind;
    uint32_t flags;
};

class CZRNotificationMouse : public CZRNotification {
public:
    // The values follow the declaration order of the IZRMouseDelegate operations, from 0 for
    // OnMouseEnter to 12 for OnMButtonUp; views route through fixed tables, so renumbering one
    // side alone would misroute events.
    enum Kind : int32_t {
        kEnter = 0,
        kLeave = 1,
        kMove = 2,
        kLButtonDblClk = 3,
        kLButtonDown = 4,
        kOp5 = 5,
        kLButtonUp = 6,
        kRButtonDown = 7,
        kRButtonDblClk = 8,
        kRButtonUp = 9,
        kMButtonDown = 10,
        kMButtonDblClk = 11,
        kMButtonUp = 12,
    };
    CZRNotificationMouse(int32_t kind, double x, double y, uint32_t flags)
        : kind(kind), x(x), y(y), flags(flags) {}
    const ClassID* GetTypeDescriptor() const override;

    int32_t kind;
    // Still in window pixels: with scroll origin 50 and scale 2, x = 100 reaches the delegate as
    // (100 + 50) / 2 = 75.
    double x;
    double y;
    uint32_t flags;
};

class CZRNotificationScroll : public CZRNotification {
public:
    enum Kind : int32_t {
        kQuery = 0,
        kValidateH = 1,
        kValidateV = 2,
        kMovedH = 3,
        kMovedV = 4,
    };
    enum Step : int32_t { kDirect = 0, kLine = 1, kPage = 2 };
    // Starting result at position means a request nobody answers is allowed unchanged. If a
    // delegate limits 120 to 100, result becomes 100 while position can still tell what was asked.
    CZRNotificationScroll(int32_t kind, int32_t step, double position)
        : kind(kind), step(step), position(position), result(position) {}
    const ClassID* GetTypeDescriptor() const override;

    int32_t kind;
    int32_t step;
    double position;  // scroll-area coordinates
    uint32_t options = 0;
    double result;  // the allowed position after kinds 1 and 2
};

class CZRNotificationViewDelegate : public CZRNotification {
public:
    enum Kind : int32_t { kAttach = 6, kDetach = 7, kQuery = 8, kResize = 9 };
    // The defaults let attach and detach pass a kind alone; a resize has to give width and height,
    // or it reports a size of zero.
    explicit CZRNotificationViewDelegate(int32_t kind, double width = 0.0, double height = 0.0,
                                         int32_t argument = 0)
        : kind(kind), width(width), height(height), argument(argument) {}
    const ClassID* GetTypeDescriptor() const override;

    int32_t kind;
    double width;
    double height;
    int32_t argument;
};

// One record for every drag-and-drop kind; fields a kind does not use stay zero.
class CZRNotificationDragNDrop : public CZRNotification {
public:
    enum Kind : int32_t {
        kChooseFormat = 0,
        kCanAccept = 1,
        kCanDropAt = 2,
        kLeave = 3,
        kCanDropFormats = 4,
        kDropText = 5,
        kDropImage = 6,
        kDropBlock = 7,
        kDragText = 8,
        kDragImage = 9,
        kDragBlock = 10,
    };
    // Sets only the kind, so the sender fills in the fields that kind needs before broadcasting.
    explicit CZRNotificationDragNDrop(int32_t kind) : kind(kind) {}
    const ClassID* GetTypeDescriptor() const override;

    int32_t kind;
    // Points to count elements in the sender's array; the two must be set together.
    const int32_t* formats = nullptr;
    int32_t count = 0;
    int32_t format = 0;
    CZRPoint point;
    KVBMContext* image = nullptr;
    KVBMContext* dragImage = nullptr;
    const void* data = nullptr;
    const void* dragData = nullptr;
    int32_t size = 0;
    std::u16string text;
    // Starts false, so a drop question that no receiver answers counts as refused.
    bool result = false;
    IZRView* sourceView = nullptr;
};
