/*
 * Each window has two sides: the interface its logic base calls, and extra methods that play the
 * user and let the results be read back. User input goes through the owner's hooks, so a key press
 * or a loss of focus can lead the owner to call back into the same window. The windows share one
 * small state record for visibility, focus and position, and keep their own content beside it. A
 * window holds a plain pointer to its owner, which must be non-null and outlive the calls made on
 * the window.
 */
#pragma once
// Window objects without a screen: they keep what a real window would show (text, selection,
// items, date, placement, focus) so that the logic bases and the in-place editors run and can be
// tested headless. The default window factory makes these.

#include <string>
#include <vector>

#include "ui/controls/edit_implement.h"

// Written by ShowAt, Hide, Move, SetFont and LoseFocus, and handed out read-only through State().
struct QLHeadlessWindowState {
    bool shown = false;
    // Decides whether a focus event is due: gaining is reported only from false, losing only from
    // true.
    bool focused = false;
    // Not owned; null before the first ShowAt with a view and again after Hide.
    IZRViewController* view = nullptr;
    // Set by ShowAt and Move and kept while hidden, so read shown as well before taking it as
    // visible.
    QLPlacement placement;
    std::u16string fontFamily;
};

// Serves as both plain and spin edit. What makes it spin is the owner's interface, not the button:
// the arrow keys work for a spin owner even when spinButton is false.
class CQLHeadlessEdit : public CQLSpinEditImplement {
public:
    CQLHeadlessEdit(IQLEditOwner* owner, bool spinButton, bool readOnly)
        : m_owner(owner), m_spinButton(spinButton), m_readOnly(readOnly) {}

    void SetText(const std::u16string& text) override;
    std::u16string GetText() const override { return m_text; }
    void ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                IZRViewController* view) override;
    void Hide() override;
    void Move(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void ClickAt(int32_t x, int32_t y) override;
    void SetSel(int32_t start, int32_t end) override;
    void SetFont(const CKVFont& font) override;

    // What a user does: the owner hears the key first; an unconsumed printable key is typed
    // over the selection.
    void Type(const std::u16string& text);
    // True when the owner consumed the key or it became a spin step. It adds no text itself: on
    // false, the caller enters a character by calling Type.
    bool PressKey(uint32_t flags, int32_t key);
    // The focus leaves the window.
    void LoseFocus();

    const QLHeadlessWindowState& State() const { return m_state; }
    // The selection as character positions, end clamped to the text.
    int32_t SelStart() const { return m_selStart; }
    int32_t SelEnd() const { return m_selEnd; }
    bool HasSpinButton() const { return m_spinButton; }
    // Filled by ShowAt and Move, and of use only when HasSpinButton() is true.
    const QLPlacement& ButtonPlacement() const { return m_button; }
    bool IsReadOnly() const { return m_readOnly; }

private:
    IQLEditOwner* m_owner;
    bool m_spinButton;
    bool m_readOnly;
    std::u16string m_text;
    // Both positions stay between 0 and the text length; Type relies on this when it cuts the
    // text. Equal values mean a caret without a selection.
    int32_t m_selStart = 0;
    int32_t m_selEnd = 0;
    QLPlacement m_button;
    QLHeadlessWindowState m_state;
};

// The text and the selected index are separate. In a list the text follows the chosen item; in a
// cost combo it holds the amount, and only Choose joins it with the item's text.
class CQLHeadlessComboEdit : public CQLComboEditImplement {
public:
    // The data need not be unique; SelectByData takes the first match.
    struct Item {
        int32_t data = 0;
        std::u16string text;
    };

    CQLHeadlessComboEdit(IQLEditOwner* owner, int32_t kind) : m_owner(owner), m_kind(kind) {}

    int32_t AddItem(int32_t data, const std::u16string& text) override;
    void InsertItem(int32_t index, int32_t data, const std::u16string& text) override;
    void ResetContent() override;
    void ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                IZRViewController* view) override;
    void Hide() override;
    void Move(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void SetFont(const CKVFont& font) override;
    void SelectByData(int32_t data) override;
    int32_t GetSelectedData() const override;
    void SetTextSelected(const std::u16string& text) override;
    void SetTextCaretAtEnd(const std::u16string& text) override;
    std::u16string GetText() const override { return m_text; }
    // Takes effect at the next Choose; the text already shown is not rebuilt.
    void SetPrefixLength(int32_t length) override { m_prefixLength = length; }

    // What a user does: types into the edit field (cost combo) or picks an item from the list.
    void Type(const std::u16string& text) { m_text = text; }
    void Choose(int32_t index);
    // Only asks the owner: an unconsumed arrow key does not move the selection.
    bool PressKey(uint32_t flags, int32_t key) { return m_owner->OnKeyDown(flags, key); }
    void LoseFocus();

    const QLHeadlessWindowState& State() const { return m_state; }
    const std::vector<Item>& Items() const { return m_items; }
    int32_t CurrentIndex() const { return m_current; }
    bool TextSelected() const { return m_textSelected; }

private:
    IQLEditOwner* m_owner;
    int32_t m_kind;
    std::vector<Item> m_items;
    // Index into m_items, or -1 for no selection; InsertItem shifts it and ResetContent clears it.
    int32_t m_current = -1;
    // Data of the last successful selection. It outlives ResetContent, so a cost combo can have
    // its list refilled without losing the unit.
    int32_t m_remembered = -1;
    int32_t m_prefixLength = 0;
    std::u16string m_text;
    bool m_textSelected = false;
    QLHeadlessWindowState m_state;
};

// Holds a date only. The owner hears of keys and of gaining the focus, not of losing it, so an
// owner has to fetch the date through GetDate itself.
class CQLHeadlessDateTime : public CQLDateTimeImplement {
public:
    explicit CQLHeadlessDateTime(IQLEditOwner* owner) : m_owner(owner) {}

    void SetDate(double oleDate) override;
    double GetDate() const override { return m_date; }
    void ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                IZRViewController* view) override;
    void Hide() override;
    void Move(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void SetFont(const CKVFont& font) override;

    bool PressKey(uint32_t flags, int32_t key) { return m_owner->OnKeyDown(flags, key); }
    // The date window does not report losing the focus.
    void LoseFocus() { m_state.focused = false; }

    const QLHeadlessWindowState& State() const { return m_state; }

private:
    IQLEditOwner* m_owner;
    // A whole number of days, since SetDate floors what it is given.
    double m_date = 0.0;
    QLHeadlessWindowState m_state;
};

// Has no state of its own, so one instance can serve all owners; each window made belongs to the
// caller.
class CQLHeadlessEditWindowFactory : public IQLEditWindowFactory {
public:
    std::unique_ptr<CQLEditImplement> CreateEdit(IQLEditOwner* owner, IZRViewController* view,
                                                 bool border, bool readOnly) override;
    std::unique_ptr<CQLSpinEditImplement> CreateSpinEdit(IQLSpinEditOwner* owner,
                                                         IZRViewController* view, bool border,
                                                         bool spinButton, bool readOnly) override;
    std::unique_ptr<CQLComboEditImplement> CreateComboEdit(IQLEditOwner* owner,
                                                           IZRViewController* view, bool border,
                                                           bool disabled, int32_t kind) override;
    std::unique_ptr<CQLDateTimeImplement> CreateDateTime(IQLEditOwner* owner,
                                                         IZRViewController* view,
                                                         bool border) override;
};
