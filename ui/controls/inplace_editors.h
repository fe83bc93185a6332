#pragma once
// The in-place editors of the grids: one template per kind of value, instantiated on a row-data
// class T and bound to one getter and one setter of T (member function pointers or any callable
// taking the row). Each is an editor of the in-place protocol and one edit control: the
// control's key-down hook becomes the editor's OnKey (Enter commits, Escape cancels) and its
// lost-focus hook commits, so clicking elsewhere stores like Enter (the date editor never
// reports losing the focus). A row of another class than T loads and stores nothing.
//
// Every kind is CQLInplaceBoundEdit with two hooks: ShowValue shows a value the getter gave,
// ReadValue turns the control's content into the value handed to the setter (starting from the
// row's current value, so whatever the control cannot say is kept).

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "reports/format_manager.h"
#include "ui/controls/edit_base.h"
#include "ui/controls/inplace_edit_base.h"

// A duration as its editor shows it.
struct QLDurationValue {
    double value = 0.0;
    int32_t unit = kQLDays;
};

// An amount with the item data of its rate unit (-1 none); the rate units are listed only for
// an amount per time.
struct QLCostValue {
    double amount = 0.0;
    int32_t unitData = -1;
    bool perTime = false;
};

namespace hmp::ui {

// The upper case of a typed character (simple case mapping).
char16_t UpperCase(uint32_t character);
// The first letter of a text in upper case; 0 for an empty text.
char16_t UpperInitial(const std::u16string& text);
// The list items of a cost editor: for each rate unit the currency symbol, "/" and the unit,
// with the blank the currency position puts beside the symbol, and how many leading
// characters of an item go before the amount.
struct CostUnitItems {
    std::u16string texts[CQLFormatManager::kUnitCount];
    int32_t prefixLength = 0;
};
CostUnitItems MakeCostUnitItems(const IQLFormatManager& formats);

}  // namespace hmp::ui

template <class T, class Control>
class CQLInplaceEditOf : public CZRCustomInplaceEdit, public Control {
public:
    template <class... ControlArgs>
    explicit CQLInplaceEditOf(IZRViewController* view, ControlArgs&&... args)
        : Control(view, std::forward<ControlArgs>(args)...), m_view(view) {}

    void SetEditFont(const CKVFont& font) override { Control::SetFont(font); }
    void Detach() override { Control::Hide(); }
    bool OnKeyDown(uint32_t flags, int32_t key) override { return OnKey(flags, key); }
    void OnKillFocus() override { Commit(); }

protected:
    T* Row() const { return dynamic_cast<T*>(GetData()); }
    void Show(const ZRIntRect& cell) {
        const ZRIntRect r = Normalized(cell);
        Control::ShowAt(r.left, r.top, r.right, r.bottom, m_view);
    }

private:
    IZRViewController* m_view;
};

template <class T, class Control, class V>
class CQLInplaceBoundEdit : public CQLInplaceEditOf<T, Control> {
public:
    using Getter = std::function<V(const T&)>;
    using Setter = std::function<void(T&, const V&)>;

    template <class... ControlArgs>
    CQLInplaceBoundEdit(IZRViewController* view, Getter getter, Setter setter,
                        ControlArgs&&... args)
        : CQLInplaceEditOf<T, Control>(view, std::forward<ControlArgs>(args)...),
          m_get(std::move(getter)),
          m_set(std::move(setter)) {}

    void LoadValue() override {
        if (T* row = this->Row()) {
            ShowValue(m_get(*row));
        }
    }
    void StoreValue() override {
        if (T* row = this->Row()) {
            V value = m_get(*row);
            if (ReadValue(value)) {
                m_set(*row, value);
            }
        }
    }

protected:
    virtual void ShowValue(const V& value) = 0;
    // The row's current value in, the value to store out; false stores nothing.
    virtual bool ReadValue(V& value) = 0;

private:
    Getter m_get;
    Setter m_set;
};

// The text kinds open with the loaded text all selected; a typed character that replaces it
// leaves the caret after it. Number kinds take only a digit as a replacement, the name kind
// any character from "0" up.
template <class T, class Control, class V, bool kDigitsReplace>
class CQLInplaceTextEditOf : public CQLInplaceBoundEdit<T, Control, V> {
public:
    using CQLInplaceBoundEdit<T, Control, V>::CQLInplaceBoundEdit;

    void OpenAt(const ZRIntRect& cell, int32_t x, int32_t y) override {
        this->Show(cell);
        Control::SetSel(0, -1);
    }
    void OpenWithChar(const ZRIntRect& cell, uint32_t character) override {
        this->Show(cell);
        const bool replaces = kDigitsReplace ? character >= u'0' && character <= u'9'
                                             : CZRCustomInplaceEdit::ReplacesText(character);
        if (replaces) {
            Control::SetText(std::u16string(1, static_cast<char16_t>(character)));
            Control::SetSel(1, 1);
        } else {
            Control::SetSel(0, -1);
        }
    }
};

