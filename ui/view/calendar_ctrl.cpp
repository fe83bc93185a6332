/*
 * Shows one month as a grid of 42 day cells with a weekday row and four arrow buttons, and lets
 * the mouse select days and weekdays or step the month and year. Mouse calls go to one of seven
 * state objects chosen by m_state; a press picks the state that handles the moves and the release
 * after it. Selection methods run inside a Tracking bracket, and when the outermost one closes on
 * a change, the listener accepts it or the old selection comes back. BuildCells must run after the
 * shown month, year or first weekday changes.
 */
#include "ui/view/calendar_ctrl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/services/date_time.h"
#include "ui/graphics/graphics.h"
#include "ui/view/view_notifications.h"

namespace {

constexpr double kTolerance = 1e-8;
constexpr uint32_t kCentred = 0x50000;

// Packs red into the low byte and blue into the third: Rgb(0, 120, 215) is 0xD77800.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
    return r | (g << 8) | (b << 16);
}

KV_COLOR Color(uint32_t colorref) {
    return KV_COLOR(0xFF000000u | (colorref & 0xFFFFFFu));
}

std::u16string Number(int32_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// With both keys held neither this nor CtrlAlone answers true, so such a click is handled like one
// without keys.
bool ShiftAlone(uint32_t flags) {
    return (flags & kZRShift) && !(flags & kZRCtrl);
}
bool CtrlAlone(uint32_t flags) {
    return (flags & kZRCtrl) && !(flags & kZRShift);
}

}  // namespace

// ---- the mouse states ----

class CZRCStateNothing : public CZRCStateBase {
public:
    using CZRCStateBase::CZRCStateBase;

    int32_t OnMouseMove(uint32_t flags, double x, double y) override {
        // The arrow parts 1 to 4 double as the m_hot values of a hovered button; 0 means none, so
        // moving to another part takes the highlight away.
        const int32_t part = m_ctrl->HitTest(x, y).part;
        m_ctrl->SetHot(part >= 1 && part <= 4 ? part : 0);
        return 0;
    }

    // The second press of a quick pair arrives as a double click; treating it as a press lets
    // rapid clicks on an arrow step each time.
    int32_t OnLButtonDblClk(uint32_t flags, double x, double y) override {
        return OnLButtonDown(flags, x, y);
    }

    int32_t OnLButtonDown(uint32_t flags, double x, double y) override {
        CZRCalendarCtrl& c = *m_ctrl;
        // Opened before anything changes and closed on return, so the listener is asked once, with
        // the anchor, current item and state already set. If it refuses, CloseBracket puts the
        // state back to nothing, which stops the drag that would have followed.
        CZRCalendarCtrl::Tracking bracket(&c);
        const CZRCalendarCtrl::Hit hit = c.HitTest(x, y);
        c.m_current = {static_cast<double>(hit.column), static_cast<double>(hit.row)};
        c.SetHot(0);
        switch (hit.part) {
            case CZRCalendarCtrl::kPartNone:
                c.m_anchor = {-1, -1};
                c.m_current = {-1, -1};
                break;
            case CZRCalendarCtrl::kPartPrevYear:
            case CZRCalendarCtrl::kPartNextYear:
            case CZRCalendarCtrl::kPartPrevMonth:
            case CZRCalendarCtrl::kPartNextMonth:
                // Parts, states and hot values line up by number: the next month button is part 4,
                // so its state is 6 and its pressed look is hot value 8.
                c.SetState(hit.part + 2);
                c.SetHot(hit.part + 4);
                c.m_anchor = {-1, -1};
                break;
            case CZRCalendarCtrl::kPartHeader:
                c.m_anchor = {-1, -1};
                break;
            case CZRCalendarCtrl::kPartWeekdays: {
                c.SetState(CZRCalendarCtrl::kStateSelectWeekdays);
                bool keepAnchor = false;
                // Shift extends from an existing weekday anchor and keeps it, so several Shift
                // clicks in a row measure from the same start. Without an anchor it acts like a
                // plain click.
                if (ShiftAlone(flags)) {
                    if (c.HasWeekdayAnchor()) {
                        c.SelectWeekdayRange(hit.column);
                        keepAnchor = true;
                    } else {
                        c.SelectWeekday(hit.column);
                    }
                } else if (CtrlAlone(flags)) {
                    c.ToggleWeekday(hit.column);
                } else {
                    c.SelectWeekday(hit.column);
                }
                if (!keepAnchor) {
                    // Row -1 marks the anchor as a weekday, which keeps SelectDayRange from taking
                    // it for a day.
                    c.m_anchor = {static_cast<double>(hit.column), -1};
                }
                break;
            }
            case CZRCalendarCtrl::kPartDays:
            case CZRCalendarCtrl::kPartOtherMonthDay:
                c.SetState(CZRCalendarCtrl::kStateSelectDays);
                if (ShiftAlone(flags)) {
                    // m_anchor is left alone, so later Shift clicks and the drag measure from the
                    // same place.
                    c.SelectDayRange(hit.column, hit.row);
                } else if (CtrlAlone(flags)) {
                    c.ToggleDay(hit.column, hit.row);
                    c.m_anchor = {static_cast<double>(hit.column), static_cast<double>(hit.row)};
                } else {
                    c.SelectDay(hit.column, hit.row);
                    c.m_anchor = {static_cast<double>(hit.column), static_cast<double>(hit.row)};
                }
                break;
            default:
                break;
        }
        return 1;
    }
};

