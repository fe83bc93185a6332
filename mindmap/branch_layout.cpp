// The branch manager's layout: moving lists and sub-trees, following size changes, arranging the
// main topics around the main idea, sorting sub-branches into the outline and balancing the
// main idea's sides when a topic is added.
//
// Every entry point opens one transaction around all it changes, so each is one undo step.

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "mindmap/branch_geometry_p.h"
#include "mindmap/branch_manager.h"
#include "mindmap/event_manager.h"
#include "model/outline/tree_item.h"
#include "model/tasks/task.h"
#include "platform/rich_text.h"

namespace {

using hmp::mindmap::LevelOf;
using hmp::mindmap::SizeOf;

// Children without a position are left out, and a null pos gives an empty list. Callers loop over
// this copy, so a change of the outline order meanwhile does not disturb them.
std::vector<CQMBranchPos*> ChildrenOf(const CQMBranchPos* pos) {
    std::vector<CQMBranchPos*> children;
    const int32_t n = pos ? pos->GetChildCount() : 0;
    for (int32_t i = 0; i < n; ++i) {
        if (CQMBranchPos* child = pos->GetChildPosObject(i)) {
            children.push_back(child);
        }
    }
    return children;
}

// The plain text of a topic's name, as the rich-text service reads it back.
std::u16string PlainNameOf(const CQMBranchPos* pos) {
    const CQPTreeItem* item = pos->GetTreeItemObject();
    const CQPTask* task = item ? item->GetTaskRef() : nullptr;
    return task ? hmp::platform::PlainTextOfStored(task->GetName()) : std::u16string();
}

// The leading decimal digits without their leading zeros ("0" stays "0"); empty when the text
// does not begin with a digit.
std::u16string LeadingNumber(const std::u16string& text) {
    size_t end = 0;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') {
        ++end;
    }
    if (end == 0) {
        return std::u16string();
    }
    size_t start = 0;
    // The test on start + 1 keeps the last digit, so 007 gives 7, and 000 gives 0 and not an empty
    // text, which would count as having no number.
    while (start + 1 < end && text[start] == u'0') {
        ++start;
    }
    return text.substr(start, end - start);
}

