/*
 * Keeps edit, combo and date windows as plain data and holds the pointer that decides which
 * factory makes new windows. Calls from the logic side store text, items, selection and placement;
 * calls that stand for the user go back to the owner as key, spin or focus events. Showing a
 * window gives it the focus, and the owner is told only when the focus really changes, so the old
 * flag is read before Show or HideWindow overwrites it. State is updated before the owner is
 * called, so a hook already sees the new state.
 */
#include "ui/controls/headless_edit_windows.h"

#include <algorithm>
#include <cmath>

#include "ui/controls/edit_base.h"
#include "ui/graphics/font.h"

namespace {

constexpr int32_t kKeyUp = 0x26;
constexpr int32_t kKeyDown = 0x28;

CQLHeadlessEditWindowFactory g_headless;
// Null stands for the headless factory, so windows can be made before anything is installed.
IQLEditWindowFactory* g_factory = nullptr;

// A null view leaves the stored one as it is: the old view while the window is up, null after
// HideWindow. The owner is not told here, so callers save the old focus flag first.
void Show(QLHeadlessWindowState& state, IZRViewController* view, const QLPlacement& placement) {
    if (view != nullptr) {
        state.view = view;
    }
    state.placement = placement;
    state.shown = true;
    state.focused = true;
}

// Placement and font survive hiding; the view does not, so the next Show has to bring one.
void HideWindow(QLHeadlessWindowState& state) {
    state.shown = false;
    state.focused = false;
    state.view = nullptr;
}

}  // namespace

IQLEditWindowFactory* QLEditWindowFactory() {
    return g_factory != nullptr ? g_factory : &g_headless;
}

// Only the pointer is stored, so an installed factory has to stay alive until another one or null
// replaces it. Windows already made are not touched.
void QLSetEditWindowFactory(IQLEditWindowFactory* factory) {
    g_factory = factory;
}

// ---- edit ----

void CQLHeadlessEdit::SetText(const std::u16string& text) {
    m_text = text;
    // Positions from a longer old text could lie past the new end and make substr throw in Type.
    // After this, Type inserts in front of the text.
    m_selStart = m_selEnd = 0;
}

void CQLHeadlessEdit::ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                             IZRViewController* view) {
    const bool hadFocus = m_state.focused;
    // One call serves both kinds of edit: without a spin button the whole placement goes to the
    // edit.
    Show(m_state, view, QLPlaceSpinEdit(left, top, right, bottom, m_spinButton, &m_button));
    if (!hadFocus) {
        // A spin owner gets Refresh in place of OnSetFocus, which makes it write its value into
        // the text again. Showing a window that already has the focus does neither, so typed text
        // is kept.
        if (auto* spin = dynamic_cast<IQLSpinEditOwner*>(m_owner)) {
            spin->Refresh();
        } else {
            m_owner->OnSetFocus();
        }
    }
}

void CQLHeadlessEdit::Hide() {
    const bool hadFocus = m_state.focused;
    HideWindow(m_state);
    // The flag is already false here, so a hook that hides the window again, or a later LoseFocus,
    // does not report the loss twice.
    if (hadFocus) {
        m_owner->OnKillFocus();
    }
}

void CQLHeadlessEdit::Move(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_state.placement = QLPlaceSpinEdit(left, top, right, bottom, m_spinButton, &m_button);
}

void CQLHeadlessEdit::ClickAt(int32_t x, int32_t y) {
    // Without glyph widths the caret goes to the end.
    m_selStart = m_selEnd = static_cast<int32_t>(m_text.size());
}

void CQLHeadlessEdit::SetSel(int32_t start, int32_t end) {
    const auto size = static_cast<int32_t>(m_text.size());
    // Both ends are kept within the text, but start may be greater than end; Type puts them in
    // order. For "12.5", SetSel(0, -1) gives 0 and 4.
    m_selStart = std::clamp(start, 0, size);
    m_selEnd = end < 0 ? size : std::clamp(end, 0, size);
}

