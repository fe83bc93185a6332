#pragma once
// The in-place editors of the grids: one template per kind of value, instantiated on a row-data
// class T and bound to one getter and one setter of T (member function pointers or any callable
// taking the row). Each is an editor of the in-place protocol and one edit control: the
// control's key-down hook becomes the editor's OnKey (Enter commits, Escape cancels) and its
// lost-focus hook commits, so clicking elsewhere stores like Enter (the date editor never
// reports losing the focus). A row of another class than T loads and stores nothing.

#include <functional>
#include <string>
#include <utility>

#include "ui/controls/edit_base.h"
#include "ui/controls/inplace_edit_base.h"

// A duration as its editor shows it.
struct QLDurationValue {
    double value = 0.0;
    int32_t unit = kQLDays;
};

// An amount with the item data of its rate unit (-1 none).
struct QLCostValue {
    double amount = 0.0;
    int32_t unitData = -1;
};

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

// The text kinds: the loaded text all selected, or replaced by a typed character.
template <class T, class Control>
class CQLInplaceTextEditOf : public CQLInplaceEditOf<T, Control> {
public:
    using CQLInplaceEditOf<T, Control>::CQLInplaceEditOf;

    void OpenAt(const ZRIntRect& cell, int32_t x, int32_t y) override {
        this->Show(cell);
        Control::SetSel(0, -1);
    }
    void OpenWithChar(const ZRIntRect& cell, uint32_t character) override {
        this->Show(cell);
        if (CZRCustomInplaceEdit::ReplacesText(character)) {
            Control::SetText(std::u16string(1, static_cast<char16_t>(character)));
            Control::SetSel(1, 1);
        } else {
            Control::SetSel(0, -1);
        }
    }
};

template <class T>
class CQLInplaceEditForName : public CQLInplaceTextEditOf<T, CQLEditBase> {
public:
    using Getter = std::function<std::u16string(const T&)>;
    using Setter = std::function<void(T&, const std::u16string&)>;

    CQLInplaceEditForName(IZRViewController* view, Getter getter, Setter setter,
                          bool border = false)
        : CQLInplaceTextEditOf<T, CQLEditBase>(view, border, false),
          m_get(std::move(getter)),
          m_set(std::move(setter)) {}

    void LoadValue() override {
        if (T* row = this->Row()) {
            this->SetText(m_get(*row));
        }
    }
    void StoreValue() override {
        if (T* row = this->Row()) {
            m_set(*row, this->GetText());
        }
    }

private:
    Getter m_get;
    Setter m_set;
};

template <class T>
class CQLInplaceEditForNumber : public CQLInplaceTextEditOf<T, CQLNumberEdit> {
public:
    using Getter = std::function<double(const T&)>;
    using Setter = std::function<void(T&, double)>;

    CQLInplaceEditForNumber(IZRViewController* view, Getter getter, Setter setter,
                            bool spinButton = true)
        : CQLInplaceTextEditOf<T, CQLNumberEdit>(view, false, spinButton, false),
          m_get(std::move(getter)),
          m_set(std::move(setter)) {}

    void LoadValue() override {
        if (T* row = this->Row()) {
            this->SetValue(m_get(*row));
        }
    }
    void StoreValue() override {
        if (T* row = this->Row()) {
            m_set(*row, this->GetValue());
        }
    }

private:
    Getter m_get;
    Setter m_set;
};

template <class T>
class CQLInplaceEditForDuration : public CQLInplaceTextEditOf<T, CQLDurationEdit> {
public:
    using Getter = std::function<QLDurationValue(const T&)>;
    using Setter = std::function<void(T&, const QLDurationValue&)>;

    CQLInplaceEditForDuration(IZRViewController* view, Getter getter, Setter setter,
                              bool spinButton = true)
        : CQLInplaceTextEditOf<T, CQLDurationEdit>(view, false, spinButton, false),
          m_get(std::move(getter)),
          m_set(std::move(setter)) {}

    void LoadValue() override {
        if (T* row = this->Row()) {
            const QLDurationValue v = m_get(*row);
            this->SetValue(v.value, v.unit);
        }
    }
    void StoreValue() override {
        if (T* row = this->Row()) {
            const double value = this->GetValue();
            m_set(*row, QLDurationValue{value, this->GetUnit()});
        }
    }

private:
    Getter m_get;
    Setter m_set;
};

