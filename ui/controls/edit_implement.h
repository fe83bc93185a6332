#pragma once
// The window side of the small edit controls. A logic base (edit_base.h) owns one window object
// and talks to it only through these interfaces; the window reports key-down (before it handles
// the key) and focus changes back through the owner interfaces. The windows come from a factory:
// the Qt one on screen, a headless one (headless_edit_windows.h) by default and in tests.
// Rectangles are window-client pixels (left, top, right, bottom).

#include <cstdint>
#include <memory>
#include <string>

class CKVFont;
class IZRViewController;

// What a window tells its logic base.
class IQLEditOwner {
public:
    virtual ~IQLEditOwner() = default;
    // Every key-down, before the window handles it; true when consumed.
    virtual bool OnKeyDown(uint32_t flags, int32_t key) = 0;
    virtual void OnSetFocus() = 0;
    virtual void OnKillFocus() = 0;
};

// A spin edit also spins (arrow keys, its button) and shows its value again on gaining the focus.
class IQLSpinEditOwner : public IQLEditOwner {
public:
    virtual void Spin(bool up) = 0;
    virtual void Refresh() = 0;
};

class CQLEditImplement {
public:
    virtual ~CQLEditImplement() = default;
    virtual void SetText(const std::u16string& text) = 0;
    virtual std::u16string GetText() const = 0;
    // Puts the window over the rectangle in the view's window (the current one without a view)
    // and gives it the focus.
    virtual void ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        IZRViewController* view) = 0;
    // Hides the window and parents it back to the main window.
    virtual void Hide() = 0;
    virtual void Move(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // A click at the client point, so that the caret lands there.
    virtual void ClickAt(int32_t x, int32_t y) = 0;
    // Selects characters start to end (-1: to the end) and scrolls the caret into view.
    virtual void SetSel(int32_t start, int32_t end) = 0;
    virtual void SetFont(const CKVFont& font) = 0;
};

class CQLSpinEditImplement : public CQLEditImplement {};

// Combo kinds.
enum QLComboKind : int32_t {
    kQLComboList = 0,  // a fixed list
    kQLComboCost = 1,  // an edit field for an amount and a list of rate units
};

class CQLComboEditImplement {
public:
    virtual ~CQLComboEditImplement() = default;
    // Returns the new item's index.
    virtual int32_t AddItem(int32_t data, const std::u16string& text) = 0;
    virtual void InsertItem(int32_t index, int32_t data, const std::u16string& text) = 0;
    virtual void ResetContent() = 0;
    virtual void ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        IZRViewController* view) = 0;
    virtual void Hide() = 0;
    virtual void Move(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void SetFont(const CKVFont& font) = 0;
    // Selects the first item with the data and remembers the data; no change when none has it.
    virtual void SelectByData(int32_t data) = 0;
    // The selected item's data; a cost combo without a selection answers the remembered data.
    virtual int32_t GetSelectedData() const = 0;
    // Sets the text and selects all of it.
    virtual void SetTextSelected(const std::u16string& text) = 0;
    // Sets the text with the caret after it, nothing selected (cost combo).
    virtual void SetTextCaretAtEnd(const std::u16string& text) = 0;
    virtual std::u16string GetText() const = 0;
    // How many leading characters of an item's text go before the amount (cost combo).
    virtual void SetPrefixLength(int32_t length) = 0;
};

class CQLDateTimeImplement {
public:
    virtual ~CQLDateTimeImplement() = default;
    // Shows the calendar date of an OLE date (the time of day is dropped).
    virtual void SetDate(double oleDate) = 0;
    // The shown date at midnight.
    virtual double GetDate() const = 0;
    virtual void ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                        IZRViewController* view) = 0;
    virtual void Hide() = 0;
    virtual void Move(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual void SetFont(const CKVFont& font) = 0;
};

// Makes the window objects. Windows are created hidden.
class IQLEditWindowFactory {
public:
    virtual ~IQLEditWindowFactory() = default;
    virtual std::unique_ptr<CQLEditImplement> CreateEdit(IQLEditOwner* owner,
                                                         IZRViewController* view, bool border,
                                                         bool readOnly) = 0;
    virtual std::unique_ptr<CQLSpinEditImplement> CreateSpinEdit(IQLSpinEditOwner* owner,
                                                                 IZRViewController* view,
                                                                 bool border, bool spinButton,
                                                                 bool readOnly) = 0;
    virtual std::unique_ptr<CQLComboEditImplement> CreateComboEdit(IQLEditOwner* owner,
                                                                   IZRViewController* view,
                                                                   bool border, bool disabled,
                                                                   int32_t kind) = 0;
    virtual std::unique_ptr<CQLDateTimeImplement> CreateDateTime(IQLEditOwner* owner,
                                                                 IZRViewController* view,
                                                                 bool border) = 0;
};

// The factory new logic bases use; the headless one unless another was installed. Installing
// null restores the headless one. The caller keeps ownership of what it installs.
IQLEditWindowFactory* QLEditWindowFactory();
void QLSetEditWindowFactory(IQLEditWindowFactory* factory);

// Where each control goes over a cell rectangle (x, y, width, height), from a normalised
// rectangle. A spin button is 15 pixels wide, one pixel higher and taller than its edit; a combo
// sits one pixel up; a date editor one pixel up and two taller.
struct QLPlacement {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
constexpr int32_t kQLSpinButtonWidth = 15;
QLPlacement QLPlaceEdit(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The edit part of a spin edit; with a button the button goes to *button.
QLPlacement QLPlaceSpinEdit(int32_t left, int32_t top, int32_t right, int32_t bottom,
                            bool withButton, QLPlacement* button);
QLPlacement QLPlaceCombo(int32_t left, int32_t top, int32_t right, int32_t bottom);
QLPlacement QLPlaceDateTime(int32_t left, int32_t top, int32_t right, int32_t bottom);