class CZRCStateStartSel : public CZRCStateBase {
public:
    using CZRCStateBase::CZRCStateBase;

    int32_t OnMouseMove(uint32_t flags, double x, double y) override {
        CZRCalendarCtrl& c = *m_ctrl;
        const CZRCalendarCtrl::Hit hit = c.HitTest(x, y);
        // Reacts only on entering another cell, so moves within one cell do not trouble the
        // listener; off the day grid the last range stands.
        if ((hit.part == CZRCalendarCtrl::kPartDays ||
             hit.part == CZRCalendarCtrl::kPartOtherMonthDay) &&
            (hit.column != c.m_current.x || hit.row != c.m_current.y)) {
            // SelectDayRange opens an inner bracket; this outer one holds the listener back until
            // m_current names the new cell, so GetCurrentItem answers with it during the
            // callbacks.
            CZRCalendarCtrl::Tracking bracket(&c);
            c.SelectDayRange(hit.column, hit.row);
            c.m_current = {static_cast<double>(hit.column), static_cast<double>(hit.row)};
        }
        return 1;
    }
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override {
        m_ctrl->SetState(CZRCalendarCtrl::kStateNothing);
        return 1;
    }
};

class CZRCStateStartSelWeek : public CZRCStateBase {
public:
    using CZRCStateBase::CZRCStateBase;

    int32_t OnMouseMove(uint32_t flags, double x, double y) override {
        CZRCalendarCtrl& c = *m_ctrl;
        const CZRCalendarCtrl::Hit hit = c.HitTest(x, y);
        // Without a weekday anchor there is no start to measure from, so the drag changes nothing.
        if (hit.part == CZRCalendarCtrl::kPartWeekdays && c.HasWeekdayAnchor() &&
            hit.column != c.m_current.x) {
            CZRCalendarCtrl::Tracking bracket(&c);
            c.SelectWeekdayRange(hit.column);
            c.m_current = {static_cast<double>(hit.column), -1};
        }
        return 1;
    }
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override {
        m_ctrl->SetState(CZRCalendarCtrl::kStateNothing);
        return 1;
    }
};

// A button held down: pressed while the pointer is over it; released over it, it acts.
class CZRCStateDownButton : public CZRCStateBase {
public:
    CZRCStateDownButton(CZRCalendarCtrl* ctrl, int32_t button)
        : CZRCStateBase(ctrl), m_button(button) {}

    int32_t OnMouseMove(uint32_t flags, double x, double y) override {
        // m_button + 4 is the pressed look. Dragging off the button clears it and coming back sets
        // it again, while the state stays, so the button can still be left before letting go.
        m_ctrl->SetHot(m_ctrl->HitTest(x, y).part == m_button ? m_button + 4 : 0);
        return 1;
    }
    int32_t OnLButtonUp(uint32_t flags, double x, double y) override {
        CZRCalendarCtrl& c = *m_ctrl;
        // Taken from m_hot, so the last move and not the release position decides whether the
        // button acts.
        const bool inside = c.m_hot == m_button + 4;
        // Back to nothing before Act, so a listener called from there finds the control out of the
        // button state.
        c.SetState(CZRCalendarCtrl::kStateNothing);
        if (inside) {
            Act();
        }
        // The released button shows as hovered only when the pointer is still over it.
        c.SetHot(inside ? m_button : 0);
        return 1;
    }

protected:
    virtual void Act() = 0;

private:
    int32_t m_button;
};