template <class T>
class CQLInplaceEditForName : public CQLInplaceTextEditOf<T, CQLEditBase, std::u16string, false> {
public:
    using Base = CQLInplaceTextEditOf<T, CQLEditBase, std::u16string, false>;

    CQLInplaceEditForName(IZRViewController* view, typename Base::Getter getter,
                          typename Base::Setter setter, bool border = false)
        : Base(view, std::move(getter), std::move(setter), border, false) {}

protected:
    void ShowValue(const std::u16string& value) override { this->SetText(value); }
    bool ReadValue(std::u16string& value) override {
        value = this->GetText();
        return true;
    }
};

// Text without a number stores the last valid value again; a number outside the limits is
// clamped to them.
template <class T>
class CQLInplaceEditForNumber : public CQLInplaceTextEditOf<T, CQLNumberEdit, double, true> {
public:
    using Base = CQLInplaceTextEditOf<T, CQLNumberEdit, double, true>;

    CQLInplaceEditForNumber(IZRViewController* view, typename Base::Getter getter,
                            typename Base::Setter setter, bool spinButton = true)
        : Base(view, std::move(getter), std::move(setter), false, spinButton, false) {}

protected:
    void ShowValue(const double& value) override { this->SetValue(value); }
    bool ReadValue(double& value) override {
        value = this->GetValue();
        return true;
    }
};

template <class T>
class CQLInplaceEditForDuration
    : public CQLInplaceTextEditOf<T, CQLDurationEdit, QLDurationValue, true> {
public:
    using Base = CQLInplaceTextEditOf<T, CQLDurationEdit, QLDurationValue, true>;

    CQLInplaceEditForDuration(IZRViewController* view, typename Base::Getter getter,
                              typename Base::Setter setter, bool spinButton = true)
        : Base(view, std::move(getter), std::move(setter), false, spinButton, false) {}

    // Without a row the editor shows 0 days.
    void LoadValue() override {
        if (this->GetData() == nullptr) {
            this->SetValue(0.0, kQLDays);
            return;
        }
        Base::LoadValue();
    }

protected:
    void ShowValue(const QLDurationValue& value) override {
        this->SetValue(value.value, value.unit);
    }
    bool ReadValue(QLDurationValue& value) override {
        value.value = this->GetValue();
        value.unit = this->GetUnit();
        return true;
    }
};

// The date editor opens showing the loaded date; a typed character is ignored.
template <class T>
class CQLInplaceEditForTime : public CQLInplaceBoundEdit<T, CQLDateTimeBase, double> {
public:
    using Base = CQLInplaceBoundEdit<T, CQLDateTimeBase, double>;

    CQLInplaceEditForTime(IZRViewController* view, typename Base::Getter getter,
                          typename Base::Setter setter, bool border = false)
        : Base(view, std::move(getter), std::move(setter), border) {}

    void OpenAt(const ZRIntRect& cell, int32_t x, int32_t y) override { this->Show(cell); }
    void OpenWithChar(const ZRIntRect& cell, uint32_t character) override { this->Show(cell); }
    // The date window does not report losing the focus; should one do so, nothing is stored.
    void OnKillFocus() override {}

protected:
    void ShowValue(const double& value) override { this->SetDate(value); }
    bool ReadValue(double& value) override {
        value = this->GetDate();
        return true;
    }
};

// A combo editor opens with the current choice and by default ignores the typed character.
template <class T, class V>
class CQLInplaceComboEditOf : public CQLInplaceBoundEdit<T, CQLComboEditBase, V> {
public:
    using Base = CQLInplaceBoundEdit<T, CQLComboEditBase, V>;

    CQLInplaceComboEditOf(IZRViewController* view, typename Base::Getter getter,
                          typename Base::Setter setter, bool border, int32_t kind)
        : Base(view, std::move(getter), std::move(setter), border, false, kind) {}

    void OpenAt(const ZRIntRect& cell, int32_t x, int32_t y) override { this->Show(cell); }
    void OpenWithChar(const ZRIntRect& cell, uint32_t character) override { this->Show(cell); }
};

// An amount with a rate unit. The rate units are listed while the loaded value is per time;
// the text shows the format manager's cost (or rate) text. On storing, the number in the text
// becomes the amount (the old amount stays when the text has none or was not changed, so a
// text rounded to the currency digits never changes the amount by itself) and, per time, the
// unit chosen in the list becomes the unit.
template <class T>
class CQLInplaceEditForCost : public CQLInplaceComboEditOf<T, QLCostValue> {
public:
    using Base = CQLInplaceComboEditOf<T, QLCostValue>;

    CQLInplaceEditForCost(IZRViewController* view, typename Base::Getter getter,
                          typename Base::Setter setter, bool border = false)
        : Base(view, std::move(getter), std::move(setter), border, kQLComboCost) {}

