/*
 * Provides rich text for a view: one QTextDocument is loaded, measured, drawn, and edited in place
 * through a CZRRichEditWnd placed in the view's client widget. Selection and formatting calls work
 * on the editor's cursor, even while the editor is hidden. BeginEdit sets zoom and wrap width and
 * makes the service active; while it is active, content changes resize the editor to its text and
 * caret moves pan it within its parent. Measuring or drawing a given string replaces the
 * document's content, so the previous text is lost.
 */
#include "ui/qt/rich_text_service.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "platform/rich_text.h"
#include "ui/qt/font_chooser.h"
#include "ui/qt/gdi_plus_draw.h"
#include "ui/qt/rich_text_document.h"
#include "ui/qt/view_host_widget.h"
#include "ui/view/window_view.h"

namespace {

using hmp::platform::IsRtfText;
using hmp::platform::ReadRtf;
using hmp::platform::WriteRtf;

constexpr int32_t kDefaultPixelHeight = 16;
constexpr double kScreenDpi = 96.0;
constexpr double kTabStopTwips = 720.0;
// Layout width when the text is measured without one.
constexpr int32_t kUnboundedWidth = 10000;

// Red is in the low byte here, the reverse of the run model's order: pure red is 0x0000FF. Colours
// crossing between the two must go through QColor.
uint32_t ToColorRef(const QColor& color) {
    return static_cast<uint32_t>(color.red() | color.green() << 8 | color.blue() << 16);
}

QColor FromColorRef(uint32_t ref) {
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

// The document's text width for one measurement or drawing, put back afterwards so that an
// editor showing the same document keeps its layout.
class TextWidthScope {
public:
    // The old width is read in the initializer list, before the body changes it.
    TextWidthScope(QTextDocument& document, double width)
        : m_document(document), m_old(document.textWidth()) {
        m_document.setTextWidth(width);
    }
    ~TextWidthScope() { m_document.setTextWidth(m_old); }
    // A copy would put the old width back a second time, at a moment of its own.
    TextWidthScope(const TextWidthScope&) = delete;
    TextWidthScope& operator=(const TextWidthScope&) = delete;

private:
    QTextDocument& m_document;
    double m_old;
};

// The client area of the window a view lives in: the host widget of its window bridge; null for
// a view without a window.
QWidget* ClientWidgetOf(IZRView* view) {
    if (view == nullptr) {
        return nullptr;
    }
    // Each step may fail: the view service need not be a window bridge, nor its plane a host
    // widget. Callers get null and have to cope with an editor without a parent.
    auto* bridge = dynamic_cast<CWZRView*>(view->GetViewService());
    auto* host =
        bridge != nullptr ? dynamic_cast<hmp::qt::ViewHostWidget*>(bridge->GetPlane()) : nullptr;
    return host != nullptr ? host->viewport() : nullptr;
}

// The view's zoom; 1 for a view without one.
void ScaleOf(IZRView* view, double& sx, double& sy) {
    // Set first, so both results are valid on each path through the function.
    sx = 1.0;
    sy = 1.0;
    if (auto* tool = dynamic_cast<IZRViewTool*>(view)) {
        if (const ZRViewScale* scale = tool->GetScale()) {
            sx = scale->x;
            sy = scale->y;
        }
    }
}

}  // namespace

CZRRichTextService::CZRRichTextService(IZRView* owner, IZRFontChooser* chooser)
    : m_document(std::make_unique<QTextDocument>()), m_owner(owner), m_chooser(chooser) {
    QFont font(QStringLiteral("Arial"));
    // 16 pixels correspond to 12 points at 96 dots per inch.
    font.setPixelSize(kDefaultPixelHeight);
    font.setStyleHint(QFont::SansSerif);
    m_document->setDefaultFont(font);
    // Without a margin the document's size is that of the text itself, which measuring and fitting
    // the editor rely on.
    m_document->setDocumentMargin(0);
    QTextOption option = m_document->defaultTextOption();
    // 720 twips are half an inch, 720 / 1440 * 96 = 48 pixels.
    option.setTabStopDistance(kTabStopTwips / 1440.0 * kScreenDpi);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document->setDefaultTextOption(option);

    QWidget* parent = ClientWidgetOf(owner);
    m_editor = new CZRRichEditWnd(parent);
    m_editor->setFont(font);
    // The editor only borrows the document; the service owns it and must outlive that use.
    m_editor->setDocument(m_document.get());
    m_editor->hide();
    m_editor->onCaretMoved = [this](const QRect& caret) { PanToCaret(caret); };
    // The editor is the context object, so the connection ends when the editor is destroyed.
    QObject::connect(m_document.get(), &QTextDocument::contentsChanged, m_editor.data(),
                     [this] { FitEditorToText(); });
    // A chooser passed in stays the caller's; the fallback is owned here and uses the editor as
    // its parent widget.
    if (m_chooser == nullptr) {
        m_ownChooser = std::make_unique<CZRFontDialogChooser>(m_editor.data());
        m_chooser = m_ownChooser.get();
    }
}

CZRRichTextService::~CZRRichTextService() {
    if (m_active) {
        EndEdit();
    }
    // Must happen before the members go, since the editor still uses the document. If the parent
    // widget has already destroyed the editor, the pointer is null and the delete does nothing.
    delete m_editor.data();
}

// Places and shows the editor without touching zoom, wrap width or the active state, which
// BeginEdit sets.
void CZRRichTextService::MoveEditor(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_editor->setGeometry(left, top, right - left, bottom - top);
    m_editor->show();
}

void CZRRichTextService::BeginEdit(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                   IZRView* view) {
    // Without a view the last owner is used again. The view chosen here becomes the owner for
    // later calls.
    IZRView* host = view != nullptr ? view : m_owner;
    QWidget* client = ClientWidgetOf(host);
    if (client != nullptr && m_editor->parentWidget() != client) {
        m_editor->setParent(client);
    }
    m_owner = host;
    m_editor->setGeometry(left, top, right - left, bottom - top);
    // Also needed after a change of parent, because setParent hides the widget.
    m_editor->show();
    m_editor->setEnabled(true);

    double sx = 1.0;
    double sy = 1.0;
    ScaleOf(host, sx, sy);
    // The horizontal scale is used for both directions and is cut to 64ths: 1.3 becomes 83/64,
    // about 1.297.
    m_editor->SetZoom(static_cast<int32_t>(sx * 64), 64);
    m_layoutWidth = static_cast<int32_t>(sx * m_wrapWidth);
    m_editor->setLineWrapMode(QTextEdit::FixedPixelWidth);
    // The wrap width is in unzoomed pixels, so the zoom is divided out again. With a wrap width of
    // 200 and scale 1.3 the editor is 260 wide, and 260 / 1.297 rounds back to 200.
    m_editor->setLineWrapColumnOrWidth(
        std::max(1, static_cast<int>(std::lround(m_layoutWidth / m_editor->Zoom()))));
    // Has to be set before the fit below, which returns at once while the service is inactive.
    m_active = true;
    FitEditorToText();
    m_editor->setFocus(Qt::OtherFocusReason);
}

void CZRRichTextService::EndEdit() {
    m_active = false;
    // A drag still in progress would otherwise keep sending mouse input to the hidden editor.
    if (QWidget::mouseGrabber() == m_editor) {
        m_editor->releaseMouse();
    }
    m_editor->hide();
}

void CZRRichTextService::SetText(const std::u16string& text) {
    // Switching undo off drops the history, so the user can't undo back into the previous text,
    // and the loading itself is not recorded.
    m_document->setUndoRedoEnabled(false);
    if (IsRtfText(text)) {
        hmp::ui::LoadRichText(*m_document, ReadRtf(text));
    } else {
        QString plain = QString::fromStdU16String(text);
        // Pairs are replaced first; the other way round, "a\r\nb" would end up with two line
        // breaks.
        plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        plain.replace(QChar(u'\r'), QChar(u'\n'));
        m_document->setPlainText(plain);
    }
    m_document->setUndoRedoEnabled(true);
    // A new cursor stands at position 0 without a selection, so the old selection doesn't carry
    // over to the new text.
    QTextCursor cursor(m_document.get());
    SetCursor(cursor);
}

std::u16string CZRRichTextService::GetText(bool asRtf) {
    if (asRtf) {
        return WriteRtf(hmp::ui::SaveRichText(*m_document), u"Arial");
    }
    std::u16string out;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        // Breaks go between paragraphs and not after the last: "ab" and "cd" give "ab\ncd".
        if (block != m_document->begin()) {
            out.push_back(u'\n');
        }
        std::u16string line = block.text().toStdU16String();
        // Line breaks inside a paragraph come out like paragraph ends, so plain text doesn't tell
        // the two apart.
        std::replace(line.begin(), line.end(), hmp::platform::kRichLineBreak, u'\n');
        out += line;
    }
    return out;
}