class CZRCStateDownPrevYear : public CZRCStateDownButton {
public:
    // The number is the part HitTest reports for this arrow; the state's index in m_states is two
    // higher.
    explicit CZRCStateDownPrevYear(CZRCalendarCtrl* c) : CZRCStateDownButton(c, 1) {}
    void Act() override { m_ctrl->PrevYear(); }
};
class CZRCStateDownNextYear : public CZRCStateDownButton {
public:
    explicit CZRCStateDownNextYear(CZRCalendarCtrl* c) : CZRCStateDownButton(c, 2) {}
    void Act() override { m_ctrl->NextYear(); }
};
class CZRCStateDownPrevMonth : public CZRCStateDownButton {
public:
    explicit CZRCStateDownPrevMonth(CZRCalendarCtrl* c) : CZRCStateDownButton(c, 3) {}
    void Act() override { m_ctrl->PrevMonth(); }
};
class CZRCStateDownNextMonth : public CZRCStateDownButton {
public:
    explicit CZRCStateDownNextMonth(CZRCalendarCtrl* c) : CZRCStateDownButton(c, 4) {}
    void Act() override { m_ctrl->NextMonth(); }
};

// ---- the control ----

CZRCalendarCtrl::CZRCalendarCtrl()
    : m_pen(KV_COLOR(0xFF000000u), 1.0, hmp::ui::kPenSolid),
      m_fill(hmp::ui::kBrushSolid, 0xFFFFFFFFu, 0xFFFFFFFFu),
      m_textBrush(hmp::ui::kBrushSolid, 0xFF000000u, 0xFF000000u),
      m_font(u"Arial", 11.0, 0, hmp::ui::kUnitWorld),
      m_model(std::make_unique<CZRCalendarCtrlModel>()) {
    // Draw reads these as pairs, at index 0 or 8 plus twice the kind, so the order and the count
    // of 16 must stay.
    m_model->colors = {// shown month: (background, text) for kinds 0-3
                       Rgb(0, 0, 255), Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(0, 0, 0),
                       Rgb(155, 155, 155), Rgb(0, 0, 0), Rgb(200, 200, 200), Rgb(0, 0, 0),
                       // other months
                       Rgb(0, 0, 255), Rgb(255, 255, 255), Rgb(255, 255, 255), Rgb(150, 150, 150),
                       Rgb(155, 155, 155), Rgb(200, 200, 200), Rgb(200, 200, 200),
                       Rgb(150, 150, 150)};
    CZRDateTime today;
    today.SetToToday();
    m_model->year = today.year;
    m_model->month = today.month;
    // Each index must equal the number given to SetState: 0 idle, 1 dragging over days, 2 dragging
    // over weekdays, 3 to 6 a held arrow, reached as its part plus 2.
    m_states[0] = std::make_unique<CZRCStateNothing>(this);
    m_states[1] = std::make_unique<CZRCStateStartSel>(this);
    m_states[2] = std::make_unique<CZRCStateStartSelWeek>(this);
    m_states[3] = std::make_unique<CZRCStateDownPrevYear>(this);
    m_states[4] = std::make_unique<CZRCStateDownNextYear>(this);
    m_states[5] = std::make_unique<CZRCStateDownPrevMonth>(this);
    m_states[6] = std::make_unique<CZRCStateDownNextMonth>(this);
    BuildCells();
}

CZRCalendarCtrl::~CZRCalendarCtrl() = default;

// ---- cells ----