// A combo editor opens with the current choice and ignores the typed character.
template <class T>
class CQLInplaceComboEditOf : public CQLInplaceEditOf<T, CQLComboEditBase> {
public:
    using CQLInplaceEditOf<T, CQLComboEditBase>::CQLInplaceEditOf;

    void OpenAt(const ZRIntRect& cell, int32_t x, int32_t y) override { this->Show(cell); }
    void OpenWithChar(const ZRIntRect& cell, uint32_t character) override { this->Show(cell); }
};

template <class T>
class CQLInplaceEditForCost : public CQLInplaceComboEditOf<T> {
public:
    using Getter = std::function<QLCostValue(const T&)>;
    using Setter = std::function<void(T&, const QLCostValue&)>;

    CQLInplaceEditForCost(IZRViewController* view, Getter getter, Setter setter,
                          bool border = false)
        : CQLInplaceComboEditOf<T>(view, border, false, kQLComboCost),
          m_get(std::move(getter)),
          m_set(std::move(setter)) {}

    void LoadValue() override {
        if (T* row = this->Row()) {
            const QLCostValue v = m_get(*row);
            this->SelectByData(v.unitData);
            this->SetTextSelected(hmp::ui::FormatNumber(u"%.2f", v.amount));
        }
    }
    void StoreValue() override {
        if (T* row = this->Row()) {
            m_set(*row,
                  QLCostValue{hmp::ui::CostComboAmount(this->GetText()), this->GetSelectedData()});
        }
    }

private:
    Getter m_get;
    Setter m_set;
};

// A choice from a fixed list, stored as the chosen item's data.
template <class T>
class CQLInplaceEditForType : public CQLInplaceComboEditOf<T> {
public:
    using Getter = std::function<int32_t(const T&)>;
    using Setter = std::function<void(T&, int32_t)>;

    CQLInplaceEditForType(IZRViewController* view, Getter getter, Setter setter,
                          bool border = false)
        : CQLInplaceComboEditOf<T>(view, border, false, kQLComboList),
          m_get(std::move(getter)),
          m_set(std::move(setter)) {}

    void LoadValue() override {
        if (T* row = this->Row()) {
            this->SelectByData(m_get(*row));
        }
    }
    void StoreValue() override {
        if (T* row = this->Row()) {
            const int32_t data = this->GetSelectedData();
            if (data >= 0) {
                m_set(*row, data);
            }
        }
    }

private:
    Getter m_get;
    Setter m_set;
};

// A choice of one text from a list the row offers; stored as the chosen text.
template <class T>
class CQLInplaceEditForStringList : public CQLInplaceComboEditOf<T> {
public:
    using Getter = std::function<std::u16string(const T&)>;
    using Setter = std::function<void(T&, const std::u16string&)>;

    CQLInplaceEditForStringList(IZRViewController* view, Getter getter, Setter setter,
                                bool border = false)
        : CQLInplaceComboEditOf<T>(view, border, false, kQLComboList),
          m_get(std::move(getter)),
          m_set(std::move(setter)) {}

    void LoadValue() override {
        if (T* row = this->Row()) {
            this->SetTextSelected(m_get(*row));
        }
    }
    void StoreValue() override {
        if (T* row = this->Row()) {
            m_set(*row, this->GetText());
        }
    }

private:
    Getter m_get;
    Setter m_set;
};

template <class T>
class CQLInplaceEditForTime : public CQLInplaceEditOf<T, CQLDateTimeBase> {
public:
    using Getter = std::function<double(const T&)>;
    using Setter = std::function<void(T&, double)>;

    CQLInplaceEditForTime(IZRViewController* view, Getter getter, Setter setter,
                          bool border = false)
        : CQLInplaceEditOf<T, CQLDateTimeBase>(view, border),
          m_get(std::move(getter)),
          m_set(std::move(setter)) {}

    void OpenAt(const ZRIntRect& cell, int32_t x, int32_t y) override { this->Show(cell); }
    void OpenWithChar(const ZRIntRect& cell, uint32_t character) override { this->Show(cell); }
    // The date window does not report losing the focus; should one do so, nothing is stored.
    void OnKillFocus() override {}
    void LoadValue() override {
        if (T* row = this->Row()) {
            this->SetDate(m_get(*row));
        }
    }
    void StoreValue() override {
        if (T* row = this->Row()) {
            m_set(*row, this->GetDate());
        }
    }

private:
    Getter m_get;
    Setter m_set;
};
