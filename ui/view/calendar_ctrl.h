#pragma once
// CZRCalendarCtrl: a framework view that shows one month as 6 weeks by 7 days under a header
// with year and month buttons and a row of weekday letters. The user selects days (click, Shift
// for a range, Ctrl to toggle, drag) or whole weekday columns. A listener colours each day,
// approves every selection change after the fact (a refusal restores the selection as it was)
// and approves month and year changes before they happen. Without a listener no selection
// change stays.
//
// Mouse input runs through seven states: nothing, selecting days, selecting weekdays, and one
// per button held down. The layout is computed once, when the view is attached.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/graphics/brush.h"
#include "ui/graphics/font.h"
#include "ui/graphics/pen.h"
#include "ui/view/view.h"

class CZRCalendarCtrl;

class IZRCalendarCtrlListener {
public:
    virtual ~IZRCalendarCtrlListener() = default;
    // The colour row of a day, 0-3.
    virtual int32_t GetDayKind(CZRCalendarCtrl* ctrl, double date) { return 1; }
    // Asked after the selection changed, with the selection as it was; false restores it.
    virtual bool CanChangeSelection(CZRCalendarCtrl* ctrl, const std::vector<int32_t>& oldWeekdays,
                                    const std::vector<double>& oldDates) {
        return true;
    }
    virtual void OnSelectionChanged(CZRCalendarCtrl* ctrl) {}
    virtual bool CanChangeMonth(CZRCalendarCtrl* ctrl, int32_t oldMonth, int32_t newMonth) {
        return true;
    }
    virtual void OnMonthChanged(CZRCalendarCtrl* ctrl) {}
    virtual bool CanChangeYear(CZRCalendarCtrl* ctrl, int32_t oldYear, int32_t newYear) {
        return true;
    }
    virtual void OnYearChanged(CZRCalendarCtrl* ctrl) {}
};

struct CZRCalendarCtrlCell {
    std::u16string text;  // the day number
    bool selected = false;
    int32_t day = 0;
    int32_t month = 0;
    int32_t year = 0;
    double date = 0.0;    // OLE date
    int32_t weekday = 0;  // the column's weekday item
};

struct CZRCalendarCtrlWeekday {
    std::u16string text;  // one letter
    bool selected = false;
};

// The month model: the shown month, the first day of the week, the colour table and the cells.
struct CZRCalendarCtrlModel {
    int32_t year = 2000;
    int32_t month = 1;
    int32_t firstDayOfWeek = 0;  // 0 Sunday .. 6 Saturday
    // (background, text) for day kinds 0-3 in the shown month, then the same for other months.
    std::array<uint32_t, 16> colors{};
    std::array<CZRCalendarCtrlCell, 42> cells;  // row by row
    std::array<CZRCalendarCtrlWeekday, 7> weekdays;

    CZRCalendarCtrlCell& Cell(int32_t column, int32_t row) { return cells[row * 7 + column]; }
};

// Base of the mouse states; each answers 0 unless it handles the event.
class CZRCStateBase {
public:
    explicit CZRCStateBase(CZRCalendarCtrl* ctrl) : m_ctrl(ctrl) {}
    virtual ~CZRCStateBase() = default;
    virtual int32_t OnLButtonUp(uint32_t flags, double x, double y) { return 0; }
    virtual int32_t OnLButtonDown(uint32_t flags, double x, double y) { return 0; }
    virtual int32_t OnRButtonUp(uint32_t flags, double x, double y) { return 0; }
    virtual int32_t OnRButtonDown(uint32_t flags, double x, double y) { return 0; }
    virtual int32_t OnMouseMove(uint32_t flags, double x, double y) { return 0; }
    virtual int32_t OnLButtonDblClk(uint32_t flags, double x, double y) { return 0; }

protected:
    CZRCalendarCtrl* m_ctrl;
};

class CZRCalendarCtrl : public CZRView {
public:
    // Parts of the layout.
    enum Part : int32_t {
        kPartNone = 0,
        kPartPrevYear = 1,
        kPartNextYear = 2,
        kPartPrevMonth = 3,
        kPartNextMonth = 4,
        kPartHeader = 5,
        kPartWeekdays = 6,
        kPartDays = 7,
        kPartOtherMonthDay = 8,
    };
    // Mouse states.
    enum State : int32_t {
        kStateNothing = 0,
        kStateSelectDays = 1,
        kStateSelectWeekdays = 2,
        kStateDownPrevYear = 3,  // to 6: the buttons 1-4 held down
    };

    CZRCalendarCtrl();
    ~CZRCalendarCtrl() override;

    void SetListener(IZRCalendarCtrlListener* listener) { m_listener = listener; }
    IZRCalendarCtrlListener* GetListener() const { return m_listener; }