void CZRCalendarCtrl::BuildCells() {
    CZRCalendarCtrlModel& m = *m_model;
    // Selections follow their dates through a rebuild.
    std::vector<double> selected;
    for (const CZRCalendarCtrlCell& cell : m.cells) {
        if (cell.selected) {
            selected.push_back(std::floor(cell.date));
        }
    }
    CZRDateTime first;
    first.year = m.year;
    first.month = m.month;
    first.day = 1;
    // The grid starts on the latest first-day-of-week that is not after the last day of the
    // previous month, so at least one day of that month shows. For March 2024 that last day is
    // Thursday 29 February; with Sunday (0) first the offset is 4 and the grid starts on 25
    // February.
    const double lastOfPrevious = first.ToOleDate() - 1.0;
    CZRDateTime last;
    last.FromOleDate(lastOfPrevious);
    int32_t offset = last.dayOfWeek - m.firstDayOfWeek;
    // With Friday (5) first the same month gives 4 - 5 = -1, which wraps to 6, and the grid starts
    // on Friday 23 February.
    if (offset < 0) {
        offset += 7;
    }
    double date = lastOfPrevious - offset;
    // The first of the month lands on index 1 to 7, so even 31 days end by index 37 and the 42
    // cells hold the whole month.
    for (int32_t i = 0; i < 42; ++i, date += 1.0) {
        CZRCalendarCtrlCell& cell = m.cells[i];
        CZRDateTime d;
        d.FromOleDate(date);
        cell.date = date;
        cell.day = d.day;
        cell.month = d.month;
        cell.year = d.year;
        cell.text = Number(d.day);
        cell.weekday = i % 7;
        // A selected date that is not among the new 42 days is dropped here, and with no bracket
        // open the listener is not asked.
        cell.selected = std::find(selected.begin(), selected.end(), date) != selected.end();
    }
    static constexpr char16_t kLetters[] = u"SMTWTFS";
    for (int32_t i = 0; i < 7; ++i) {
        // Letter 0 is Sunday. With Monday (1) first, column 0 shows letter 1 and column 6 wraps to
        // letter 0.
        m.weekdays[i].text = std::u16string(1, kLetters[(i + m.firstDayOfWeek) % 7]);
    }
}

void CZRCalendarCtrl::SetDate(double date) {
    CZRDateTime d;
    d.FromOleDate(date);
    m_model->year = d.year;
    m_model->month = d.month;
    BuildCells();
    Redraw();
    for (int32_t i = 0; i < 42; ++i) {
        CZRCalendarCtrlCell& cell = m_model->cells[i];
        if (cell.day == d.day && cell.month == d.month && cell.year == d.year) {
            m_current = {static_cast<double>(i % 7), static_cast<double>(i / 7)};
            // Adds the day to the selection; other selected days in the grid stay. The listener
            // may refuse, and the month shown and m_current keep their new values then.
            Tracking bracket(this);
            SetSelected(cell.selected, true);
            break;
        }
    }
}

void CZRCalendarCtrl::SetFirstDayOfWeek(int32_t day) {
    // BuildCells adds 7 at most once, so the first day has to stay within a single week.
    m_model->firstDayOfWeek = std::clamp(day, 0, 6);
    BuildCells();
    Redraw();
}

void CZRCalendarCtrl::Refresh() {
    BuildCells();
    Redraw();
}

void CZRCalendarCtrl::ClearSelection() {
    Tracking bracket(this);
    for (CZRCalendarCtrlCell& cell : m_model->cells) {
        SetSelected(cell.selected, false);
    }
    for (CZRCalendarCtrlWeekday& item : m_model->weekdays) {
        SetSelected(item.selected, false);
    }
}

void CZRCalendarCtrl::GetSelectedDates(std::vector<double>& dates) const {
    dates.clear();
    for (const CZRCalendarCtrlCell& cell : m_model->cells) {
        if (cell.selected) {
            dates.push_back(cell.date);
        }
    }
}

void CZRCalendarCtrl::GetSelectedWeekdays(std::vector<int32_t>& weekdays) const {
    weekdays.clear();
    for (int32_t i = 0; i < 7; ++i) {
        if (m_model->weekdays[i].selected) {
            weekdays.push_back((i + m_model->firstDayOfWeek) % 7);
        }
    }
}

bool CZRCalendarCtrl::GetCurrentItem(int32_t& weekday, double& date) const {
    weekday = -1;
    date = 0.0;
    const int32_t column = static_cast<int32_t>(m_current.x);
    const int32_t row = static_cast<int32_t>(m_current.y);
    // Row -1 with a valid column means a weekday, rows 0 to 5 mean a day, and column -1 means
    // nothing is current. Only one output is filled; the other keeps -1 or 0.
    if (column < 0 || column > 6 || row > 5) {
        return false;
    }
    if (row < 0) {
        weekday = (column + m_model->firstDayOfWeek) % 7;
    } else {
        date = m_model->cells[row * 7 + column].date;
    }
    return true;
}

// ---- selection tracking ----

CZRCalendarCtrl::Tracking::Tracking(CZRCalendarCtrl* ctrl) : m_ctrl(ctrl) {
    m_ctrl->OpenBracket();
}
CZRCalendarCtrl::Tracking::~Tracking() {
    m_ctrl->CloseBracket();
}

