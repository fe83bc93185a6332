#pragma once
// The logic of the small edit controls: each base owns its window object (edit_implement.h),
// talks to it only through the window interface, parses and formats the value and hears the
// window's key and focus events through its hooks. Numbers are written and read with "." in
// every locale.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/controls/edit_implement.h"

class IQLFormatManager;

namespace hmp::ui {

// The calls the plain and the spin edit pass straight on to their window (Derived::GetWindow()).
template <class Derived, class Owner>
class EditWindowCalls : public Owner {
public:
    virtual void SetText(const std::u16string& text);
    virtual std::u16string GetText() const;
    // The rectangle is normalised first.
    virtual void ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        IZRViewController* view);
    virtual void Hide();
    // The rectangle is normalised first.
    virtual void Move(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void ClickAt(int32_t x, int32_t y);
    virtual void SetSel(int32_t start, int32_t end);
    virtual void SetFont(const CKVFont& font);

private:
    CQLEditImplement* Window() const { return static_cast<const Derived*>(this)->GetWindow(); }
};

}  // namespace hmp::ui

class CQLEditBase : public hmp::ui::EditWindowCalls<CQLEditBase, IQLEditOwner> {
public:
    CQLEditBase(IZRViewController* view, bool border, bool readOnly);
    CQLEditBase(const CQLEditBase&) = delete;
    CQLEditBase& operator=(const CQLEditBase&) = delete;
    ~CQLEditBase() override;

    void OnKillFocus() override {}
    void OnSetFocus() override {}
    bool OnKeyDown(uint32_t flags, int32_t key) override { return false; }

    CQLEditImplement* GetWindow() const { return m_window.get(); }

private:
    std::unique_ptr<CQLEditImplement> m_window;
};

class CQLSpinEditBase : public hmp::ui::EditWindowCalls<CQLSpinEditBase, IQLSpinEditOwner> {
public:
    CQLSpinEditBase(IZRViewController* view, bool border, bool spinButton, bool readOnly);
    // The dialog forms: the window is the object itself.
    explicit CQLSpinEditBase(CQLSpinEditImplement* window);
    CQLSpinEditBase(const CQLSpinEditBase&) = delete;
    CQLSpinEditBase& operator=(const CQLSpinEditBase&) = delete;
    ~CQLSpinEditBase() override;

    void Spin(bool up) override = 0;
    virtual void Display() {}
    // Reads the text into the value; false (value kept) when the text holds no number.
    virtual bool Parse() { return false; }
    // Leaving the field reads what was typed and shows it in the value's own form.
    void OnKillFocus() override;
    void OnSetFocus() override {}
    void Refresh() override { Display(); }
    bool OnKeyDown(uint32_t flags, int32_t key) override { return false; }

    CQLSpinEditImplement* GetWindow() const { return m_window; }

private:
    std::unique_ptr<CQLSpinEditImplement> m_owned;
    CQLSpinEditImplement* m_window = nullptr;
};

extern template class hmp::ui::EditWindowCalls<CQLEditBase, IQLEditOwner>;
extern template class hmp::ui::EditWindowCalls<CQLSpinEditBase, IQLSpinEditOwner>;

// Format kinds of a number edit.
enum QLNumberFormat : int32_t {
    kQLNumberPrintf = 0,
    kQLNumberCost = 1,
    kQLNumberPercent = 2,
};

class CQLNumberEdit : public CQLSpinEditBase {
public:
    CQLNumberEdit(IZRViewController* view, bool border, bool spinButton, bool readOnly);
    explicit CQLNumberEdit(CQLSpinEditImplement* window);
    ~CQLNumberEdit() override;

    // Steps by a power of ten that fits the value: 9 up gives 10, 10 up 20, 10 down 9, 100
    // down 90; below 1, with significant digits set, by the value's last significant place.
    void Spin(bool up) override;
    void Display() override;
    bool Parse() override;
    void SetFormatter(IQLFormatManager* formatter, int32_t formatKind);

    // Stores the value (clamped) and shows it.
    void SetValue(double value);
    // Reads the text first; when it holds no number the old value is shown again.
    double GetValue();
    void SetRange(double minimum, double maximum);
    // 0 turns rounding to significant digits off.
    void SetSignificantDigits(double digits) { m_significantDigits = digits; }
    // One floating-point conversion (%f, %e or %g with flags, width and precision) with any
    // literal text around it; anything else shows the number as "%.1f" would.
    void SetPrintfFormat(std::u16string format) { m_printfFormat = std::move(format); }

    double Value() const { return m_value; }
    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }

private:
    double Clamp(double value) const;

    IQLFormatManager* m_formatter = nullptr;  // not owned
    int32_t m_formatKind = kQLNumberPrintf;
    double m_significantDigits = 0.0;
    double m_value = 0.0;
    double m_minimum = 0.0;
    double m_maximum = 900000000.0;
    std::u16string m_printfFormat = u"%.1f";
};

