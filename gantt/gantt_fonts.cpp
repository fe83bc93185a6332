// The Gantt view's font (one undo step over the document's font table, the chart's default
// style and the grid), the size steps of the font commands, and an outline item's custom row
// and bar styles written into a style tree.

#include <algorithm>
#include <array>
#include <utility>

#include "drawing/context.h"
#include "drawing/draw_manager.h"
#include "drawing/style.h"
#include "drawing/style_attrib.h"
#include "drawing/style_manager.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/variant.h"
#include "gantt/draw_kernel.h"
#include "gantt/gantt_controller.h"
#include "gantt/task_drawing.h"
#include "ui/graphics/font_data_src.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_node.h"
#include "ui/grid/grid_control_row.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"
#include "ui/view/named_node.h"
#include "views/font_data_manager.h"
#include "views/view_document.h"
#include "views/view_kernels.h"

namespace {

// m_fontSizeIndex counts positions in this table, so a change to its entries changes what a kept
// index means.
const auto& kFontSizes = hmp::views::kGridFontSizes;

// Chart style attributes that carry the font.
constexpr int32_t kAttribFontFace = 13;
constexpr int32_t kAttribFontSize = 14;
constexpr int32_t kAttribFontStyle = 15;

// Style attributes written for a custom style.
constexpr int32_t kAttribTextColor = 18;
constexpr int32_t kAttribForeground = 5;
constexpr int32_t kAttribBackground = 6;
constexpr int32_t kAttribPattern = 7;
constexpr int32_t kAttribCompleteBackground = 256;
constexpr int32_t kAttribCompleteForeground = 257;
constexpr int32_t kAttribCompletePattern = 258;

// Gets the attribute of this id from the style, making it if needed. The answer is null when the
// attribute is not a variant one, so callers test it before writing.
IZRStyleAttribVariant* OwnVariant(CZRDStyle& style, int32_t id) {
    return dynamic_cast<IZRStyleAttribVariant*>(
        style.GetOrCreateAttrib(id, ZR_CLASS_ID(CZRDStyleAttribVariant)));
}

// The writers below use the result without a null test and so depend on a node coming back for
// each name.
CZRNamedNode* Child(CZRNamedNode& parent, const std::u16string& name) {
    return parent.FindChild(name, -1, u"ID", true);
}

void WriteColor(CZRNamedNode& node, const std::u16string& name, IZRStyle& style, int32_t id) {
    // A style without this attribute still gets its node written, with the value of a default-made
    // colour, so the node exists either way.
    KV_COLOR colour;
    if (auto* attrib = dynamic_cast<IZRStyleAttribColor*>(style.FindAttrib(id, false, false))) {
        colour = attrib->GetColor();
    }
    std::pair<std::u16string, std::u16string> text;
    FormatColorValue(text, colour.ValueWord());
    // The formatter fills a pair of texts, and the second one is what the node stores.
    Child(node, name)->SetValue(text.second);
}

void WritePattern(CZRNamedNode& node, const std::u16string& name, IZRStyle& style, int32_t id) {
    // 0 is written when the style has no such attribute.
    int32_t pattern = 0;
    if (auto* attrib = dynamic_cast<IZRStyleAttribVariant*>(style.FindAttrib(id, false, false))) {
        pattern = attrib->GetValue().GetAsInt64();
    }
    std::pair<std::u16string, std::u16string> text;
    FormatIntValue(text, pattern);
    Child(node, name)->SetValue(text.second);
}

}  // namespace

