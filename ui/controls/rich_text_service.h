#pragma once
// IZRRichTextService: formatted text (plain or RTF) loaded, measured and drawn into any
// painter rectangle without a widget per item, and edited in place by one editor widget that
// the service puts over the item in its view. Callers read the text back as plain text or RTF
// when editing ends.
//
// Protocol: SetText, then MeasureText or Draw; to edit, BeginEdit over the item's rectangle,
// the user types and formats, EndEdit, GetText. Selection, format and editor commands act on
// the loaded text whether or not it is being edited.
//
// Colours are colour references (0x00BBGGRR). Sizes are whole points; the selection's size is
// kept in twips (20 to a point).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/broadcaster.h"
#include "framework/services/geometry.h"
#include "ui/graphics/color.h"
#include "ui/graphics/font.h"

class IKVGraphics;
class IZRView;

// One run of equally formatted characters.
struct KVTextRun {
    std::u16string faceName;
    int32_t size = 0;  // points
    int32_t italic = 0;
    int32_t bold = 0;
    int32_t underline = 0;
    int32_t strikeout = 0;
    KV_COLOR textColor;
    KV_COLOR backColor;
    int32_t count = 0;
};

// The font command's dialog. The application shows a font dialog; tests answer with a fake.
class IZRFontChooser {
public:
    virtual ~IZRFontChooser() = default;
    // Starts from `format` (face, size, effects, text colour); true with the chosen format in
    // it when the user accepted.
    virtual bool ChooseFont(KVTextRun& format) = 0;
};

namespace hmp::ui {

// Alignment kinds of SetAlignment.
constexpr int32_t kRichAlignLeft = 0;
constexpr int32_t kRichAlignRight = 1;
constexpr int32_t kRichAlignCenter = 4;

}  // namespace hmp::ui

class IZRRichTextService : public CZRBroadcaster {
public:
    // Places the editor (x, y, width, height) in its view's widget and shows it.
    virtual void MoveEditor(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    // Puts the editor over the rectangle of `view` (or the owner view when null) and makes the
    // loaded text editable there at the view's zoom. The rectangle is in the pixels of the
    // view's window; the editor lives in that window's client area.
    virtual void BeginEdit(int32_t left, int32_t top, int32_t right, int32_t bottom,
                           IZRView* view) = 0;
    virtual void EndEdit() = 0;
    // RTF when the text begins with "{\rtf", else plain text in the default format.
    virtual void SetText(const std::u16string& text) = 0;
    // The whole text as RTF or as plain text (paragraphs and line breaks as '\n').
    virtual std::u16string GetText(bool asRtf) = 0;
    // A left button press and release at the editor's point.
    virtual void ClickAt(int32_t x, int32_t y) = 0;
    // Selects characters [start, end); (0, -1) selects all, an end of -1 runs to the end.
    virtual void SetSel(int32_t start, int32_t end) = 0;
    // Draws the text laid out at the rectangle's width with its top left at the rectangle's;
    // with a clip rectangle nothing lands outside it and the painter's clip is restored.
    virtual void Draw(IKVGraphics* graphics, const CZRRect& rect, const CZRRect* clip) = 0;
    virtual void DrawText(IKVGraphics* graphics, const std::u16string& text, const CZRRect& rect,
                          const CZRRect* clip) = 0;
    // Loads the text and answers its size laid out at `width`, in whole pixels.
    virtual bool MeasureText(int32_t& width, int32_t& height, const std::u16string& text,
                             int32_t layoutWidth) = 0;
    virtual void SetAlignment(int32_t kind) = 0;
    virtual void SetFont(const CKVFont& font) = 0;
    virtual void SetFormat(const CKVFont& font, uint32_t textColor, uint32_t backColor,
                           int32_t alignment) = 0;
    virtual void SetWrapWidth(double width) = 0;
    virtual double GetWrapWidth() = 0;
    // The selection's font; the height is the size in points.
    virtual void GetFont(KVLogFont& out) = 0;
    virtual void SetTextColor(uint32_t color) = 0;
    virtual uint32_t GetTextColor() = 0;
    virtual void SetBackColor(uint32_t color) = 0;
    // -1 when the selection has no back colour in common.
    virtual int32_t GetBackColor() = 0;
    virtual int32_t GetTextLength() = 0;

    // Editor commands.
    virtual void Copy() = 0;
    virtual void Paste() = 0;
    virtual void Cut() = 0;
    virtual void Clear() = 0;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual bool CanPaste() = 0;
    virtual bool CanUndo() = 0;
    virtual bool CanRedo() = 0;
    // The font dialog over the selection (or all text when nothing is selected).
    virtual void ShowFontDialog() = 0;

    // Records the editor's size once after a measurement; answers false.
    virtual bool OnEditorResized(const CZRRect& rect) = 0;
    virtual bool Select(int32_t start, int32_t end) = 0;
    // Replaces the selection; undoable.
    virtual void ReplaceSelection(const std::u16string& text) = 0;
    virtual void GetFormatRuns(std::vector<KVTextRun>& runs) = 0;
    virtual bool HasSelection() = 0;
    virtual bool IsEditing() = 0;
};

// A service for the owner view (none: the editor has no parent until a view is given). The
// three settings are accepted and not used. `chooser` may be null: the application's font
// dialog is used.
std::unique_ptr<IZRRichTextService> CreateRichTextService(IZRView* owner, int32_t setting1 = 0,
                                                          int32_t setting2 = 0,
                                                          int32_t setting3 = 0,
                                                          IZRFontChooser* chooser = nullptr);