// Duration units.
enum QLDurationUnit : int32_t {
    kQLMinutes = 0,
    kQLHours = 1,
    kQLDays = 2,
    kQLWeeks = 3,
    kQLMonths = 4,
};

class CQLDurationEdit : public CQLSpinEditBase {
public:
    CQLDurationEdit(IZRViewController* view, bool border, bool spinButton, bool readOnly);
    explicit CQLDurationEdit(CQLSpinEditImplement* window);
    ~CQLDurationEdit() override;

    // One unit up or down.
    void Spin(bool up) override;
    void Display() override;
    // The number, and the unit named anywhere in the text ("mo", "w", "d", "h", "m", tried in
    // that order; the unit stays when none is named).
    bool Parse() override;
    void SetValue(double value, int32_t unit);
    double GetValue();
    int32_t GetUnit() const { return m_unit; }
    void SetRange(double minimum, double maximum);
    void SetFormatter(IQLFormatManager* formatter) { m_formatter = formatter; }

    double Value() const { return m_value; }

private:
    IQLFormatManager* m_formatter = nullptr;  // not owned
    double m_step = 1.0;
    double m_value = 0.0;
    int32_t m_unit = kQLDays;
    double m_minimum = 0.0;
    double m_maximum = 50000.0;
};

class CQLComboEditBase : public IQLEditOwner {
public:
    CQLComboEditBase(IZRViewController* view, bool border, bool disabled, int32_t kind);
    CQLComboEditBase(const CQLComboEditBase&) = delete;
    CQLComboEditBase& operator=(const CQLComboEditBase&) = delete;
    ~CQLComboEditBase() override;

    // Replaces the window with a new one of the kind.
    void CreateEditWindow(IZRViewController* view, bool border, bool disabled, int32_t kind);

    virtual int32_t AddItem(int32_t data, const std::u16string& text);
    virtual void InsertItem(int32_t index, int32_t data, const std::u16string& text);
    virtual void ResetContent();
    virtual void ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        IZRViewController* view);
    virtual void Hide();
    virtual void Move(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void SetFont(const CKVFont& font);
    virtual void SelectByData(int32_t data);
    virtual int32_t GetSelectedData() const;
    virtual void SetTextSelected(const std::u16string& text);
    virtual void SetTextCaretAtEnd(const std::u16string& text);
    virtual std::u16string GetText() const;
    virtual void SetPrefixLength(int32_t length);
    void OnKillFocus() override {}
    void OnSetFocus() override {}
    bool OnKeyDown(uint32_t flags, int32_t key) override { return false; }

    CQLComboEditImplement* GetWindow() const { return m_window.get(); }
    int32_t GetKind() const { return m_kind; }

private:
    std::unique_ptr<CQLComboEditImplement> m_window;
    int32_t m_kind = kQLComboList;
};

class CQLDateTimeBase : public IQLEditOwner {
public:
    CQLDateTimeBase(IZRViewController* view, bool border);
    CQLDateTimeBase(const CQLDateTimeBase&) = delete;
    CQLDateTimeBase& operator=(const CQLDateTimeBase&) = delete;
    ~CQLDateTimeBase() override;

    virtual void SetDate(double oleDate);
    virtual double GetDate() const;
    virtual void ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        IZRViewController* view);
    virtual void Hide();
    virtual void Move(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void SetFont(const CKVFont& font);
    // The date window never reports losing the focus, so leaving it stores nothing.
    void OnKillFocus() override {}
    void OnSetFocus() override {}
    bool OnKeyDown(uint32_t flags, int32_t key) override { return false; }

    CQLDateTimeImplement* GetWindow() const { return m_window.get(); }

private:
    std::unique_ptr<CQLDateTimeImplement> m_window;
};

namespace hmp::ui {

// The number in a text: from its first digit, with a "." and a sign right before that digit
// (".5" is 0.5, "-5" is -5, "Fr.12" is 12); false when the text has no digit.
bool ReadNumber(const std::u16string& text, double* value);
// A printf-style format of one floating-point conversion applied in the C locale.
std::u16string FormatNumber(const std::u16string& format, double value);
// The cost combo's text after a rate unit was chosen: the item's first prefixLength characters,
// the amount with two decimals, a blank unless the rest begins with one, and the rest of the
// item's text ("$12.50 /h", "12.50 $/h" from " $/h").
std::u16string CostComboText(const std::u16string& itemText, int32_t prefixLength, double amount);
// The amount typed into a cost combo: read from the first digit or "."; 0 when there is none.
double CostComboAmount(const std::u16string& text);

}  // namespace hmp::ui