// Compares two digit strings without leading zeros by value: the longer is larger.
int CompareNumbers(const std::u16string& a, const std::u16string& b) {
    // Working on the text avoids overflow, however long the number is. 12 beats 9 by length alone;
    // 12 and 15 have equal length, where the order of the characters is also that of the values.
    // Leading zeros would spoil the length test, which is why LeadingNumber strips them.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

// Priority by symbol: the last of 90-98 gives 1-9, 99 gives 0, none -1.
int32_t PriorityOf(const CQMBranchPos* pos) {
    const CQMBranch* branch = pos->GetBranchObject();
    const CQMBranchProp* prop = branch ? branch->State() : nullptr;
    if (prop == nullptr) {
        return -1;
    }
    // Searched from the back, so the last matching symbol wins: 93 followed by 91 gives 91 - 89 =
    // 2. Symbols outside 90 to 99 are passed over.
    for (auto it = prop->symbols.rbegin(); it != prop->symbols.rend(); ++it) {
        if (*it >= 90 && *it <= 98) {
            return *it - 89;
        }
        if (*it == 99) {
            return 0;
        }
    }
    return -1;
}

double CompletionOf(const CQMBranchPos* pos) {
    const CQPTreeItem* item = pos->GetTreeItemObject();
    const CQPTask* task = item ? item->GetTaskRef() : nullptr;
    return task ? task->GetComplete() : 0.0;
}

// Which children of the main idea a group of Arrange takes.
enum class GroupPart : uint8_t { kAll, kFirstHalf, kSecondHalf, kQ1, kQ2Q3, kQ4 };
// Where a group of Arrange is anchored: the centre line M, M + Vs/2 or M - Vs/2.
enum class GroupAnchor : uint8_t { kCentre, kBelow, kAbove };

// One column of topics on one side of the main idea. The part picks the children, reverse turns
// their order from top to bottom, and anchor and mode together fix the height at which the column
// stands.
struct ArrangeGroupSpec {
    GroupPart part;
    bool left;
    bool reverse;
    GroupAnchor anchor;
    int32_t mode;  // 0 centred on the anchor, 1 ending at it, 2 starting at it
};

struct ArrangeRow {
    int32_t direction;
    std::vector<int32_t> styles;
    std::vector<ArrangeGroupSpec> groups;
};

constexpr bool kL = true;
constexpr bool kR = false;
constexpr bool kRev = true;
constexpr bool kKeep = false;

// Each direction from 0 to 4 has exactly one entry for each style from 0 to 5. Direction 0 with
// style 1 shows the scheme for eight children: 0 and 1 run down the right from just below the
// centre line, 2 to 5 climb the left because that group is reversed, and 6 and 7 come down the
// right to end just above the line. The parts of a row have to cover the children once, or topics
// would be skipped or placed twice.
const std::vector<ArrangeRow>& ArrangeTable() {
    using P = GroupPart;
    using A = GroupAnchor;
    static const std::vector<ArrangeRow> table = {
        {0,
         {0},
         {{P::kFirstHalf, kR, kKeep, A::kCentre, 0}, {P::kSecondHalf, kL, kRev, A::kCentre, 0}}},
        {0,
         {1},
         {{P::kQ1, kR, kKeep, A::kBelow, 2},
          {P::kQ2Q3, kL, kRev, A::kCentre, 0},
          {P::kQ4, kR, kKeep, A::kAbove, 1}}},
        {0,
         {2},
         {{P::kFirstHalf, kL, kKeep, A::kCentre, 0}, {P::kSecondHalf, kR, kRev, A::kCentre, 0}}},
        {0,
         {3},
         {{P::kQ1, kL, kKeep, A::kBelow, 2},
          {P::kQ2Q3, kR, kRev, A::kCentre, 0},
          {P::kQ4, kL, kKeep, A::kAbove, 1}}},
        {0,
         {4},
         {{P::kFirstHalf, kR, kKeep, A::kCentre, 0}, {P::kSecondHalf, kL, kKeep, A::kCentre, 0}}},
        {0,
         {5},
         {{P::kFirstHalf, kL, kKeep, A::kCentre, 0}, {P::kSecondHalf, kR, kKeep, A::kCentre, 0}}},
        {1, {0, 4, 5}, {{P::kAll, kR, kKeep, A::kCentre, 0}}},
        {1,
         {1},
         {{P::kFirstHalf, kR, kKeep, A::kBelow, 2}, {P::kSecondHalf, kR, kKeep, A::kAbove, 1}}},
        {1, {2, 3}, {{P::kAll, kR, kRev, A::kCentre, 0}}},
        {2, {0, 1}, {{P::kAll, kL, kRev, A::kCentre, 0}}},
        {2,
         {3},
         {{P::kFirstHalf, kL, kKeep, A::kBelow, 2}, {P::kSecondHalf, kL, kKeep, A::kAbove, 1}}},
        {2, {2, 4, 5}, {{P::kAll, kL, kKeep, A::kCentre, 0}}},
        {3,
         {0, 1},
         {{P::kFirstHalf, kR, kKeep, A::kCentre, 2}, {P::kSecondHalf, kL, kRev, A::kCentre, 2}}},
        {3,
         {2, 3},
         {{P::kFirstHalf, kL, kKeep, A::kCentre, 2}, {P::kSecondHalf, kR, kRev, A::kCentre, 2}}},
        {3,
         {4},
         {{P::kFirstHalf, kR, kKeep, A::kCentre, 2}, {P::kSecondHalf, kL, kKeep, A::kCentre, 2}}},
        {3,
         {5},
         {{P::kFirstHalf, kL, kKeep, A::kCentre, 2}, {P::kSecondHalf, kR, kKeep, A::kCentre, 2}}},
        {4,
         {0, 1},
         {{P::kFirstHalf, kR, kKeep, A::kCentre, 1}, {P::kSecondHalf, kL, kRev, A::kCentre, 1}}},
        {4,
         {2},
         {{P::kFirstHalf, kL, kKeep, A::kCentre, 1}, {P::kSecondHalf, kR, kRev, A::kCentre, 1}}},
        {4,
         {3},
         {{P::kFirstHalf, kR, kRev, A::kCentre, 1}, {P::kSecondHalf, kL, kKeep, A::kCentre, 1}}},
        {4,
         {4},
         {{P::kFirstHalf, kR, kKeep, A::kCentre, 1}, {P::kSecondHalf, kL, kKeep, A::kCentre, 1}}},
        {4,
         {5},
         {{P::kFirstHalf, kL, kKeep, A::kCentre, 1}, {P::kSecondHalf, kR, kKeep, A::kCentre, 1}}},
    };
    return table;
}

// Null for a pair that is not in the table; Arrange then stores the direction and moves nothing.
const ArrangeRow* FindArrangeRow(int32_t direction, int32_t style) {
    for (const ArrangeRow& row : ArrangeTable()) {
        if (row.direction == direction &&
            std::find(row.styles.begin(), row.styles.end(), style) != row.styles.end()) {
            return &row;
        }
    }
    return nullptr;
}

// The first floor(n / 2) entries, or the rest.
std::vector<CQMBranchPos*> Half(const std::vector<CQMBranchPos*>& list, bool first) {
    // An odd count puts the extra entry in the rest: five entries split into two and three, a
    // single one into none and one.
    const auto middle = list.begin() + static_cast<std::ptrdiff_t>(list.size() / 2);
    return first ? std::vector<CQMBranchPos*>(list.begin(), middle)
                 : std::vector<CQMBranchPos*>(middle, list.end());
}

// Quarters come from halving twice, so together they make up the whole for any count. Of five
// children 0 to 4, kQ1 takes 0, kQ2Q3 takes 1 and 2, and kQ4 takes 3 and 4.
std::vector<CQMBranchPos*> PartOf(const std::vector<CQMBranchPos*>& children, GroupPart part) {
    switch (part) {
        case GroupPart::kAll:
            return children;
        case GroupPart::kFirstHalf:
            return Half(children, true);
        case GroupPart::kSecondHalf:
            return Half(children, false);
        case GroupPart::kQ1:
            return Half(Half(children, true), true);
        case GroupPart::kQ2Q3: {
            std::vector<CQMBranchPos*> middle = Half(Half(children, true), false);
            const std::vector<CQMBranchPos*> q3 = Half(Half(children, false), true);
            middle.insert(middle.end(), q3.begin(), q3.end());
            return middle;
        }
        case GroupPart::kQ4:
            return Half(Half(children, false), false);
    }
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Moving

std::vector<CQMBranchPos*> CQMBranchManager::CollectChildrenBySide(const CQMBranchPos* pos,
                                                                   int32_t side,
                                                                   const CQMBranchPos* exclude,
                                                                   bool onlyPlaced) const {
    std::vector<CQMBranchPos*> found;
    if (pos == nullptr || !pos->AreSubBranchesShown()) {
        return found;
    }
    for (CQMBranchPos* child : ChildrenOf(pos)) {
        if (child == exclude || (onlyPlaced && !child->IsPlaced())) {
            continue;
        }
        bool onSide = false;
        // 0 is left, 1 right, 2 above and 3 below. Upper left corners are compared, and an equal
        // coordinate counts as right or below, so 0 and 1 divide the children without overlap, as
        // do 2 and 3. Another value selects nothing.
        switch (side) {
            case 0:
                onSide = child->GetX() < pos->GetX();
                break;
            case 1:
                onSide = child->GetX() >= pos->GetX();
                break;
            case 2:
                onSide = child->GetY() < pos->GetY();
                break;
            case 3:
                onSide = child->GetY() >= pos->GetY();
                break;
            default:
                break;
        }
        if (onSide) {
            found.push_back(child);
        }
    }
    return found;
}

void CQMBranchManager::MoveList(const std::vector<CQMBranchPos*>& list, double dx, double dy,
                                bool skipFirst, bool skipLast, bool onlyPlaced) {
    Begin();
    for (size_t i = 0; i < list.size(); ++i) {
        // First and last refer to the list as passed in, before null or unplaced entries are
        // dropped. In a list of one, either flag leaves nothing to move.
        if ((skipFirst && i == 0) || (skipLast && i + 1 == list.size())) {
            continue;
        }
        if (list[i] == nullptr || (onlyPlaced && !list[i]->IsPlaced())) {
            continue;
        }
        MoveBy(list[i], dx, dy, false);
    }
    End();
}

void CQMBranchManager::ResortAfterMove(CQMBranchPos* pos, CQMBranchPos* parent) {
    if (pos == nullptr) {
        return;
    }
    if (parent == nullptr) {
        parent = pos->GetParentPosObject();
    }
    // Below the top level the moved topic's siblings are re-sorted; a top-level topic sorts
    // its own sub-branches. Either way the kind is that of the branch whose children are sorted.
    CQMBranchPos* sorted = LevelOf(pos) > 0 ? parent : pos;
    const CQMBranch* branch = sorted ? sorted->GetBranchObject() : nullptr;
    if (branch != nullptr) {
        SortSubBranches(sorted, branch->GetSortKind(), -1, 0);
    }
}

void CQMBranchManager::MoveSubtreeTo(CQMBranchPos* pos, double x, double y, bool keepOrder) {
    if (pos == nullptr || pos->State() == nullptr) {
        return;
    }
    Begin();
    // The target is turned into an offset, which the whole sub-tree shares: from x 10 to x 25 is
    // 15. Sorting follows the move because kinds 0 to 5 read the new coordinates.
    MoveBy(pos, x - pos->GetX(), y - pos->GetY(), false);
    if (!keepOrder) {
        ResortAfterMove(pos, nullptr);
    }
    End();
}

void CQMBranchManager::AdjustAfterResize(IQPProject*, IQMBranchPos* ipos, const CZRSize& oldSize,
                                         const CZRSize& newSize) {
    auto* pos = dynamic_cast<CQMBranchPos*>(ipos);
    const CQMBranch* branch = pos ? pos->GetBranchObject() : nullptr;
    if (layout_suppressed_ || branch == nullptr) {
        return;
    }
    Begin();
    // The direction decides which edge stays. From width 10 to 14, direction 2 moves the box with
    // its sub-tree by -4, direction 1 moves each child by 4, and direction 0 moves the box by -2
    // and the children by 2 away from it. Other directions shift nothing sideways.
    if (oldSize.cx != newSize.cx) {
        switch (branch->GetDirection()) {
            case 2:
                // The right edge stays; the sub-branches on the left go with the box.
                MoveBy(pos, oldSize.cx - newSize.cx, 0.0, false);
                break;
            case 1:
                for (CQMBranchPos* child : ChildrenOf(pos)) {
                    MoveBy(child, newSize.cx - oldSize.cx, 0.0, false);
                }
                break;
            case 0: {
                const double d = (newSize.cx - oldSize.cx) / 2.0;
                // Stores the box's own corner only; the sub-branches follow below with a different
                // offset for each side, which moving the box as a whole could not give them.
                StorePosition(pos, pos->GetX() - d, pos->GetY());
                // Both lists are made before any child moves. Collected later, a child that had
                // just changed its x could turn up on the other side and be moved again.
                const std::vector<CQMBranchPos*> left =
                    CollectChildrenBySide(pos, 0, nullptr, false);
                const std::vector<CQMBranchPos*> right =
                    CollectChildrenBySide(pos, 1, nullptr, false);
                for (CQMBranchPos* child : left) {
                    MoveBy(child, -d, 0.0, false);
                }
                for (CQMBranchPos* child : right) {
                    MoveBy(child, d, 0.0, false);
                }
                break;
            }
            default:
                break;
        }
    }
    if (newSize.cy > oldSize.cy) {
        ResolveOverlaps(pos, true, nullptr);
    }
    End();
}

// ---------------------------------------------------------------------------------------------
// Arranging

void CQMBranchManager::LayoutSubtree(CQMBranchPos* pos, bool left, double y0, double& cursor,
                                     double x, std::vector<CQMLaidOutBranch>& out) {
    // Computes places for a topic and its sub-tree and collects them in out; only the direction is
    // stored at once. y0 is the top of the span given to the topic. cursor comes in as the top for
    // the first child, equal to y0 in both calls, and goes out as the bottom of the whole span.
    CQMBranch* branch = pos->GetBranchObject();
    const double vs = branch ? branch->GetVerticalSpacing() : 0.0;
    const double hs = branch ? branch->GetHorizontalSpacing() : 0.0;
    if (branch != nullptr) {
        SetDirection(branch, left ? 2 : 1);
    }
    const CZRSize size = SizeOf(pos);
    double end = y0 + size.cy;
    bool block = true;
    if (pos->AreSubBranchesShown()) {
        for (CQMBranchPos* child : ChildrenOf(pos)) {
            // A left child is placed by its right edge, so its own width counts: with x 100,
            // spacing 2 and width 30 it starts at 68. A right child starts behind the box: 100 +
            // 40 + 2 = 142 for a box 40 wide.
            const double childX = left ? x - hs - SizeOf(child).cx : x + size.cx + hs;
            double childCursor = cursor;
            LayoutSubtree(child, left, cursor, childCursor, childX, out);
            cursor = childCursor + vs;
        }
        // After the last child cursor holds one spacing too many, so vs is added to the box's own
        // bottom too and taken off once for both. For a box and two children, each 2 high, with
        // spacing 1 and y0 0, the children span 0 to 2 and 3 to 5, cursor is 6, end is max(6, 3) -
        // 1 = 5, and the box goes to (0 + 5 - 2) / 2 = 1.5.
        end = std::max(cursor, y0 + size.cy + vs) - vs;
        block = false;
    }
    // Centred on the span of its sub-tree.
    out.push_back({pos, block, x, (y0 + end - size.cy) / 2.0});
    cursor = end;
}

// Stacks the topics on one side of edge, shifts the stack to its anchor y0 and then writes the
// result. list is a copy because it is filtered and reversed here. edge has to fit left: the main
// idea's left edge for a left group, its right edge otherwise.
void CQMBranchManager::ArrangeGroup(std::vector<CQMBranchPos*> list, bool left, bool reverse,
                                    double y0, double edge, double vs, double hs, int32_t mode) {
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    if (list.empty()) {
        return;
    }
    if (reverse) {
        std::reverse(list.begin(), list.end());
    }
    std::vector<CQMLaidOutBranch> out;
    // Modes 0 and 1 stack from 0, so that total is the height of the stack; mode 2 starts at y0
    // and needs no shift.
    double running = mode == 2 ? y0 : 0.0;
    double total = running;
    for (CQMBranchPos* topic : list) {
        const double x = left ? edge - hs - SizeOf(topic).cx : edge + hs;
        double cursor = running;
        LayoutSubtree(topic, left, running, cursor, x, out);
        total = cursor;
        running = cursor + vs;
    }
    // Two topics 2 high with spacing 1 give a total of 5. For y0 10, mode 0 shifts by 7.5 and the
    // stack covers 7.5 to 12.5; mode 1 shifts by 5 and it covers 5 to 10.
    const double shift = mode == 1 ? y0 - total : (mode == 0 ? y0 - total / 2.0 : 0.0);
    Begin();
    CQMEventManager* events = Events();
    // Sub-branches come before their parent in out, since LayoutSubtree adds a box after its
    // children. A parent inside the group therefore still has its old x when its children are
    // tested for crossing.
    for (CQMLaidOutBranch& laid : out) {
        laid.y += shift;
        CQMBranchPos* pos = laid.pos;
        const double oldX = pos->GetX();
        const double oldY = pos->GetY();
        const CQMBranchPos* parent = pos->GetParentPosObject();
        // True when the parent's x lies between the old and the new x, ends included: from 120 to
        // 68 with the parent at 100 the topic changes sides.
        const bool crossing = parent != nullptr && std::min(oldX, laid.x) <= parent->GetX() &&
                              parent->GetX() <= std::max(oldX, laid.x);
        if (crossing && events) {
            events->PostBranchPosMirrorAttachedShapes(pos, oldX, oldY, 1);
        }
        if (laid.block) {
            // The hidden sub-tree moves with the box.
            MoveBy(pos, laid.x - oldX, laid.y - oldY, false);
            MoveTo(pos, laid.x, laid.y, false, true, true);
            if (crossing) {
                // The sub-branches came along by the same offset and so kept their old side of the
                // box; mirroring turns them round.
                for (CQMBranchPos* child : ChildrenOf(pos)) {
                    MirrorAcross(child, nullptr);
                }
            }
        } else if (CQMBranchPosProp* prop = pos->GetCurrentState()) {
            // Only this box is written: its shown sub-branches have entries of their own, and
            // moving them along would shift them twice. The event is posted while the position
            // still holds the old values.
            if (events) {
                events->PostBranchPosUpdatePos(pos, oldX, oldY);
            }
            prop->x = laid.x;
            prop->y = laid.y;
        }
    }
    End();
}

// Rebuilds the columns of main topics around a main idea that itself stays put. Its own spacings
// apply between the main topics, while deeper levels use the spacings of their own parents.
void CQMBranchManager::Arrange(IQMBranchPos* mainIdea, int32_t direction, int32_t style) {
    auto* pos = dynamic_cast<CQMBranchPos*>(mainIdea);
    CQMBranch* branch = pos ? pos->GetBranchObject() : nullptr;
    if (branch == nullptr) {
        return;
    }
    const double vs = branch->GetVerticalSpacing();
    const double hs = branch->GetHorizontalSpacing();
    const CZRSize size = branch->GetSize();
    const double xl = pos->GetX();
    const double xr = pos->GetX() + size.cx;
    const double m = pos->GetY() + size.cy / 2.0;
    Begin();
    SetDirection(branch, direction);
    if (const ArrangeRow* row = FindArrangeRow(direction, style)) {
        const std::vector<CQMBranchPos*> children = ChildrenOf(pos);
        for (const ArrangeGroupSpec& group : row->groups) {
            // With m 20 and vs 1.4, kBelow gives 20.7 and kAbove 19.3, so the two groups that
            // share a side keep one full spacing between them.
            const double y0 = group.anchor == GroupAnchor::kBelow
                                  ? m + vs / 2.0
                                  : (group.anchor == GroupAnchor::kAbove ? m - vs / 2.0 : m);
            ArrangeGroup(PartOf(children, group.part), group.left, group.reverse, y0,
                         group.left ? xl : xr, vs, hs, group.mode);
        }
    }
    End();
}

// ---------------------------------------------------------------------------------------------
// Sorting

void CQMBranchManager::SortBranches(std::vector<CQMBranchPos*>& list, int32_t kind,
                                    int32_t order) const {
    // Sorts in place. The parent is taken from the first entry and used for all, so the list has
    // to hold children of one parent. order matters only to kinds 6 to 9, an unknown kind changes
    // nothing, and ties keep their former order.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    if (list.size() < 2) {
        return;
    }
    const CQMBranchPos* parent = list.front()->GetParentPosObject();
    const double px = parent ? parent->GetX() : 0.0;
    const double py = parent ? parent->GetY() : 0.0;
    const bool descending = order != 0;
    using Pos = const CQMBranchPos*;
    // A branch exactly at the parent's x is on the right and one exactly at its y below, in
    // every rule, so that each comparator is a strict weak order.
    const auto right = [px](Pos a) { return a->GetX() >= px; };
    const auto below = [py](Pos a) { return a->GetY() >= py; };
    // Clockwise from the top right: the right side downwards, then the left side upwards.
    const auto clockwise = [&](Pos a, Pos b) {
        if (right(a) != right(b)) {
            return right(a);
        }
        return right(a) ? a->GetY() < b->GetY() : a->GetY() > b->GetY();
    };
    // Above the parent: the left side upwards, then the right side downwards.
    const auto above = [&](Pos a, Pos b) {
        if (right(a) != right(b)) {
            return !right(a);
        }
        return right(a) ? a->GetY() < b->GetY() : a->GetY() > b->GetY();
    };
    const auto byY = [](Pos a, Pos b) { return a->GetY() < b->GetY(); };

    switch (kind) {
        case 0:
            std::stable_sort(list.begin(), list.end(), clockwise);
            return;
        case 1:
        case 3:
            // Kind 1 goes clockwise from the parent's right: down the lower right, up the left,
            // down the upper right. Kind 3 is its mirror image, starting at the left. The lower
            // half comes first in both; swapping the arguments reverses the order inside each
            // half.
            std::stable_sort(list.begin(), list.end(), [&](Pos a, Pos b) {
                if (below(a) != below(b)) {
                    return below(a);
                }
                const bool first = kind == 1;
                if (below(a)) {
                    return first ? clockwise(a, b) : clockwise(b, a);
                }
                return first ? above(a, b) : above(b, a);
            });
            return;
        case 2:
            // Swapped arguments reverse kind 0: down the left side, then up the right.
            std::stable_sort(list.begin(), list.end(),
                             [&](Pos a, Pos b) { return clockwise(b, a); });
            return;
        case 4:
        case 5:
            std::stable_sort(list.begin(), list.end(), [&](Pos a, Pos b) {
                if (right(a) != right(b)) {
                    // Kind 4 takes the right side first and kind 5 the left, each from top to
                    // bottom.
                    return kind == 4 ? right(a) : right(b);
                }
                return byY(a, b);
            });
            return;
        case 6:
        case 7: {
            std::map<Pos, std::u16string> texts;
            std::map<Pos, std::u16string> numbers;
            // Names and numbers are worked out once per branch and not in each comparison. Every
            // key exists before sorting, so the lookups inside add nothing to the maps.
            for (Pos pos : list) {
                texts[pos] = PlainNameOf(pos);
                numbers[pos] = LeadingNumber(texts[pos]);
            }
            if (kind == 7) {
                std::stable_sort(list.begin(), list.end(), [&](Pos a, Pos b) {
                    return descending ? texts[b] < texts[a] : texts[a] < texts[b];
                });
                return;
            }
            std::stable_sort(list.begin(), list.end(), [&](Pos a, Pos b) {
                const std::u16string& na = numbers[a];
                const std::u16string& nb = numbers[b];
                if (na.empty() && nb.empty()) {
                    return texts[a] < texts[b];
                }
                // Topics with a number come first in either order; those without follow by name,
                // ascending. The names 10 b, c and 9 a become 9 a, 10 b, c, or in descending order
                // 10 b, 9 a, c.
                if (na.empty() != nb.empty()) {
                    return nb.empty();
                }
                const int c = CompareNumbers(na, nb);
                return descending ? c > 0 : c < 0;
            });
            return;
        }
        case 8: {
            std::map<Pos, double> completion;
            for (Pos pos : list) {
                completion[pos] = CompletionOf(pos);
            }
            std::stable_sort(list.begin(), list.end(), [&](Pos a, Pos b) {
                return descending ? completion[b] < completion[a] : completion[a] < completion[b];
            });
            return;
        }
        case 9: {
            std::map<Pos, int32_t> priority;
            for (Pos pos : list) {
                priority[pos] = PriorityOf(pos);
            }
            std::stable_sort(list.begin(), list.end(), [&](Pos a, Pos b) {
                // Ascending order starts with topics that have no priority, since they count as
                // -1.
                return descending ? priority[b] < priority[a] : priority[a] < priority[b];
            });
            return;
        }
        default:
            return;
    }
}

void CQMBranchManager::SortSubBranches(IQMBranchPos* pos, int32_t kind, int32_t depth,
                                       int32_t order) {
    SortSubBranches(dynamic_cast<CQMBranchPos*>(pos), kind, depth, order);
}

void CQMBranchManager::SortSubBranches(CQMBranchPos* pos, int32_t kind, int32_t depth,
                                       int32_t order) {
    CQPTreeItem* item = pos ? pos->GetTreeItemObject() : nullptr;
    if (item == nullptr) {
        return;
    }
    Begin();
    std::vector<CQMBranchPos*> children = ChildrenOf(pos);
    SortBranches(children, kind, order);
    for (size_t i = 0; i < children.size(); ++i) {
        CQPTreeItem* child = children[i]->GetTreeItemObject();
        const auto index = static_cast<int32_t>(i);
        // The sorted order is carried into the outline from the front, so places already filled
        // are not disturbed by later moves. A child at its right index is left alone.
        if (child != nullptr && child->GetIndexInParent() != index) {
            child->ChangeParent(item, index);
        }
    }
    // -1 sorts every level; a depth of 0 or 1 stops here.
    const bool all = depth == -1;
    // Depth 3 sorts this branch (next is 2), its children (next is 1) and their children (next is
    // 0, which stops).
    const int32_t next = all ? -1 : depth - 1;
    if (all || next > 0) {
        for (CQMBranchPos* child : children) {
            if (kind >= 6) {
                SortSubBranches(child, kind, next, order);
            } else {
                // Kinds below 6 depend on the two sides of a parent. Further out, sub-branches
                // usually lie on one side only, so a child on the right gets 0 and any other gets
                // 2; each of these reads its outer side from top to bottom.
                SortSubBranches(child, pos->GetX() < child->GetX() ? 0 : 2, next, 0);
            }
        }
    }
    End();
}

// ---------------------------------------------------------------------------------------------
// Balancing the main idea's sides

void CQMBranchManager::PlaceByMainIdeaSibling(CQMBranchPos* pos, CQMBranchPos* t,
                                              CQMBranchPos* mainIdea,
                                              const std::vector<CQMBranchPos*>& left,
                                              const std::vector<CQMBranchPos*>& right) {
    // Puts the new topic next to t and, when the sides are uneven, passes one topic across. The
    // sort kind decides whether the new topic goes above or below t and which topic crosses, so
    // that the order around the main idea survives. left and right are used by their first and
    // last entries, so they have to come in outline order.
    const CQMBranch* branch = mainIdea->GetBranchObject();
    if (branch == nullptr) {
        return;
    }
    const int32_t d = branch->GetDirection();
    const int32_t kind = branch->GetSortKind();
    const double vs = branch->GetVerticalSpacing();
    const double px = mainIdea->GetX();
    const double py = mainIdea->GetY();
    const size_t nL = left.size();
    const size_t nR = right.size();
    const double tx = t->GetX();
    // A t at the main idea's own x is on neither side. Kinds from 6 on sort by content, so a
    // topic's place says nothing about its order.
    if (tx == px || kind < 0 || kind >= 6) {
        return;
    }
    const bool tRight = px < tx;
    // Directions 3 and 4 let the columns start or end at the centre line instead of centring them
    // on it, so the shifts by half a height below do not apply to them.
    const bool vertical = d == 3 || d == 4;
    bool ov = !vertical;
    const auto height = [](const CQMBranchPos* p) { return SizeOf(p).cy; };
    // Moves the placed children now on one side (0 left, 1 right) by dy.
    const auto shift = [&](int32_t side, double dy) {
        MoveList(CollectChildrenBySide(mainIdea, side, nullptr, true), 0.0, dy, false, false, true);
    };
    // The last child in outline order now on one side, the new topic included.
    const auto lastOnSide = [&](int32_t side) -> CQMBranchPos* {
        CQMBranchPos* last = nullptr;
        for (CQMBranchPos* child : ChildrenOf(mainIdea)) {
            if ((child->GetX() < px) == (side == 0)) {
                last = child;
            }
        }
        return last;
    };
    // front and back are undefined on an empty list, so the steps that use both lists test this
    // first.
    const bool bothSides = !left.empty() && !right.empty();

    switch (kind) {
        case 0:
        case 2:
            // Kind 0 runs down the right side and kind 2 down the left. There the next topic lies
            // below t, hence true for PlaceRelative; on the opposite side the order climbs and the
            // topic goes above with false.
            if ((kind == 0) == tRight) {
                PlaceRelative(pos, t, true, ov, true);
                // Columns of direction 4 end at the centre line, so a topic added at the bottom
                // needs the others to rise by a full height plus spacing. With fewer topics on the
                // left it is the left that makes room, as the next step sends one there.
                if (kind == 0 && d == 4) {
                    shift(nL < nR ? 0 : 1, -(height(pos) + vs));
                }
                // The last topic on the right becomes the first on the left. Kind 0 climbs the
                // left side, so that place is below left.front(). Direction 1 keeps everything on
                // the right and is left out.
                if (kind == 0 && nL < nR && d != 1 && !left.empty()) {
                    if (CQMBranchPos* moved = lastOnSide(1)) {
                        PlaceRelative(moved, left.front(), true, ov, false);
                        if (!vertical) {
                            // The right column lost its lowest topic and is centred again by half
                            // of what went: height 4 and spacing 2 move it down by 3.
                            shift(1, (height(moved) + vs) / 2.0);
                        }
                    }
                }
                if (kind == 2 && nR < nL && d != 2 && !right.empty()) {
                    if (CQMBranchPos* moved = lastOnSide(0)) {
                        PlaceRelative(moved, right.front(), true, ov, false);
                        if (!vertical) {
                            shift(0, -(height(moved) + vs) / 2.0);
                        }
                    }
                }
            } else {
                bool overlap = true;
                if (d == 4) {
                    overlap = kind == 0 ? nL < nR : nR < nL;
                    ov = true;
                }
                PlaceRelative(pos, t, false, overlap, true);
                // The opposite handover: the first topic on the left, its lowest, becomes the last
                // on the right, below right.back(). Direction 2 is left out since it keeps
                // everything on the left.
                if (kind == 0 && nL >= nR && d != 2 && bothSides) {
                    CQMBranchPos* moved = left.front();
                    PlaceRelative(moved, right.back(), true, ov, false);
                    const double h = height(moved);
                    // Columns that end at the centre line change by the full amount: the right one
                    // rises to fit the added topic, and the left one comes down to fill the gap.
                    if (d == 4) {
                        shift(1, -(h + vs));
                        shift(0, h + vs);
                    }
                    if (!vertical) {
                        shift(0, (h + vs) / 2.0);
                    }
                }
                if (kind == 2 && nR >= nL && d != 1 && bothSides) {
                    CQMBranchPos* moved = right.front();
                    PlaceRelative(moved, left.back(), true, ov, false);
                    if (!vertical) {
                        shift(1, (height(moved) + vs) / 2.0);
                    }
                }
            }
            return;
        case 4:
        case 5: {
            bool overlap = true;
            if (d == 4) {
                ov = true;
            } else if (d == 3) {
                overlap = tRight ? nL < nR : nR < nL;
            }
            PlaceRelative(pos, t, true, overlap, true);
            if (tRight && nL < nR && d != 1 && bothSides) {
                CQMBranchPos* moved = kind == 4 ? right.back() : right.front();
                // Both sides read downwards here. In kind 4 the right side comes first, so its
                // last topic goes above the first on the left; in kind 5 the left comes first, so
                // the right side's first topic goes below the last on the left.
                if (kind == 4) {
                    PlaceRelative(moved, left.front(), false, ov, false);
                } else {
                    PlaceRelative(moved, left.back(), true, ov, false);
                }
                if (!vertical) {
                    shift(1, -(height(moved) + vs) / 2.0);
                }
            }
            if (!tRight && nR < nL && d != 2 && bothSides) {
                if (kind == 4) {
                    PlaceRelative(left.front(), right.back(), true, ov, false);
                } else {
                    PlaceRelative(left.back(), right.front(), false, ov, false);
                }
                if (!vertical) {
                    shift(0, -(height(left.front()) + vs) / 2.0);
                }
            }
            return;
        }
        case 1:
        case 3: {
            // The topic goes after t, overlapping it when t lies above the main idea; it stays
            // where it is when t is level with it.
            const auto placeAfterT = [&] {
                if (t->GetY() != py) {
                    PlaceRelative(pos, t, true, t->GetY() < py, true);
                }
            };
            if (kind == 1 && tRight) {
                if (nL < nR && d != 1 && !left.empty()) {
                    // Finds where the upper right run begins. Going back from the end, topics at y
                    // 5, 8, -6, -3 with py 0 give -3, then -6, and the loop stops at 8, so passed
                    // is the one at -6. It crosses to the left, above left.back().
                    CQMBranchPos* passed = nullptr;
                    for (auto it = right.rbegin(); it != right.rend() && (*it)->GetY() < py; ++it) {
                        passed = *it;
                    }
                    if (passed != nullptr) {
                        PlaceRelative(passed, left.back(), false, ov, false);
                    }
                }
                placeAfterT();
            } else if (kind == 1) {
                if (nR < nL && d != 2 && !left.empty()) {
                    // Searched from the front this time: for y 5, 8, -6, -3 the lower run ends at
                    // 8, and the first left topic goes below that one.
                    CQMBranchPos* passed = nullptr;
                    for (auto it = right.begin(); it != right.end() && (*it)->GetY() > py; ++it) {
                        passed = *it;
                    }
                    if (passed != nullptr) {
                        PlaceRelative(left.front(), passed, true, false, false);
                    }
                }
                PlaceRelative(pos, t, false, true, true);
            } else if (!tRight) {
                // Kind 3 mirrors kind 1 with the sides exchanged: the left is read downwards and
                // the right upwards.
                placeAfterT();
                if (nR < nL && d != 2 && !right.empty()) {
                    CQMBranchPos* passed = nullptr;
                    for (auto it = left.rbegin(); it != left.rend() && (*it)->GetY() < py; ++it) {
                        passed = *it;
                    }
                    if (passed != nullptr) {
                        PlaceRelative(passed, right.back(), false, ov, false);
                    }
                }
            } else {
                PlaceRelative(pos, t, false, true, true);
                if (nL < nR && d != 1 && !right.empty()) {
                    CQMBranchPos* passed = nullptr;
                    for (auto it = left.begin(); it != left.end() && (*it)->GetY() > py; ++it) {
                        passed = *it;
                    }
                    if (passed != nullptr) {
                        PlaceRelative(right.front(), passed, true, false, false);
                    }
                }
            }
            return;
        }
        default:
            return;
    }
}