    // Shows the date's month and selects the day (other selections stay).
    void SetDate(double date);
    // 0 Sunday .. 6 Saturday; clamped.
    void SetFirstDayOfWeek(int32_t day);
    // Rebuilds the cells (the listener's day kinds may have changed) and redraws.
    void Refresh();
    void ClearSelection();
    // Selected day cells row by row; days selected only through their column are not included.
    void GetSelectedDates(std::vector<double>& dates) const;
    // Weekday numbers (0 Sunday) of the selected columns, in column order.
    void GetSelectedWeekdays(std::vector<int32_t>& weekdays) const;
    // The item of the last hit: a day's date, or a column's weekday number; false for none.
    bool GetCurrentItem(int32_t& weekday, double& date) const;
    void PrevYear();
    void NextYear();
    void PrevMonth();
    void NextMonth();

    // CZRView.
    void Draw(IKVGraphics* graphics, CZRRect updateRect) override;
    // Computes the layout from the client rectangle; the scroll-bar wishes are not passed on.
    void OnAttach() override;
    int32_t OnMouseMove(double x, double y, uint32_t flags) override;
    int32_t OnLButtonDblClk(double x, double y, uint32_t flags) override;
    int32_t OnLButtonDown(double x, double y, uint32_t flags) override;
    int32_t OnLButtonUp(double x, double y, uint32_t flags) override;
    int32_t OnRButtonDown(double x, double y, uint32_t flags) override;
    int32_t OnRButtonUp(double x, double y, uint32_t flags) override;

    // Layout and state, for the states and for tests.
    struct Hit {
        int32_t part = kPartNone;
        int32_t column = -1;
        int32_t row = -1;
    };
    Hit HitTest(double x, double y) const;
    const CZRRect& PartRect(int32_t part) const { return m_layout[part]; }
    CZRRect WeekdayRect(int32_t column) const;
    CZRRect CellRect(int32_t column, int32_t row) const;
    const CZRCalendarCtrlModel& Model() const { return *m_model; }
    int32_t GetState() const { return m_state; }
    int32_t GetHotPart() const { return m_hot; }
    CZRPoint GetAnchor() const { return m_anchor; }
    int32_t GetYear() const { return m_model->year; }
    int32_t GetMonth() const { return m_model->month; }

private:
    friend class CZRCStateNothing;
    friend class CZRCStateStartSel;
    friend class CZRCStateStartSelWeek;
    friend class CZRCStateDownButton;

    // Every change of a selected flag runs inside a bracket; the outermost one asks the
    // listener when something changed and restores the old selection on a refusal.
    class Tracking {
    public:
        explicit Tracking(CZRCalendarCtrl* ctrl);
        ~Tracking();
        Tracking(const Tracking&) = delete;
        Tracking& operator=(const Tracking&) = delete;

    private:
        CZRCalendarCtrl* m_ctrl;
    };
    void OpenBracket();
    void CloseBracket();
    void SetSelected(bool& flag, bool on);

    void SelectDay(int32_t column, int32_t row);
    void ToggleDay(int32_t column, int32_t row);
    void SelectDayRange(int32_t column, int32_t row);
    void SelectWeekday(int32_t column);
    void ToggleWeekday(int32_t column);
    void SelectWeekdayRange(int32_t column);

    void BuildCells();
    void SetHot(int32_t hot);
    void SetState(int32_t state);
    void Redraw();
    bool HasWeekdayAnchor() const { return m_anchor.y == -1 && m_anchor.x >= 0; }
    CZRCStateBase* CurrentState();
    // Month and year changes; the year is asked before anything changes, so a refused year
    // never leaves December or January of the wrong year on show.
    void StepMonth(int32_t delta);
    void StepYear(int32_t delta);
    void DrawArrow(IKVGraphics* g, const CZRRect& button, double offset, bool left,
                   const KV_COLOR& color);

    CKVPen m_pen;
    CKVBrush m_fill;
    CKVBrush m_textBrush;
    CKVFont m_font;
    std::unique_ptr<CZRCalendarCtrlModel> m_model;
    IZRCalendarCtrlListener* m_listener = nullptr;  // not owned
    std::array<CZRRect, 9> m_layout{};
    CZRPoint m_anchor{-1, -1};
    CZRPoint m_current{-1, -1};
    int32_t m_hot = 0;
    int32_t m_state = kStateNothing;
    std::array<std::unique_ptr<CZRCStateBase>, 7> m_states;

    int32_t m_bracketDepth = 0;
    bool m_bracketChanged = false;
    std::vector<int32_t> m_oldWeekdays;
    std::vector<double> m_oldDates;
};