void CQPGanttController::SetGridFont(const std::u16string& face, double size, int32_t style) {
    CZRGridControl* grid = m_gridKernel != nullptr ? m_gridKernel->GetGridControl() : nullptr;
    if (grid != nullptr) {
        // Cancelled before the undo group opens, so the open cell edit takes no part in the font
        // step.
        grid->CancelEdit();
    }
    // A size outside the table keeps the index, so the font commands step from where they were.
    m_fontSizeIndex = hmp::views::FontSizeIndexOf(size, m_fontSizeIndex);

    CZRStateUndoManager* undo = GetUndoManager();
    if (undo != nullptr) {
        // The writes up to EndGroup form one undo step. A return added between the two would leave
        // the group open.
        undo->BeginGroup();
    }
    CQPFontDataManager* fonts = m_document != nullptr ? m_document->GetFontDataManager() : nullptr;
    if (CQPFontDataManagerProp* table = fonts != nullptr ? fonts->EditFonts() : nullptr) {
        // The font table takes a clamped whole number of points, while the chart style and the
        // grid below take the size as passed.
        const auto points = static_cast<int32_t>(fonts->ClampFontSize(size));
        table->gantt.SetFaceName(face);
        table->gantt.BuildFontsForSize(points);
        table->gantt.BuildSecondFontsForSize(points);
        // Comes last in this block, so the manager adopts the font with its new face and both of
        // its font sets already built.
        fonts->AdoptFonts(table->gantt);
    }
    CZRDStyleManager* styles = m_drawKernel != nullptr ? m_drawKernel->GetStyleManager() : nullptr;
    if (CZRDStyle* chart = styles != nullptr ? styles->GetDefaultStyle() : nullptr) {
        CZRDContext* context = m_drawKernel->GetContext();
        // The three attributes change within one update, so the chart answers them together.
        // BeginUpdate and EndUpdate must stay paired.
        context->BeginUpdate();
        if (IZRStyleAttribVariant* attrib = OwnVariant(*chart, kAttribFontFace)) {
            attrib->SetString(face);
        }
        if (IZRStyleAttribVariant* attrib = OwnVariant(*chart, kAttribFontSize)) {
            attrib->SetDouble(size);
        }
        if (IZRStyleAttribVariant* attrib = OwnVariant(*chart, kAttribFontStyle)) {
            attrib->SetInt(style);
        }
        context->EndUpdate();
    }
    if (grid != nullptr) {
        grid->SetFont(face, size, style);
    }
    if (undo != nullptr) {
        undo->EndGroup();
    }

    // The bars measure their texts again with the new font.
    if (const auto* record = ReadStateAs<CQPGanttControllerProp>()) {
        // Must follow the font change above, or a width measured in between would come from the
        // old font. Tasks without a bar are passed over.
        for (const auto& entry : record->tasks) {
            if (entry.second.bar != nullptr) {
                entry.second.bar->ForgetTextWidth();
            }
        }
    }
    if (CZRDDrawManager* chart =
            m_drawKernel != nullptr ? m_drawKernel->GetDrawManager() : nullptr) {
        chart->InvalidateRect(nullptr, false);
    }
}

namespace {

std::u16string CurrentFace(CZRGridKernel* kernel, IQPViewDocument* document) {
    // The grid's face comes first, then the document's Gantt font, then Arial, so a size step has
    // a face to pass on even without grid or document.
    if (CZRGridControl* grid = kernel != nullptr ? kernel->GetGridControl() : nullptr) {
        return grid->GetFontFace();
    }
    CQPFontDataManager* fonts = document != nullptr ? document->GetFontDataManager() : nullptr;
    const CZRFontDataSrc* gantt = fonts != nullptr ? fonts->GetGanttFont() : nullptr;
    return gantt != nullptr ? gantt->GetFaceName() : std::u16string(u"Arial");
}

}  // namespace

void CQPGanttController::IncreaseFontSize() {
    // A negative index is lifted to 0 before the step, so -1 and 0 both lead to entry 1.
    if (m_fontSizeIndex < 0) {
        m_fontSizeIndex = 0;
    }
    ++m_fontSizeIndex;
    if (m_fontSizeIndex < static_cast<int32_t>(kFontSizes.size())) {
        SetGridFont(CurrentFace(m_gridKernel, m_document), kFontSizes[m_fontSizeIndex], 0);
    }
}