void CQLHeadlessEdit::SetFont(const CKVFont& font) {
    m_state.fontFamily = font.Family();
}

void CQLHeadlessEdit::Type(const std::u16string& text) {
    if (m_readOnly) {
        return;
    }
    const auto a = static_cast<size_t>(std::min(m_selStart, m_selEnd));
    const auto b = static_cast<size_t>(std::max(m_selStart, m_selEnd));
    // Replaces the selection, or inserts when it is empty. With "12.5" and 0 to 2 selected, typing
    // "7" gives "7.5" and the caret goes to 1.
    m_text = m_text.substr(0, a) + text + m_text.substr(b);
    m_selStart = m_selEnd = static_cast<int32_t>(a + text.size());
}

bool CQLHeadlessEdit::PressKey(uint32_t flags, int32_t key) {
    // The owner comes first, so an arrow key it consumes does not spin as well.
    if (m_owner->OnKeyDown(flags, key)) {
        return true;
    }
    // For a plain edit the cast gives null and the arrow keys come back as false like other
    // unconsumed keys.
    if (auto* spin = dynamic_cast<IQLSpinEditOwner*>(m_owner);
        spin != nullptr && (key == kKeyUp || key == kKeyDown)) {
        spin->Spin(key == kKeyUp);
        return true;
    }
    return false;
}

// The window stays shown; a Hide after this finds the flag false and does not call OnKillFocus
// again.
void CQLHeadlessEdit::LoseFocus() {
    if (m_state.focused) {
        m_state.focused = false;
        m_owner->OnKillFocus();
    }
}

// ---- combo ----

int32_t CQLHeadlessComboEdit::AddItem(int32_t data, const std::u16string& text) {
    m_items.push_back({data, text});
    return static_cast<int32_t>(m_items.size()) - 1;
}

void CQLHeadlessComboEdit::InsertItem(int32_t index, int32_t data, const std::u16string& text) {
    // A negative index appends, and one past the end is cut back to the end.
    const auto at = std::clamp<size_t>(index < 0 ? m_items.size() : static_cast<size_t>(index), 0,
                                       m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), {data, text});
    // Keeps the same item selected when the new one lands at or before it: with index 1 selected,
    // an insert at 0 makes it 2. Without a selection, -1 is below every position and stays.
    if (m_current >= static_cast<int32_t>(at)) {
        ++m_current;
    }
}

void CQLHeadlessComboEdit::ResetContent() {
    m_items.clear();
    m_current = -1;
    // A cost combo keeps its text, since that holds the typed amount, not an item. Its remembered
    // data stays too, so GetSelectedData still answers with the last unit.
    if (m_kind == kQLComboList) {
        m_text.clear();
    }
}

void CQLHeadlessComboEdit::ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  IZRViewController* view) {
    const bool hadFocus = m_state.focused;
    Show(m_state, view, QLPlaceCombo(left, top, right, bottom));
    if (!hadFocus) {
        m_owner->OnSetFocus();
    }
}

void CQLHeadlessComboEdit::Hide() {
    const bool hadFocus = m_state.focused;
    HideWindow(m_state);
    if (hadFocus) {
        m_owner->OnKillFocus();
    }
}

void CQLHeadlessComboEdit::Move(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_state.placement = QLPlaceCombo(left, top, right, bottom);
}

void CQLHeadlessComboEdit::SetFont(const CKVFont& font) {
    m_state.fontFamily = font.Family();
}

void CQLHeadlessComboEdit::SelectByData(int32_t data) {
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].data == data) {
            m_current = static_cast<int32_t>(i);
            m_remembered = data;
            // In a cost combo only the unit changes here; the amount in the text is left alone.
            // Choose is the call that rewrites it.
            if (m_kind == kQLComboList) {
                m_text = m_items[i].text;
            }
            return;
        }
    }
}