void CZRCalendarCtrl::OpenBracket() {
    // Only the outermost bracket takes the snapshot, so a handler can wrap selection methods that
    // open their own and still compare with the state before the first change.
    if (m_bracketDepth++ == 0) {
        m_bracketChanged = false;
        GetSelectedWeekdays(m_oldWeekdays);
        GetSelectedDates(m_oldDates);
    }
}

void CZRCalendarCtrl::CloseBracket() {
    // Inner brackets, and brackets in which no flag changed, end without a question to the
    // listener.
    if (--m_bracketDepth > 0 || !m_bracketChanged) {
        return;
    }
    m_bracketChanged = false;
    // The flags have already changed when the listener is asked, so it can read the new selection
    // from the control and the old one from the arguments. With no listener the change is undone
    // as well.
    if (m_listener != nullptr && m_listener->CanChangeSelection(this, m_oldWeekdays, m_oldDates)) {
        m_listener->OnSelectionChanged(this);
        Redraw();
        return;
    }
    for (int32_t i = 0; i < 7; ++i) {
        const int32_t weekday = (i + m_model->firstDayOfWeek) % 7;
        m_model->weekdays[i].selected =
            std::find(m_oldWeekdays.begin(), m_oldWeekdays.end(), weekday) != m_oldWeekdays.end();
    }
    for (CZRCalendarCtrlCell& cell : m_model->cells) {
        const double day = std::trunc(cell.date);
        cell.selected = std::any_of(m_oldDates.begin(), m_oldDates.end(),
                                    [day](double d) { return std::trunc(d) == day; });
    }
    // Ends a drag in progress; otherwise the next move would try to extend the refused selection.
    SetState(kStateNothing);
    Redraw();
}

// Call this inside an open bracket: opening an outermost one clears m_bracketChanged, so a change
// noted outside would be lost. Setting a flag to the value it already has counts as no change.
void CZRCalendarCtrl::SetSelected(bool& flag, bool on) {
    if (flag != on) {
        flag = on;
        m_bracketChanged = true;
    }
}

void CZRCalendarCtrl::SelectDay(int32_t column, int32_t row) {
    Tracking bracket(this);
    for (int32_t i = 0; i < 42; ++i) {
        SetSelected(m_model->cells[i].selected, i == row * 7 + column);
    }
    for (CZRCalendarCtrlWeekday& item : m_model->weekdays) {
        SetSelected(item.selected, false);
    }
}

void CZRCalendarCtrl::ToggleDay(int32_t column, int32_t row) {
    Tracking bracket(this);
    bool& flag = m_model->Cell(column, row).selected;
    SetSelected(flag, !flag);
}

void CZRCalendarCtrl::SelectDayRange(int32_t column, int32_t row) {
    Tracking bracket(this);
    const int32_t to = row * 7 + column;
    const bool anchored = m_anchor.x >= 0 && m_anchor.y >= 0;
    // The range counts cells in reading order, not as a rectangle: an anchor at column 2, row 1 is
    // index 9 and a target at column 4, row 0 is index 4, so cells 4 to 9 are selected. Without a
    // day anchor the range is the target alone.
    const int32_t from =
        anchored ? static_cast<int32_t>(m_anchor.y) * 7 + static_cast<int32_t>(m_anchor.x) : to;
    const int32_t low = std::min(from, to);
    const int32_t high = std::max(from, to);
    for (int32_t i = 0; i < 42; ++i) {
        SetSelected(m_model->cells[i].selected, i >= low && i <= high);
    }
}

void CZRCalendarCtrl::SelectWeekday(int32_t column) {
    Tracking bracket(this);
    for (int32_t i = 0; i < 7; ++i) {
        SetSelected(m_model->weekdays[i].selected, i == column);
    }
    for (CZRCalendarCtrlCell& cell : m_model->cells) {
        SetSelected(cell.selected, false);
    }
}

void CZRCalendarCtrl::ToggleWeekday(int32_t column) {
    Tracking bracket(this);
    bool& flag = m_model->weekdays[column].selected;
    SetSelected(flag, !flag);
}

void CZRCalendarCtrl::SelectWeekdayRange(int32_t column) {
    Tracking bracket(this);
    // Works in both directions: dragging from column 5 back to 2 selects columns 2 to 5.
    const int32_t from = HasWeekdayAnchor() ? static_cast<int32_t>(m_anchor.x) : column;
    const int32_t low = std::min(from, column);
    const int32_t high = std::max(from, column);
    for (int32_t i = 0; i < 7; ++i) {
        SetSelected(m_model->weekdays[i].selected, i >= low && i <= high);
    }
}