// Sends a left press and release to the editor's viewport as if the user had clicked. The position
// is in zoomed widget pixels, since the editor's mouse handlers divide by the zoom themselves.
void CZRRichTextService::ClickAt(int32_t x, int32_t y) {
    QWidget* target = m_editor->viewport();
    const QPointF local(x, y);
    const QPointF global = target->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

QTextCursor CZRRichTextService::Cursor() const {
    return m_editor->textCursor();
}

// Changes made to a cursor from Cursor() affect the editor's caret and selection only once they
// are set here, because textCursor() returns a copy.
void CZRRichTextService::SetCursor(const QTextCursor& cursor) {
    m_editor->setTextCursor(cursor);
}

void CZRRichTextService::SetSel(int32_t start, int32_t end) {
    QTextCursor cursor = Cursor();
    // The count includes the final paragraph mark, so "abc" counts 4 and the last valid position
    // is 3.
    const int last = m_document->characterCount() - 1;
    if (start == 0 && end == -1) {
        cursor.select(QTextCursor::Document);
    } else {
        const int from = std::clamp(start, 0, last);
        // A negative end means the end of the text. With "abc", (2, -1) selects "c" and (1, 10) is
        // clamped to select "bc".
        const int to = end < 0 ? last : std::clamp(end, 0, last);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
    }
    SetCursor(cursor);
}

bool CZRRichTextService::Select(int32_t start, int32_t end) {
    SetSel(start, end);
    return true;
}

void CZRRichTextService::Draw(IKVGraphics* graphics, const CZRRect& rect, const CZRRect* clip) {
    auto* painter = dynamic_cast<CKVGdiPlusDraw*>(graphics);
    // Drawing needs the Qt-backed graphics object with a live painter; with any other it is
    // silently skipped.
    if (painter == nullptr || painter->GetPainter() == nullptr) {
        return;
    }
    DrawWithPainter(*painter->GetPainter(), painter->GetWorldTransform(), rect, clip);
}

void CZRRichTextService::DrawWithPainter(QPainter& painter, const QTransform& world,
                                         const CZRRect& rect, const CZRRect* clip) {
    // Whole world units, as the rectangle's cells are laid out.
    const double left = std::trunc(rect.left);
    const double top = std::trunc(rect.top);
    // The edges are cut before subtracting: 10.7 to 60.2 becomes 10 to 60, a width of 50.
    const double width = std::trunc(rect.right) - left;
    if (width <= 0) {
        return;
    }
    painter.save();
    // Replaces the painter's transform instead of adding to it. The clip below is thus in world
    // coordinates, and it has to be set before the origin moves to the rectangle.
    painter.setWorldTransform(world);
    if (clip != nullptr) {
        const QRectF box =
            QRectF(QPointF(clip->left, clip->top), QPointF(clip->right, clip->bottom)).normalized();
        // An existing clip is narrowed, not replaced, so drawing can't spill out of an area set by
        // the caller.
        painter.setClipRect(box, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    painter.translate(left, top);
    {
        // The layout is redone at the rectangle's width, so lines wrap there whatever width the
        // editor uses.
        TextWidthScope scope(*m_document, width);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = m_editor->palette();
        m_document->documentLayout()->draw(&painter, context);
    }
    painter.restore();
}

void CZRRichTextService::DrawText(IKVGraphics* graphics, const std::u16string& text,
                                  const CZRRect& rect, const CZRRect* clip) {
    SetText(text);
    Draw(graphics, rect, clip);
}

bool CZRRichTextService::MeasureText(int32_t& width, int32_t& height, const std::u16string& text,
                                     int32_t layoutWidth) {
    SetText(text);
    // Both results are read while this scope is alive, because its end restores the former width
    // and layout.
    TextWidthScope scope(*m_document, layoutWidth > 0 ? layoutWidth : kUnboundedWidth);
    // Rounded up so that a box of the reported size doesn't cut the text; 80.2 gives 81.
    width = static_cast<int32_t>(std::ceil(m_document->idealWidth()));
    height = static_cast<int32_t>(std::ceil(m_document->size().height()));
    // Lets the next OnEditorResized call record its rectangle.
    m_sizePending = true;
    return true;
}

void CZRRichTextService::SetAlignment(int32_t kind) {
    Qt::Alignment align;
    switch (kind) {
        case hmp::ui::kRichAlignLeft:
            align = Qt::AlignLeft | Qt::AlignAbsolute;
            break;
        case hmp::ui::kRichAlignRight:
            align = Qt::AlignRight | Qt::AlignAbsolute;
            break;
        case hmp::ui::kRichAlignCenter:
            align = Qt::AlignHCenter;
            break;
        // Other kinds leave the paragraphs as they are.
        default:
            return;
    }
    QTextCursor cursor = Cursor();
    QTextBlockFormat format;
    format.setAlignment(align);
    // Merging changes just the alignment, in each paragraph the selection touches, or in the
    // caret's paragraph without a selection.
    cursor.mergeBlockFormat(format);
    SetCursor(cursor);
}

QTextCharFormat CZRRichTextService::SelectionFormat() const {
    const QTextCursor cursor = Cursor();
    if (!cursor.hasSelection()) {
        return cursor.charFormat();
    }
    QTextCursor first(m_document.get());
    // A cursor reports the format of the character before it, so the first selected character is
    // read from one position further on.
    first.setPosition(cursor.selectionStart() + 1);
    return first.charFormat();
}

// Through the editor, so that without a selection the format applies to what is typed next.
void CZRRichTextService::MergeIntoSelection(const QTextCharFormat& format) {
    m_editor->mergeCurrentCharFormat(format);
}

void CZRRichTextService::SetFont(const CKVFont& font) {
    KVLogFont log;
    if (!font.GetLogFont(log)) {
        return;
    }
    // Twips from the pixel height at the screen's resolution, cut to whole points.
    const int32_t twips = static_cast<int32_t>(std::abs(log.height) * 1440.0 / kScreenDpi);
    const int32_t points = twips / 20;
    QTextCharFormat format;
    format.setFontFamilies({QString::fromStdU16String(log.faceName)});
    // A height of 0 or 1 pixel comes to 0 points, and the present size is then kept.
    if (points > 0) {
        format.setFontPointSize(points);
    }
    format.setFontWeight(log.weight >= 700 ? QFont::Bold : QFont::Normal);
    format.setFontItalic(log.italic);
    format.setFontUnderline(log.underline);
    format.setFontStrikeOut(log.strikeout);
    MergeIntoSelection(format);
}

void CZRRichTextService::SetFormat(const CKVFont& font, uint32_t textColor, uint32_t backColor,
                                   int32_t alignment) {
    SetFont(font);
    SetTextColor(textColor);
    SetBackColor(backColor);
    SetAlignment(alignment);
}

// Reports the caret's format, or that of the first selected character; a mixed selection isn't
// signalled.
void CZRRichTextService::GetFont(KVLogFont& out) {
    const hmp::platform::RichCharFormat f =
        hmp::ui::FromCharFormat(SelectionFormat(), m_document->defaultFont());
    out = KVLogFont{};
    out.faceName = f.face;
    out.height = f.half_points / 2;
    out.weight = f.bold ? 700 : 400;
    out.italic = f.italic;
    out.underline = f.underline;
    out.strikeout = f.strikeout;
}

void CZRRichTextService::SetTextColor(uint32_t color) {
    QTextCharFormat format;
    format.setForeground(FromColorRef(color));
    MergeIntoSelection(format);
}

uint32_t CZRRichTextService::GetTextColor() {
    const QTextCharFormat format = SelectionFormat();
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        return ToColorRef(format.foreground().color());
    }
    // Text without a colour of its own is painted in the palette's text colour, so that is
    // reported.
    return ToColorRef(m_editor->palette().color(QPalette::Text));
}

void CZRRichTextService::SetBackColor(uint32_t color) {
    QTextCharFormat format;
    format.setBackground(FromColorRef(color));
    MergeIntoSelection(format);
}

int32_t CZRRichTextService::GetBackColor() {
    const QTextCursor cursor = Cursor();
    auto backOf = [](const QTextCharFormat& format) -> int32_t {
        if (!format.hasProperty(QTextFormat::BackgroundBrush) ||
            format.background().style() == Qt::NoBrush) {
            return -1;
        }
        return static_cast<int32_t>(ToColorRef(format.background().color()));
    };
    if (!cursor.hasSelection()) {
        return backOf(cursor.charFormat());
    }
    // Every selected character must have the same back colour.
    QTextCursor walk(m_document.get());
    // -2 stands for no character read yet, as -1 already means no common colour.
    int32_t common = -2;
    for (int pos = cursor.selectionStart(); pos < cursor.selectionEnd(); ++pos) {
        walk.setPosition(pos + 1);
        const int32_t back = backOf(walk.charFormat());
        if (back == -1 || (common != -2 && back != common)) {
            return -1;
        }
        common = back;
    }
    return common == -2 ? -1 : common;
}

// Counts UTF-16 units of the plain text, one for each break between paragraphs: "ab" and "cd" make
// 5.
int32_t CZRRichTextService::GetTextLength() {
    return static_cast<int32_t>(GetText(false).size());
}

void CZRRichTextService::Copy() {
    m_editor->copy();
}
void CZRRichTextService::Paste() {
    m_editor->paste();
}
void CZRRichTextService::Cut() {
    m_editor->cut();
}

// Deletes the selected text, not the whole document; without a selection nothing changes.
void CZRRichTextService::Clear() {
    QTextCursor cursor = Cursor();
    cursor.removeSelectedText();
    SetCursor(cursor);
}

void CZRRichTextService::Undo() {
    m_editor->undo();
}
void CZRRichTextService::Redo() {
    m_editor->redo();
}
bool CZRRichTextService::CanPaste() {
    return m_editor->canPaste();
}
bool CZRRichTextService::CanUndo() {
    return m_document->isUndoAvailable();
}
bool CZRRichTextService::CanRedo() {
    return m_document->isRedoAvailable();
}

void CZRRichTextService::ShowFontDialog() {
    QTextCursor range = Cursor();
    // With nothing selected, the dialog applies to the whole text.
    if (!range.hasSelection()) {
        range.select(QTextCursor::Document);
    }
    QTextCursor first(m_document.get());
    // Capped for an empty document, where the count is 1 and position 0 is the only one.
    first.setPosition(std::min(range.selectionStart() + 1, m_document->characterCount() - 1));
    const hmp::platform::RichCharFormat current =
        hmp::ui::FromCharFormat(first.charFormat(), m_document->defaultFont());
    KVTextRun format;
    format.faceName = current.face;
    format.size = current.half_points / 2;
    format.bold = current.bold;
    format.italic = current.italic;
    format.underline = current.underline;
    format.strikeout = current.strikeout;
    format.textColor =
        KV_COLOR(current.color ? ToColorRef(QColor::fromRgb(*current.color))
                               : ToColorRef(m_editor->palette().color(QPalette::Text)));
    // The flag is down just while the chooser runs.
    m_editingAllowed = false;
    const bool chosen = m_chooser->ChooseFont(format);
    m_editingAllowed = true;
    if (chosen) {
        QTextCharFormat apply;
        apply.setFontFamilies({QString::fromStdU16String(format.faceName)});
        if (format.size > 0) {
            apply.setFontPointSize(format.size);
        }
        apply.setFontWeight(format.bold != 0 ? QFont::Bold : QFont::Normal);
        apply.setFontItalic(format.italic != 0);
        apply.setFontUnderline(format.underline != 0);
        apply.setFontStrikeOut(format.strikeout != 0);
        // Goes through the local range, so a choice for the whole document doesn't leave it all
        // selected in the editor. Colours aren't part of the applied format.
        range.mergeCharFormat(apply);
    }
    if (m_active) {
        // The dialog took the focus, so an edit in progress gets it back.
        m_editor->setFocus(Qt::OtherFocusReason);
    }
}

bool CZRRichTextService::OnEditorResized(const CZRRect& rect) {
    // Only the first rectangle after a measurement is recorded; later ones are ignored until
    // MeasureText is called again.
    if (m_sizePending) {
        m_editorWidth = rect.right - rect.left;
        m_editorHeight = rect.bottom - rect.top;
        m_sizePending = false;
    }
    return false;
}

void CZRRichTextService::ReplaceSelection(const std::u16string& text) {
    QTextCursor cursor = Cursor();
    // Inserting replaces the selection if there is one and leaves the caret behind the new text.
    cursor.insertText(QString::fromStdU16String(text));
    SetCursor(cursor);
}

bool CZRRichTextService::HasSelection() {
    return Cursor().hasSelection();
}

// Lists the text as runs of equal format whose counts cover the characters and the breaks between
// paragraphs. "ab" and "cd" in one format give a single run of 5.
void CZRRichTextService::GetFormatRuns(std::vector<KVTextRun>& runs) {
    runs.clear();
    if (m_document->isEmpty()) {
        return;
    }
    const QFont defaults = m_document->defaultFont();
    const uint32_t windowText = ToColorRef(m_editor->palette().color(QPalette::Text));
    const uint32_t window = ToColorRef(m_editor->palette().color(QPalette::Base));
    auto add = [&runs](KVTextRun run) {
        if (!runs.empty()) {
            KVTextRun& last = runs.back();
            // Face names are compared without regard to case. Since missing colours were already
            // filled from the palette, text with the same colour set explicitly joins in.
            const bool same =
                QString::fromStdU16String(last.faceName)
                        .compare(QString::fromStdU16String(run.faceName), Qt::CaseInsensitive) ==
                    0 &&
                last.size == run.size && last.italic == run.italic && last.bold == run.bold &&
                last.underline == run.underline && last.strikeout == run.strikeout &&
                last.textColor.IsEqual(run.textColor) && last.backColor.IsEqual(run.backColor);
            if (same) {
                last.count += run.count;
                return;
            }
        }
        runs.push_back(std::move(run));
    };
    auto runOf = [&](const QTextCharFormat& format, int32_t count) {
        const hmp::platform::RichCharFormat f = hmp::ui::FromCharFormat(format, defaults);
        KVTextRun run;
        run.faceName = f.face;
        // Whole points, with halves cut off: 23 half points give 230 / 20 = 11.
        run.size = static_cast<int32_t>(std::lround(f.half_points * 10.0)) / 20;
        run.italic = f.italic;
        run.bold = f.bold;
        run.underline = f.underline;
        run.strikeout = f.strikeout;
        run.textColor = KV_COLOR(f.color ? ToColorRef(QColor::fromRgb(*f.color)) : windowText);
        run.backColor =
            KV_COLOR(f.back_color ? ToColorRef(QColor::fromRgb(*f.back_color)) : window);
        run.count = count;
        return run;
    };
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        // An empty paragraph has no fragments, so its mark takes the block's own character format.
        QTextCharFormat lastFormat = block.charFormat();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.length() > 0) {
                add(runOf(fragment.charFormat(), fragment.length()));
                lastFormat = fragment.charFormat();
            }
        }
        // The paragraph mark between blocks is a character of the paragraph's last format.
        if (block.next().isValid()) {
            add(runOf(lastFormat, 1));
        }
    }
}

