/*
 * Turns a report tree into text in two forms: an indented dump for golden files, and rows of cell
 * texts for direct comparison. The dump begins with the root's title and goes down through
 * DumpObject and DumpCell, which call each other. Both forms look up a cell's text with
 * FindTextObject and accept null, because GetText would add a text to a cell without one and so
 * change the tree being shown.
 */
#pragma once
// A report tree as plain text, one object a line, for golden comparisons: only the attributes
// that differ from a new object's are written.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "reports/report_store_manager.h"

namespace hmp::reports::test {

inline std::string Utf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            // Joins two surrogates into one code point. For D83D DE00 this is 0x10000 + (0x3D <<
            // 10) + 0x200 = 0x1F600. The index moves on here, so the second unit is not written
            // again.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // The lead byte holds the high bits and each following byte six more: U+00E9 becomes
            // C3 A9, and U+1F600 in the last branch F0 9F 98 80.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

inline std::string Hex(int32_t color) {
    char text[16];
    // Pads to six digits, so 255 gives "0000FF". Callers leave out -1, which would print as eight
    // digits.
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(color));
    return text;
}

inline std::string Quoted(const std::u16string& text) {
    std::string out = "\"";
    for (char c : Utf8(text)) {
        // A raw line break would split an object over two lines of the dump.
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

inline std::string TextAttributes(IQLRText* text) {
    // Each part starts with its own space, so the result can be put straight behind a word and is
    // empty for a plain text.
    std::string out;
    if (text->GetHeading() != 0)
        out += " h" + std::to_string(text->GetHeading());
    if (text->GetBold())
        out += " bold";
    if (text->GetItalic())
        out += " italic";
    if (text->GetFontSize() != 0)
        out += " size" + std::to_string(text->GetFontSize());
    if (text->GetColor() != -1)
        out += " color=" + Hex(text->GetColor());
    return out;
}

// Declared ahead because DumpCell calls it and it calls DumpCell.
inline void DumpObject(IQLRObject* object, const std::string& indent, std::string& out);

inline void DumpCell(CQLRTableCell* cell, const std::string& indent, std::string& out) {
    // Indexed by the alignment code. Left, code 1, is the default and not written; a code outside
    // 0 to 2 prints "?" instead of reading past the array.
    static const char* const kAlign[] = {"right", "left", "centre"};
    std::string line = indent + "cell";
    if (cell->GetColSpan() != 1)
        line += " cols=" + std::to_string(cell->GetColSpan());
    if (cell->GetRowSpan() != 1)
        line += " rows=" + std::to_string(cell->GetRowSpan());
    if (cell->GetAlign() != 1)
        line += std::string(" ") +
                (cell->GetAlign() >= 0 && cell->GetAlign() <= 2 ? kAlign[cell->GetAlign()] : "?");
    if (cell->GetVAlign() != 1)
        line += " valign=" + std::to_string(cell->GetVAlign());
    if (cell->GetWidth() != -1)
        line += " w=" + std::to_string(cell->GetWidth()) + (cell->widthInPercent ? "%" : "");
    if (!cell->GetWrap())
        line += " nowrap";
    if (cell->GetBackColor() != -1)
        line += " bg=" + Hex(cell->GetBackColor());
    // The cell's own text goes on the cell's line rather than on a line below it.
    if (IQLRText* text = cell->FindTextObject())
        line += TextAttributes(text) + " " + Quoted(text->GetText());
    out += line + "\n";
    // The qualified name calls the base class's count directly, past any override in the cell.
    for (int32_t i = 0; i < cell->CQLRCompositeObject::GetChildCount(); ++i) {
        CQLRObject* child = cell->ChildAt(i);
        if (child != nullptr && dynamic_cast<IQLRText*>(child) != cell->FindTextObject())
            DumpObject(child, indent + "  ", out);
    }
}

inline void DumpObject(IQLRObject* object, const std::string& indent, std::string& out) {
    if (auto* text = dynamic_cast<IQLRText*>(object)) {
        out += indent + "text" + TextAttributes(text) + " " + Quoted(text->GetText()) + "\n";
    } else if (auto* table = dynamic_cast<CQLRTable*>(object)) {
        out += indent + "table border=" + std::to_string(table->GetBorder()) +
               " padding=" + std::to_string(table->GetCellPadding()) +
               " spacing=" + std::to_string(table->GetCellSpacing()) +
               " w=" + std::to_string(table->GetWidth()) + (table->widthInPercent ? "%" : "") +
               "\n";
        for (int32_t r = 0; r < table->GetRowCount(); ++r) {
            out += indent + "  row\n";
            auto* row = dynamic_cast<CQLRTableRow*>(table->GetRow(r));
            // A child that is not a row gives null here. It leaves a bare "row" line, and the loop
            // does not start.
            for (int32_t c = 0; row != nullptr && c < row->GetCellCount(); ++c)
                DumpCell(dynamic_cast<CQLRTableCell*>(row->GetCell(c)), indent + "    ", out);
        }
    }
}

// The whole tree: its title, then each top-level object.
inline std::string DumpTree(CQLReportStoreManager& store) {
    IQLRRoot* root = store.GetRoot();
    std::string out = "title " + Quoted(root->GetTitle()) + "\n";
    for (int32_t i = 0; i < root->GetChildCount(); ++i)
        DumpObject(root->GetChild(i), "", out);
    return out;
}

}  // namespace hmp::reports::test

namespace hmp::reports::test {

// The top-level tables of the tree, each as rows of cell texts.
using TableTexts = std::vector<std::vector<std::string>>;

inline TableTexts TextsOf(IQLRTable* table) {
    TableTexts rows;
    for (int32_t r = 0; r < table->GetRowCount(); ++r) {
        IQLRTableRow* row = table->GetRow(r);
        rows.emplace_back();
        for (int32_t c = 0; c < row->GetCellCount(); ++c) {
            auto* cell = dynamic_cast<CQLRTableCell*>(row->GetCell(c));
            IQLRText* text = cell != nullptr ? cell->FindTextObject() : nullptr;
            // A cell without a text still adds an empty string, so positions in the row match the
            // column numbers.
            rows.back().push_back(text != nullptr ? Utf8(text->GetText()) : std::string());
        }
    }
    return rows;
}

// Other top-level objects are skipped, so an index in the result is not a child index of the root.
// The pointers are borrowed from the store and last only as long as its objects.
inline std::vector<IQLRTable*> Tables(CQLReportStoreManager& store) {
    std::vector<IQLRTable*> tables;
    IQLRRoot* root = store.GetRoot();
    for (int32_t i = 0; i < root->GetChildCount(); ++i) {
        if (auto* table = dynamic_cast<IQLRTable*>(root->GetChild(i)))
            tables.push_back(table);
    }
    return tables;
}

}  // namespace hmp::reports::test