void CQPGanttController::DecreaseFontSize() {
    --m_fontSizeIndex;
    // From index 1 or lower the step ends at the first entry: 1 becomes 0 and 0 becomes -1, and
    // both are below 1.
    if (m_fontSizeIndex < 1) {
        SetGridFont(CurrentFace(m_gridKernel, m_document), kFontSizes[0], 0);
        // Set after the call, because SetGridFont writes the index itself.
        m_fontSizeIndex = 0;
        return;
    }
    // Keeps the lookup inside the table: with 10 entries an index of 12 reads entry 9.
    const size_t index = std::min(static_cast<size_t>(m_fontSizeIndex), kFontSizes.size() - 1);
    SetGridFont(CurrentFace(m_gridKernel, m_document), kFontSizes[index], 0);
}

void CQPGanttController::WriteTaskStyles(IQPTreeItem* item, CZRNamedNode& tree) {
    const auto* record = ReadStateAs<CQPGanttControllerProp>();
    if (record == nullptr || item == nullptr) {
        return;
    }
    const auto found = record->tasks.find(item);
    // A task needs both a held grid row and a bar. If either is missing, the tree is left as it
    // was.
    if (found == record->tasks.end() || found->second.row == nullptr ||
        found->second.row->GetHeldRow() == nullptr || found->second.bar == nullptr) {
        return;
    }
    CZRGridControl* grid = m_gridKernel != nullptr ? m_gridKernel->GetGridControl() : nullptr;
    CZRGridControlStyleManager* grid_styles = grid != nullptr ? grid->GetStyleManager() : nullptr;
    CZRDStyleManager* chart_styles =
        m_drawKernel != nullptr ? m_drawKernel->GetStyleManager() : nullptr;
    if (grid_styles == nullptr || chart_styles == nullptr) {
        return;
    }
    IZRStyle* row_style = found->second.row->GetHeldRow()->GetStyle(false);
    IZRStyle* bar_style = found->second.bar->GetStyle(false);
    // Identity decides, not content: a style counts as custom when it is another object than the
    // default style, even if its values are the same. Both sides are compared as IZRStyle
    // pointers, so the addresses refer to the same base.
    const bool custom_row =
        row_style != nullptr && row_style != static_cast<IZRStyle*>(grid_styles->GetDefaultStyle());
    const bool custom_bar = bar_style != nullptr &&
                            bar_style != static_cast<IZRStyle*>(chart_styles->GetDefaultStyle());
    if (!custom_row && !custom_bar) {
        // With nothing custom, a StyleProject written earlier has to go, or the tree would keep
        // styles the item no longer has. Counting down keeps the indexes valid: removing child 3
        // shifts only later children, which have been visited already.
        for (size_t i = tree.GetChildCount(); i-- > 0;) {
            if (tree.GetChild(i)->GetName() == u"StyleProject") {
                tree.RemoveChild(i);
            }
        }
        return;
    }
    CZRNamedNode* project = Child(tree, u"StyleProject");
    if (custom_row) {
        CZRNamedNode& node = *Child(*project, u"GridRowStyle");
        WriteColor(node, u"TextColor", *row_style, kAttribTextColor);
        WriteColor(node, u"ForegroundColor", *row_style, kAttribForeground);
        WriteColor(node, u"BackgroundColor", *row_style, kAttribBackground);
        WritePattern(node, u"PatternID", *row_style, kAttribPattern);
    }
    if (custom_bar) {
        // The bar's one style feeds two nodes: attributes 18, 5, 6 and 7 go to this one, and 257,
        // 256 and 258 to the completed part below, which gets no text colour.
        CZRNamedNode& bar = *Child(*project, u"TaskBarStyle");
        WriteColor(bar, u"TextColor", *bar_style, kAttribTextColor);
        WriteColor(bar, u"ForegroundColor", *bar_style, kAttribForeground);
        WriteColor(bar, u"BackgroundColor", *bar_style, kAttribBackground);
        WritePattern(bar, u"PatternID", *bar_style, kAttribPattern);
        CZRNamedNode& complete = *Child(*project, u"TaskCompleteBarStyle");
        WriteColor(complete, u"ForegroundColor", *bar_style, kAttribCompleteForeground);
        WriteColor(complete, u"BackgroundColor", *bar_style, kAttribCompleteBackground);
        WritePattern(complete, u"PatternID", *bar_style, kAttribCompletePattern);
    }
}