// ---- navigation ----

void CZRCalendarCtrl::StepYear(int32_t delta) {
    const int32_t year = m_model->year;
    // Asked before the model changes, so a refusal leaves nothing to undo; without a listener the
    // step is allowed.
    if (m_listener != nullptr && !m_listener->CanChangeYear(this, year, year + delta)) {
        return;
    }
    m_model->year = year + delta;
    BuildCells();
    Redraw();
    if (m_listener != nullptr) {
        m_listener->OnYearChanged(this);
    }
}

void CZRCalendarCtrl::StepMonth(int32_t delta) {
    const int32_t month = m_model->month;
    const int32_t year = m_model->year;
    int32_t newMonth = month + delta;
    int32_t yearDelta = 0;
    // Written for steps of one month: December + 1 is 13 and becomes January with the year up one;
    // January - 1 is 0 and becomes December with the year down one.
    if (newMonth < 1) {
        newMonth = 12;
        yearDelta = -1;
    } else if (newMonth > 12) {
        newMonth = 1;
        yearDelta = 1;
    }
    if (m_listener != nullptr && !m_listener->CanChangeMonth(this, month, newMonth)) {
        return;
    }
    // Both questions come before the first write, so a refused year keeps the month as well.
    if (yearDelta != 0 && m_listener != nullptr &&
        !m_listener->CanChangeYear(this, year, year + yearDelta)) {
        return;
    }
    m_model->month = newMonth;
    m_model->year = year + yearDelta;
    BuildCells();
    Redraw();
    if (m_listener != nullptr) {
        m_listener->OnMonthChanged(this);
        if (yearDelta != 0) {
            m_listener->OnYearChanged(this);
        }
    }
}

void CZRCalendarCtrl::PrevYear() {
    StepYear(-1);
}
void CZRCalendarCtrl::NextYear() {
    StepYear(1);
}
void CZRCalendarCtrl::PrevMonth() {
    StepMonth(-1);
}
void CZRCalendarCtrl::NextMonth() {
    StepMonth(1);
}

// ---- layout and hit test ----

void CZRCalendarCtrl::OnAttach() {
    const CZRRect client = GetClientRect();
    const double w = client.right - client.left;
    const double h = client.bottom - client.top;
    m_layout[kPartNone] = CZRRect(0, 0, 0, 0);
    // The arrows keep fixed places at both ends of the header: in a client 200 wide, previous year
    // covers x 2 to 17 and next year 182 to 197.
    m_layout[kPartPrevYear] = CZRRect(2, 2, 17, 17);
    m_layout[kPartNextYear] = CZRRect(w - 18, 2, w - 3, 17);
    m_layout[kPartPrevMonth] = CZRRect(18, 2, 33, 17);
    m_layout[kPartNextMonth] = CZRRect(w - 34, 2, w - 19, 17);
    m_layout[kPartHeader] = CZRRect(0, 0, w - 1, 19);
    m_layout[kPartWeekdays] = CZRRect(0, 20, w - 1, 39);
    m_layout[kPartDays] = CZRRect(0, 40, w - 1, h - 1);
    m_layout[kPartOtherMonthDay] = m_layout[kPartDays];
}

CZRCalendarCtrl::Hit CZRCalendarCtrl::HitTest(double x, double y) const {
    Hit hit;
    // The first match wins, and the arrows have lower numbers than the header that contains them;
    // the other way round they could not be hit. The bands lie one unit apart, so a y of 19.5
    // matches no part.
    for (int32_t part = 0; part <= 8; ++part) {
        const CZRRect& r = m_layout[part];
        if (x >= r.left - kTolerance && x <= r.right + kTolerance && y >= r.top - kTolerance &&
            y <= r.bottom + kTolerance) {
            hit.part = part;
            break;
        }
    }
    const CZRRect& r = m_layout[hit.part];
    const double width = r.right - r.left;
    const double height = r.bottom - r.top;
    if (hit.part == kPartWeekdays && width > 0) {
        // In a row 140 wide, x = 45 gives 45 * 7 / 140 = 2.25, column 2. The right edge itself
        // gives 7 and is clamped to 6.
        hit.column = std::clamp(static_cast<int32_t>((x - r.left) * 7 / width), 0, 6);
        hit.row = -1;
    } else if (hit.part == kPartDays && width > 0 && height > 0) {
        hit.column = std::clamp(static_cast<int32_t>((x - r.left) * 7 / width), 0, 6);
        hit.row = std::clamp(static_cast<int32_t>((y - r.top) * 6 / height), 0, 5);
        // Days of the neighbouring months get a part of their own but keep their column and row,
        // so they can be selected like the others.
        if (m_model->Cell(hit.column, hit.row).month != m_model->month) {
            hit.part = kPartOtherMonthDay;
        }
    }
    return hit;
}

