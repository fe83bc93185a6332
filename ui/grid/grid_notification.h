#pragma once
// What the grid tells its listeners, and the two call-backs a controller installs in it: a
// rows comparator (sorting and filtering) and an extended data hub (appending rows).

#include <cstdint>
#include <vector>

#include "framework/kernel/notification.h"

class CZRGridControlCustom;
class CZRGridControlRow;

// A grid notification: code, two parameters and the sending grid. It lives on the sender's
// stack while it is broadcast; listeners may write the second parameter, which the grid reads
// back where a code says so.
class CZRGridNotificationMessage : public CZRNotificationMessage {
public:
    CZRGridNotificationMessage(int32_t code, int32_t param1, int32_t param2,
                               CZRGridControlCustom* sender)
        : CZRNotificationMessage(code, param1, param2), sender_(sender) {}
    const ClassID* GetTypeDescriptor() const override;
    CZRGridControlCustom* GetSender() const { return sender_; }
    // Codes whose first parameter is a record point to it here; listeners may write into it.
    void* GetRecord() const { return record_; }
    void SetRecord(void* record) { record_ = record; }
    // A pointer a listener answers with (code 7: the CKVFont* of the cell text).
    void* GetAnswer() const { return answer_; }
    void SetAnswer(void* answer) { answer_ = answer; }

private:
    CZRGridControlCustom* sender_;
    void* record_ = nullptr;
    void* answer_ = nullptr;
};

class IKVGraphics;

// The record of notification 7: which cell's font is asked for.
struct CZRGridCellFontQuery {
    int32_t row = -1;     // row index
    int32_t column = -1;  // column header index
    int32_t printing = 0;
};

// The record of notification 8: a listener may paint the cell's content itself and answer 0.
struct CZRGridCellPaintHook {
    int32_t row = -1;     // row index
    int32_t column = -1;  // column header index
    IKVGraphics* graphics = nullptr;
};

// The cell a mouse event hit, as notifications 9, 10 and 26 point to it.
struct CZRGridCellHitInfo {
    int32_t row = -1;     // shown row
    int32_t column = -1;  // display column
    int32_t flags = 0;    // bit 0 Shift, bit 1 Ctrl, bit 2 Alt
    double x = 0.0;
    double y = 0.0;
};

// The cell of notifications 11 (check box pressed) and 17 (a press turns into a drag), with the
// point of 17.
struct CZRGridCellPressInfo {
    int32_t row = -1;     // shown row
    int32_t column = -1;  // display column
    double x = 0.0;
    double y = 0.0;
};

// The record of notifications 18 and 20 (application drag): the press cell, the painter while
// the feedback paints (null on moves) and the last point.
struct CZRGridUserDragInfo {
    int32_t row = -1;     // shown row
    int32_t column = -1;  // display column
    IKVGraphics* graphics = nullptr;
    double x = 0.0;
    double y = 0.0;
};

// The record of notifications 21 (a drop target was found) and 22 (rows dropped): the point,
// the dragged rows, the child index and the object id of the target node.
struct CZRGridRowDropInfo {
    double x = 0.0;
    double y = 0.0;
    std::vector<CZRGridControlRow*> rows;
    int32_t index = -1;
    int32_t target_id = -1;
};

namespace hmp::grid {

// Codes of the notifications the grid sends.
constexpr int32_t kNotifyFocusSet = 4;
constexpr int32_t kNotifySelectionChanged = 5;
constexpr int32_t kNotifyRangeRedrawn = 6;
constexpr int32_t kNotifyCellFont = 7;
constexpr int32_t kNotifyPaintCell = 8;
constexpr int32_t kNotifyTreeButton = 9;
constexpr int32_t kNotifyDoubleClick = 10;
constexpr int32_t kNotifyCheckBox = 11;
constexpr int32_t kNotifyRowResized = 12;
constexpr int32_t kNotifyColumnWidthFitted = 13;
constexpr int32_t kNotifyNodeExpanded = 16;
constexpr int32_t kNotifyDragStart = 17;
constexpr int32_t kNotifyUserDrag = 18;
constexpr int32_t kNotifyUserDrop = 20;
constexpr int32_t kNotifyDropTarget = 21;
constexpr int32_t kNotifyRowsDropped = 22;
constexpr int32_t kNotifyRowsSorted = 23;
constexpr int32_t kNotifyRowsFiltered = 24;
constexpr int32_t kNotifyRowsLaidOut = 25;
constexpr int32_t kNotifyRightClick = 26;
constexpr int32_t kNotifyRowHover = 27;
constexpr int32_t kNotifyKeyNavigation = 28;
constexpr int32_t kNotifyMouseReleased = 29;

}  // namespace hmp::grid

// Sorts and filters the rows of a grid; the controller owns it.
class CZRRowsComparator {
public:
    virtual ~CZRRowsComparator() = default;
    // 0: undecided (the cell texts decide), 1: a is not before b, 2: a is before b.
    virtual int32_t Compare(CZRGridControlRow* a, CZRGridControlRow* b, int32_t column) = 0;
    virtual bool CanSortBy(int32_t column) = 0;
    virtual bool IsFilterActive() = 0;
    // A rejecting answer is noted by the grid (notification 24 after the rebuild).
    virtual bool PassesFilter(CZRGridControlRow* row, int32_t column) = 0;
};

// Appends a row when Enter is pressed on the last shown row; the controller owns it.
class CZRGridExtendedDataHub {
public:
    virtual ~CZRGridExtendedDataHub() = default;
    virtual int32_t OnAppendRequest(int32_t status) = 0;
};