    // The typed character replaces the text.
    void OpenWithChar(const ZRIntRect& cell, uint32_t character) override {
        this->Show(cell);
        this->SetTextCaretAtEnd(std::u16string(1, static_cast<char16_t>(character)));
    }

    // Not owned: the document's format manager. Refills the rate units.
    void SetFormatManager(IQLFormatManager* formats) {
        m_formats = formats;
        FillRateUnits();
    }
    IQLFormatManager* GetFormatManager() const { return m_formats; }

protected:
    void ShowValue(const QLCostValue& value) override {
        if (value.perTime != m_unitsListed) {
            if (value.perTime) {
                FillRateUnits();
            } else {
                this->ResetContent();
                m_unitsListed = false;
            }
        }
        std::u16string text;
        if (value.perTime) {
            this->SelectByData(value.unitData);
            text = m_formats != nullptr ? m_formats->FormatRate(value.amount, value.unitData)
                                        : hmp::ui::FormatNumber(u"%.2f", value.amount);
        } else {
            text = m_formats != nullptr ? m_formats->FormatCost(value.amount)
                                        : hmp::ui::FormatNumber(u"%.2f", value.amount);
        }
        this->SetTextSelected(text);
        m_loadedText = this->GetText();
    }
    bool ReadValue(QLCostValue& value) override {
        const std::u16string text = this->GetText();
        double amount = 0.0;
        // A sign before the number is not part of an amount.
        if (text != m_loadedText && hmp::ui::ReadNumber(text, &amount)) {
            value.amount = std::fabs(amount);
        }
        if (value.perTime && this->GetSelectedData() >= 0) {
            value.unitData = this->GetSelectedData();
        }
        return true;
    }

private:
    void FillRateUnits() {
        this->ResetContent();
        m_unitsListed = true;
        if (m_formats == nullptr) {
            return;
        }
        const hmp::ui::CostUnitItems items = hmp::ui::MakeCostUnitItems(*m_formats);
        for (int32_t unit = 0; unit < CQLFormatManager::kUnitCount; ++unit) {
            this->AddItem(unit, items.texts[unit]);
        }
        this->SetPrefixLength(items.prefixLength);
    }

    IQLFormatManager* m_formats = nullptr;  // not owned
    // Whether the list holds the rate units (it is emptied for an amount that is not per time).
    bool m_unitsListed = false;
    std::u16string m_loadedText;
};

// A choice from a fixed list, stored as the chosen item's data. With the type names of a
// format manager, typing the first letter of a name (either case) chooses that type.
template <class T>
class CQLInplaceEditForType : public CQLInplaceComboEditOf<T, int32_t> {
public:
    using Base = CQLInplaceComboEditOf<T, int32_t>;

    CQLInplaceEditForType(IZRViewController* view, typename Base::Getter getter,
                          typename Base::Setter setter, bool border = false)
        : Base(view, std::move(getter), std::move(setter), border, kQLComboList) {}

    void OpenWithChar(const ZRIntRect& cell, uint32_t character) override {
        this->Show(cell);
        const char16_t typed = hmp::ui::UpperCase(character);
        if (typed != 0 && typed == m_initials[1]) {
            this->SelectByData(1);
        } else if (typed != 0 && typed == m_initials[0]) {
            this->SelectByData(0);
        } else {
            this->LoadValue();
        }
    }

    // Lists type 0 and type 1 by their names.
    void SetFormatManager(IQLFormatManager* formats) {
        this->ResetContent();
        m_initials[0] = m_initials[1] = 0;
        if (formats == nullptr) {
            return;
        }
        for (int32_t type = 0; type < 2; ++type) {
            const std::u16string name = formats->GetResourceTypeName(type == 1);
            this->AddItem(type, name);
            m_initials[type] = hmp::ui::UpperInitial(name);
        }
    }

protected:
    void ShowValue(const int32_t& value) override { this->SelectByData(value); }
    bool ReadValue(int32_t& value) override {
        const int32_t data = this->GetSelectedData();
        if (data < 0) {
            return false;
        }
        value = data;
        return true;
    }

private:
    char16_t m_initials[2] = {0, 0};
};

// A choice of one text from a list the row offers; stored as the chosen text.
template <class T>
class CQLInplaceEditForStringList : public CQLInplaceComboEditOf<T, std::u16string> {
public:
    using Base = CQLInplaceComboEditOf<T, std::u16string>;

    CQLInplaceEditForStringList(IZRViewController* view, typename Base::Getter getter,
                                typename Base::Setter setter, bool border = false)
        : Base(view, std::move(getter), std::move(setter), border, kQLComboList) {}

protected:
    void ShowValue(const std::u16string& value) override { this->SetTextSelected(value); }
    bool ReadValue(std::u16string& value) override {
        value = this->GetText();
        return true;
    }
};