CZRRect CZRCalendarCtrl::WeekdayRect(int32_t column) const {
    const CZRRect& r = m_layout[kPartWeekdays];
    const double width = r.right - r.left;
    // Leaves one unit of gap before each column but the first: in a row 140 wide, column 2 runs
    // from 41 to 60.
    const double left = r.left + width * column / 7 + (column > 0 ? 1 : 0);
    return CZRRect(left, r.top, r.left + width * (column + 1) / 7, r.bottom);
}

CZRRect CZRCalendarCtrl::CellRect(int32_t column, int32_t row) const {
    const CZRRect& r = m_layout[kPartDays];
    const double width = r.right - r.left;
    const double height = r.bottom - r.top;
    return CZRRect(r.left + width * column / 7, r.top + height * row / 6,
                   r.left + width * (column + 1) / 7, r.top + height * (row + 1) / 6);
}

// ---- mouse ----

CZRCStateBase* CZRCalendarCtrl::CurrentState() {
    // An unknown number falls back to the idle state instead of indexing past m_states.
    if (m_state < 0 || m_state > 6) {
        m_state = kStateNothing;
    }
    return m_states[m_state].get();
}

int32_t CZRCalendarCtrl::OnMouseMove(double x, double y, uint32_t flags) {
    return CurrentState()->OnMouseMove(flags, x, y);
}
int32_t CZRCalendarCtrl::OnLButtonDblClk(double x, double y, uint32_t flags) {
    return CurrentState()->OnLButtonDblClk(flags, x, y);
}
int32_t CZRCalendarCtrl::OnLButtonDown(double x, double y, uint32_t flags) {
    return CurrentState()->OnLButtonDown(flags, x, y);
}
int32_t CZRCalendarCtrl::OnLButtonUp(double x, double y, uint32_t flags) {
    return CurrentState()->OnLButtonUp(flags, x, y);
}
int32_t CZRCalendarCtrl::OnRButtonDown(double x, double y, uint32_t flags) {
    return CurrentState()->OnRButtonDown(flags, x, y);
}
int32_t CZRCalendarCtrl::OnRButtonUp(double x, double y, uint32_t flags) {
    return CurrentState()->OnRButtonUp(flags, x, y);
}

void CZRCalendarCtrl::SetHot(int32_t hot) {
    if (m_hot != hot) {
        m_hot = hot;
        Redraw();
    }
}

void CZRCalendarCtrl::SetState(int32_t state) {
    m_state = state;
}

void CZRCalendarCtrl::Redraw() {
    InvalidateAll();
}

// ---- painting ----

void CZRCalendarCtrl::DrawArrow(IKVGraphics* g, const CZRRect& button, double offset, bool left,
                                const KV_COLOR& color) {
    // The glyphs are given for an arrow 2 units from the button's left edge.
    const double x = button.left + offset - 2;
    const double y = button.top;
    // Each arrow is 3 wide and 6 high and starts offset units from the button's left edge, so
    // offsets 2 and 6 put the two year arrows side by side at 2 to 5 and 6 to 9.
    const CZRPoint right[3] = {{x + 2, y + 2}, {x + 5, y + 5}, {x + 2, y + 8}};
    const CZRPoint leftward[3] = {{x + 5, y + 2}, {x + 2, y + 5}, {x + 5, y + 8}};
    g->BeginPath();
    g->AddPolyline(left ? leftward : right, 3);
    g->EndFigure(true);
    // Draw shares m_fill, so it has to set the brush again before its next fill. The outline uses
    // m_pen as the caller left it.
    m_fill = CKVBrush(hmp::ui::kBrushSolid, color, color);
    g->FillAndStrokePath(m_pen, m_fill);
}