void CZRRichTextService::FitEditorToText() {
    // Content also changes when text is loaded for measuring or drawing; while no edit runs, the
    // editor keeps its size.
    if (!m_active || m_editor == nullptr) {
        return;
    }
    const double zoom = m_editor->Zoom();
    // The layout height is unzoomed: 54 at zoom 1.5 makes the editor 81 pixels high.
    const int height = std::max(1, static_cast<int>(std::ceil(m_document->size().height() * zoom)));
    if (m_editor->width() != m_layoutWidth || m_editor->height() != height) {
        m_editor->resize(m_layoutWidth, height);
        m_editor->update();
    }
}

// Moves the editor, not the text, when the caret's top left corner lies outside the parent. In a
// parent 400 wide, a caret at x = 450 shifts the editor by 200 - 450 = -250, which puts the caret
// in the middle.
void CZRRichTextService::PanToCaret(const QRect& caret) {
    QWidget* parent = m_editor->parentWidget();
    if (!m_active || parent == nullptr) {
        return;
    }
    const QPoint point = m_editor->mapToParent(caret.topLeft());
    QPoint position = m_editor->pos();
    if (point.x() < 0 || point.x() > parent->width()) {
        position.rx() += parent->width() / 2 - point.x();
    }
    if (point.y() < 0 || point.y() > parent->height()) {
        position.ry() += parent->height() / 2 - point.y();
    }
    if (position != m_editor->pos()) {
        m_editor->move(position);
    }
}

// The three settings have no effect. A null chooser makes the service create its own font dialog.
std::unique_ptr<IZRRichTextService> CreateRichTextService(IZRView* owner, int32_t /*setting1*/,
                                                          int32_t /*setting2*/,
                                                          int32_t /*setting3*/,
                                                          IZRFontChooser* chooser) {
    return std::make_unique<CZRRichTextService>(owner, chooser);
}