int32_t CQLHeadlessComboEdit::GetSelectedData() const {
    if (m_current >= 0 && m_current < static_cast<int32_t>(m_items.size())) {
        return m_items[static_cast<size_t>(m_current)].data;
    }
    // The remembered data is itself -1 until SelectByData finds an item or Choose picks one.
    return m_kind == kQLComboCost ? m_remembered : -1;
}

void CQLHeadlessComboEdit::SetTextSelected(const std::u16string& text) {
    m_text = text;
    m_textSelected = true;
}

void CQLHeadlessComboEdit::SetTextCaretAtEnd(const std::u16string& text) {
    m_text = text;
    m_textSelected = false;
}

// An index outside the list changes nothing, and the owner is not called for a choice.
void CQLHeadlessComboEdit::Choose(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(m_items.size())) {
        return;
    }
    const Item& item = m_items[static_cast<size_t>(index)];
    m_current = index;
    m_remembered = item.data;
    if (m_kind == kQLComboCost) {
        // The amount is read from the old text before it is overwritten. With prefix length 0,
        // "12.5" and the item " $/h" give "12.50 $/h"; a text without a number gives the amount 0.
        m_text =
            hmp::ui::CostComboText(item.text, m_prefixLength, hmp::ui::CostComboAmount(m_text));
    } else {
        m_text = item.text;
    }
    m_textSelected = false;
}

void CQLHeadlessComboEdit::LoseFocus() {
    if (m_state.focused) {
        m_state.focused = false;
        m_owner->OnKillFocus();
    }
}

// ---- date ----

void CQLHeadlessDateTime::SetDate(double oleDate) {
    m_date = std::floor(oleDate);
}

void CQLHeadlessDateTime::ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                 IZRViewController* view) {
    const bool hadFocus = m_state.focused;
    Show(m_state, view, QLPlaceDateTime(left, top, right, bottom));
    if (!hadFocus) {
        m_owner->OnSetFocus();
    }
}

// Unlike the edit and the combo, this clears the focus without calling OnKillFocus.
void CQLHeadlessDateTime::Hide() {
    HideWindow(m_state);
}

void CQLHeadlessDateTime::Move(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_state.placement = QLPlaceDateTime(left, top, right, bottom);
}

void CQLHeadlessDateTime::SetFont(const CKVFont& font) {
    m_state.fontFamily = font.Family();
}

// ---- factory ----

std::unique_ptr<CQLEditImplement> CQLHeadlessEditWindowFactory::CreateEdit(IQLEditOwner* owner,
                                                                           IZRViewController* view,
                                                                           bool border,
                                                                           bool readOnly) {
    // The spin-capable class serves as a plain edit with its button turned off. Constructors here
    // only store the owner, so an owner can make its window while it is still being constructed.
    return std::make_unique<CQLHeadlessEdit>(owner, false, readOnly);
}

std::unique_ptr<CQLSpinEditImplement> CQLHeadlessEditWindowFactory::CreateSpinEdit(
    IQLSpinEditOwner* owner, IZRViewController* view, bool border, bool spinButton, bool readOnly) {
    // The owner is stored as a plain IQLEditOwner; the window finds the spin interface again by
    // dynamic_cast when it needs it.
    return std::make_unique<CQLHeadlessEdit>(owner, spinButton, readOnly);
}

std::unique_ptr<CQLComboEditImplement> CQLHeadlessEditWindowFactory::CreateComboEdit(
    IQLEditOwner* owner, IZRViewController* view, bool border, bool disabled, int32_t kind) {
    return std::make_unique<CQLHeadlessComboEdit>(owner, kind);
}

std::unique_ptr<CQLDateTimeImplement> CQLHeadlessEditWindowFactory::CreateDateTime(
    IQLEditOwner* owner, IZRViewController* view, bool border) {
    return std::make_unique<CQLHeadlessDateTime>(owner);
}