void CZRCalendarCtrl::Draw(IKVGraphics* g, CZRRect updateRect) {
    if (g == nullptr) {
        return;
    }
    IZRViewService* service = GetViewService();
    auto system = [service](int32_t which) -> uint32_t {
        static constexpr uint32_t kDefaults[4] = {Rgb(255, 255, 255), Rgb(0, 120, 215),
                                                  Rgb(0, 0, 0), Rgb(255, 255, 255)};
        return service != nullptr ? service->GetSystemColor(which) : kDefaults[which];
    };
    auto raised = [service, g](const CZRRect& r) {
        if (service != nullptr) {
            service->DrawRaisedBox(g, r, 0);
        }
    };
    auto solid = [](uint32_t colorref) {
        return CKVBrush(hmp::ui::kBrushSolid, Color(colorref), Color(colorref));
    };

    // 1. Background.
    m_pen.color = Color(Rgb(150, 150, 150));
    m_fill = solid(system(0));
    updateRect.Normalize();
    g->BeginPath();
    g->AddRect(updateRect);
    g->FillPath(m_fill);

    // 2-3. Header and buttons.
    raised(m_layout[kPartHeader]);
    for (int32_t button : {kPartPrevYear, kPartPrevMonth, kPartNextMonth, kPartNextYear}) {
        const CZRRect& r = m_layout[button];
        // Hovered (1 to 4) and pressed (5 to 8) buttons are lit alike.
        const bool lit = m_hot == button || m_hot == button + 4;
        if (lit) {
            raised(r);
        }
        const KV_COLOR glyph = Color(lit ? Rgb(0, 255, 0) : Rgb(192, 192, 192));
        const bool left = button == kPartPrevYear || button == kPartPrevMonth;
        if (button == kPartPrevYear || button == kPartNextYear) {
            DrawArrow(g, r, 2, left, glyph);
            DrawArrow(g, r, 6, left, glyph);
        } else {
            DrawArrow(g, r, 4, left, glyph);
        }
    }

    // 4. Month and year.
    const CZRRect& header = m_layout[kPartHeader];
    const std::u16string title = Number(m_model->month) + u"-" + Number(m_model->year);
    m_textBrush = solid(system(2));
    g->DrawTextBox(header.left, header.top, header.right - header.left, header.bottom - header.top,
                   title.c_str(), -1, m_font, m_textBrush, kCentred);

    // 5. Weekday letters.
    for (int32_t i = 0; i < 7; ++i) {
        const CZRCalendarCtrlWeekday& item = m_model->weekdays[i];
        const CZRRect r = WeekdayRect(i);
        if (item.selected) {
            raised(r);
        }
        m_textBrush = solid(system(item.selected ? 3 : 2));
        g->DrawTextBox(r.left, r.top, r.right - r.left, r.bottom - r.top, item.text.c_str(), -1,
                       m_font, m_textBrush, kCentred);
    }

    // 6. Days.
    m_pen.color = Color(Rgb(0, 0, 0));
    for (int32_t i = 0; i < 42; ++i) {
        const CZRCalendarCtrlCell& cell = m_model->cells[i];
        uint32_t background = 0;
        uint32_t text = 0;
        // A selected weekday shows its whole column as selected, but the cells' own flags are not
        // touched, so GetSelectedDates does not list them for it.
        if (cell.selected || m_model->weekdays[cell.weekday].selected) {
            background = system(1);
            text = system(3);
        } else {
            // Only days not shown as selected ask the listener for a kind. An answer outside 0 to
            // 3 would pick wrong colours or run off the table, so it becomes 1, the kind used
            // without a listener.
            int32_t kind = m_listener != nullptr ? m_listener->GetDayKind(this, cell.date) : 1;
            if (kind < 0 || kind > 3) {
                kind = 1;
            }
            // Kind 2 in another month gives 8 + 4 = 12: the background is at index 12 and the text
            // at 13.
            const size_t base = (cell.month == m_model->month ? 0 : 8) + 2 * kind;
            background = m_model->colors[base];
            text = m_model->colors[base + 1];
        }
        CZRRect r = CellRect(i % 7, i / 7);
        m_fill = solid(background);
        g->BeginPath();
        g->AddRect(r);
        g->FillAndStrokePath(m_pen, m_fill);
        m_textBrush = solid(text);
        g->DrawTextBox(r.left, r.top, r.right - r.left, r.bottom - r.top, cell.text.c_str(), -1,
                       m_font, m_textBrush, kCentred);
    }
}
