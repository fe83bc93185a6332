#pragma once
// CZRRichTextService: IZRRichTextService over one QTextDocument, which loads, measures and
// draws the text, and one CZRRichEditWnd that edits the same document in place. The editor
// takes the view's zoom (scale x 64 / 64), lays the text out at the wrap width times the
// scale, keeps that width while it grows and shrinks with its text, and pans its parent's
// visible part to follow the caret.

#include <QPointer>
#include <QTextDocument>
#include <memory>

#include "ui/controls/rich_text_service.h"
#include "ui/qt/rich_edit_wnd.h"

class QPainter;
class QTransform;

class CZRRichTextService : public IZRRichTextService {
public:
    CZRRichTextService(IZRView* owner, IZRFontChooser* chooser);
    ~CZRRichTextService() override;

    void MoveEditor(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void BeginEdit(int32_t left, int32_t top, int32_t right, int32_t bottom,
                   IZRView* view) override;
    void EndEdit() override;
    void SetText(const std::u16string& text) override;
    std::u16string GetText(bool asRtf) override;
    void ClickAt(int32_t x, int32_t y) override;
    void SetSel(int32_t start, int32_t end) override;
    void Draw(IKVGraphics* graphics, const CZRRect& rect, const CZRRect* clip) override;
    void DrawText(IKVGraphics* graphics, const std::u16string& text, const CZRRect& rect,
                  const CZRRect* clip) override;
    bool MeasureText(int32_t& width, int32_t& height, const std::u16string& text,
                     int32_t layoutWidth) override;
    void SetAlignment(int32_t kind) override;
    void SetFont(const CKVFont& font) override;
    void SetFormat(const CKVFont& font, uint32_t textColor, uint32_t backColor,
                   int32_t alignment) override;
    void SetWrapWidth(double width) override { m_wrapWidth = width; }
    double GetWrapWidth() override { return m_wrapWidth; }
    void GetFont(KVLogFont& out) override;
    void SetTextColor(uint32_t color) override;
    uint32_t GetTextColor() override;
    void SetBackColor(uint32_t color) override;
    int32_t GetBackColor() override;
    int32_t GetTextLength() override;
    void Copy() override;
    void Paste() override;
    void Cut() override;
    void Clear() override;
    void Undo() override;
    void Redo() override;
    bool CanPaste() override;
    bool CanUndo() override;
    bool CanRedo() override;
    void ShowFontDialog() override;
    bool OnEditorResized(const CZRRect& rect) override;
    bool Select(int32_t start, int32_t end) override;
    void ReplaceSelection(const std::u16string& text) override;
    void GetFormatRuns(std::vector<KVTextRun>& runs) override;
    bool HasSelection() override;
    bool IsEditing() override { return m_active; }

    // Draws with a painter whose world transform is `world` (the service's painter path).
    void DrawWithPainter(QPainter& painter, const QTransform& world, const CZRRect& rect,
                         const CZRRect* clip);

    CZRRichEditWnd* Editor() { return m_editor.data(); }
    QTextDocument& Document() { return *m_document; }
    // The editor's layout width in zoomed pixels while editing (0 otherwise).
    int32_t LayoutWidth() const { return m_layoutWidth; }
    bool IsEditingAllowed() const { return m_editingAllowed; }
    double RecordedEditorWidth() const { return m_editorWidth; }
    double RecordedEditorHeight() const { return m_editorHeight; }

private:
    QTextCursor Cursor() const;
    void SetCursor(const QTextCursor& cursor);
    // The format of the first selected character (of the character before the caret when
    // nothing is selected).
    QTextCharFormat SelectionFormat() const;
    void MergeIntoSelection(const QTextCharFormat& format);
    // Sizes the editor to its text at the layout width.
    void FitEditorToText();
    void PanToCaret(const QRect& caret);

    std::unique_ptr<QTextDocument> m_document;
    QPointer<CZRRichEditWnd> m_editor;
    IZRView* m_owner = nullptr;
    IZRFontChooser* m_chooser = nullptr;
    std::unique_ptr<IZRFontChooser> m_ownChooser;
    bool m_editingAllowed = true;
    bool m_sizePending = false;
    double m_editorWidth = 0.0;
    double m_editorHeight = 0.0;
    double m_wrapWidth = 320.0;
    bool m_active = false;
    int32_t m_layoutWidth = 0;
};
