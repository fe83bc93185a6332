/*
 * Lets grid tests drive a kernel from outside: make one, turn its objects into bytes, load bytes
 * back and inspect the result. Store and Load both go through the object manager's
 * SerializeObjects, while StreamBuilder writes the same layout without a kernel, so a test can
 * compare the two or load a stream no kernel would write. Field order and widths in StreamBuilder
 * must therefore match the stored form exactly. RecordingKernel registers RecordingGrid under the
 * plain grid's class id, so the same helpers work on it while repaint requests are kept in lists.
 * Both Make functions call Init before handing a kernel out.
 */
#pragma once
// Helpers of the grid kernel tests: kernels, storing and loading, a listener that counts what
// it hears, a small object class with a flags word, and a builder of stored kernels by hand.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "ui/controls/rich_text_service.h"
#include "ui/grid/grid_control.h"
#include "ui/grid/grid_control_style.h"
#include "ui/grid/grid_control_style_attrib.h"
#include "ui/grid/grid_control_style_manager.h"
#include "ui/grid/grid_kernel.h"

namespace grid_test {

inline std::unique_ptr<CZRGridKernel> MakeKernel(CZRStateUndoManager* undo = nullptr) {
    auto kernel = std::make_unique<CZRGridKernel>(undo);
    kernel->Init();
    return kernel;
}

// The cast gives null if the manager found is of another class. DefaultStyle uses the result
// unchecked, so both need a kernel that has been through Init.
inline CZRGridControlStyleManager* Styles(CZRGridKernel& kernel) {
    return dynamic_cast<CZRGridControlStyleManager*>(
        kernel.GetObjectManager()->GetManagerByClassID(ZR_CLASS_ID(CZRGridControlStyleManager)));
}

inline CZRGridControlStyle* DefaultStyle(CZRGridKernel& kernel) {
    return Styles(kernel)->GetDefaultStyle();
}

// The write position after storing is taken as the length of the stream, and the bytes are copied
// out so the result does not depend on the file object. The result of SerializeObjects is not
// passed on; a test sees a bad store only by comparing or loading the bytes.
inline std::vector<uint8_t> Store(CZRGridKernel& kernel) {
    CZRMemoryFile file(size_t{0}, 1024);
    CZRArch archive(&file, false);
    kernel.GetObjectManager()->SerializeObjects(archive);
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Taken by value so the archive works on a private, writable copy and the caller can load the same
// bytes again. Empty input becomes a null pointer with size 0. The result is the loader's verdict,
// which the damaged-stream tests check.
inline bool Load(CZRGridKernel& kernel, std::vector<uint8_t> bytes) {
    CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
    return kernel.GetObjectManager()->SerializeObjects(archive);
}

// The object a saved id names after the last load.
inline CZRObjectT<GridClassID>* Loaded(CZRGridKernel& kernel, int32_t saved_id) {
    return kernel.GetObjectManager()->FindObjectById(saved_id, true);
}

// Entries that are no longer valid stay out of the count even while the manager still lists them.
// The class is compared by identity, not by kinship: a header row is not counted when cls is
// CZRGridControlRow, though it is a row too.
inline int32_t LiveCount(CZRGridKernel& kernel, const ClassID* cls = nullptr) {
    int32_t count = 0;
    for (const auto& entry : kernel.GetObjectManager()->GetObjects()) {
        if (entry.second->IsValid() && (!cls || entry.second->GetClassID() == cls)) {
            ++count;
        }
    }
    return count;
}

// Alpha comes first in value, then red, green and blue, the order in which StreamBuilder::Color
// writes them.
inline KV_COLOR Rgb(uint8_t kind, uint8_t alpha, uint8_t red, uint8_t green, uint8_t blue) {
    KV_COLOR color;
    color.kindWord[0] = kind;
    color.value[0] = alpha;
    color.value[1] = red;
    color.value[2] = green;
    color.value[3] = blue;
    return color;
}

// A null or an attribute of another type comes out as null, so a caller that dereferences the
// result at once must know that the style itself holds a colour under this id.
inline IZRStyleAttribColor* ColorAttrib(IZRStyle& style, int32_t id) {
    return dynamic_cast<IZRStyleAttribColor*>(style.FindAttrib(id, false, false));
}

inline IZRStyleAttribVariant* VariantAttrib(IZRStyle& style, int32_t id) {
    return dynamic_cast<IZRStyleAttribVariant*>(style.FindAttrib(id, false, false));
}

// Counts the notifications it hears (and the style notifications among them).
class CountingListener : public CZRListener {
public:
    // Any message raises heard, but only a style notification changes last_style; after another
    // kind of message it still points at the style from before. The pointer is not owned.
    bool OnNotify(CZRBroadcaster* broadcaster, CZRNotification* message) override {
        ++heard;
        if (auto* style_message = dynamic_cast<CZRGridControlStyleNotification*>(message)) {
            last_style = style_message->GetStyle();
        }
        return false;
    }
    int heard = 0;
    CZRGridControlStyle* last_style = nullptr;
};

// A grid object whose record carries a flags word (0x41 when made), as cells do.
class CTestFlagObjectProp : public CZRGridControlObjectProp {
public:
    int32_t flags = 0x41;
    // The casts need both records to be of this class, which holds because CTestFlagObject creates
    // no other. A field missing here would make two states that differ only in it look equal; one
    // missing from CopyFrom would keep its old value in the copy.
    bool IsEqual(const CZRStateUndoObjectData& other) const override {
        return CZRGridControlObjectProp::IsEqual(other) &&
               flags == static_cast<const CTestFlagObjectProp&>(other).flags;
    }
    void CopyFrom(const CZRStateUndoObjectData& other) override {
        CZRGridControlObjectProp::CopyFrom(other);
        flags = static_cast<const CTestFlagObjectProp&>(other).flags;
    }
};

// Ties the record above to the object: CreateStateData decides which record type the object gets,
// and the casts in Flags and FlagsWordOf rely on that choice.
class CTestFlagObject : public CZRGridControlObject {
public:
    using CZRGridControlObject::CZRGridControlObject;
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CTestFlagObjectProp>();
    }
    int32_t Flags() const { return ReadProp<CTestFlagObjectProp>()->flags; }

protected:
    // The pointer leads into the record handed in, so writing through it changes that record, and
    // it is good only as long as the record lives.
    int32_t* FlagsWordOf(CZRGridControlObjectProp& record) const override {
        return &static_cast<CTestFlagObjectProp&>(record).flags;
    }
};

// Makes a flag object inside one bracket, so it registers with the undo manager and its
// creation is one committed step; the step is then dropped from a kernel's own history.
inline CTestFlagObject* MakeFlagObject(CZRGridKernel& kernel) {
    kernel.GetContext()->BeginUpdate();
    auto* object = new CTestFlagObject(kernel.GetContext());  // the object manager owns it
    // Called for its effect, so the result is dropped. It has to come before EndUpdate, which
    // closes the step the creation belongs to.
    object->GetCurrentState();
    kernel.GetContext()->EndUpdate();
    // With an undo manager passed in from outside, the creation step stays in the history, and a
    // test that counts steps has to allow for it.
    if (kernel.OwnsUndoManager()) {
        kernel.GetUndoManager()->ClearAll();
    }
    return object;
}

// Stored kernels written field by field.
class StreamBuilder {
public:
    // Raw copies the value as it lies in memory, so I32(2) adds 02 00 00 00 on a little-endian
    // machine.
    StreamBuilder& I32(int32_t v) { return Raw(&v, 4); }
    StreamBuilder& F64(double v) { return Raw(&v, 8); }
    StreamBuilder& U8(uint8_t v) { return Raw(&v, 1); }
    // The length prefix counts bytes and no terminator follows.
    StreamBuilder& AStr(const std::string& s) {
        I32(static_cast<int32_t>(s.size()));
        return Raw(s.data(), s.size());
    }
    // The prefix counts bytes here, not characters: u"Name" gives 8 and then 4E 00 61 00 6D 00 65
    // 00, low byte first. Text below counts characters instead, so the two are not
    // interchangeable.
    StreamBuilder& WStr(const std::u16string& s) {
        I32(static_cast<int32_t>(s.size() * 2));
        for (char16_t c : s) {
            U8(static_cast<uint8_t>(c & 0xFF));
            U8(static_cast<uint8_t>(c >> 8));
        }
        return *this;
    }

    // Record heads: class name, saved id, parent id.
    StreamBuilder& Head(const std::string& cls, int32_t id, int32_t parent = -1) {
        // Attributes, cells and columns name their owner here; managers, styles, grids, rows and
        // nodes leave the parent at -1.
        return AStr(cls).I32(id).I32(parent);
    }
    // The default and the current style have fields of their own at the end; the tests pass an
    // empty styles list and still name both.
    StreamBuilder& Manager(int32_t id, std::vector<int32_t> styles, int32_t default_id,
                           int32_t current_id) {
        Head("CZRGridControlStyleManager", id);
        I32(static_cast<int32_t>(styles.size()));
        for (int32_t s : styles) {
            I32(s);
        }
        return I32(0).I32(default_id).I32(current_id);
    }
    // The pairs only refer to attribute objects by id. Each attribute needs a record of its own,
    // written with Color, Long, Double or Text and naming this style as its parent.
    StreamBuilder& Style(const std::string& cls, int32_t id, const std::u16string& name,
                         int32_t base, std::vector<std::pair<int32_t, int32_t>> attribs) {
        Head(cls, id).WStr(name).I32(base).I32(static_cast<int32_t>(attribs.size()));
        for (const auto& [attrib_id, object_id] : attribs) {
            I32(attrib_id).I32(object_id);
        }
        return *this;
    }
    // A kind-1 colour attribute.
    StreamBuilder& Color(int32_t id, int32_t parent, int32_t attrib_id, uint8_t alpha, uint8_t red,
                         uint8_t green, uint8_t blue) {
        Head("CZRGridControlStyleAttribColor", id, parent).I32(attrib_id);
        // The kind byte is filled up to four bytes with zeros, then come the four channel bytes.
        return U8(1).U8(0).U8(0).U8(0).U8(alpha).U8(red).U8(green).U8(blue);
    }
    // The int32 after the attribute id goes with the type of the value: 5 before an int32, 6
    // before a double, 4 before a string. A tag and a value that do not match would shift every
    // field that follows.
    StreamBuilder& Long(int32_t id, int32_t parent, int32_t attrib_id, int32_t value) {
        return Head("CZRGridControlStyleAttribVariant", id, parent)
            .I32(attrib_id)
            .I32(5)
            .I32(value);
    }
    StreamBuilder& Double(int32_t id, int32_t parent, int32_t attrib_id, double value) {
        return Head("CZRGridControlStyleAttribVariant", id, parent)
            .I32(attrib_id)
            .I32(6)
            .F64(value);
    }
    StreamBuilder& Text(int32_t id, int32_t parent, int32_t attrib_id, const std::u16string& s) {
        Head("CZRGridControlStyleAttribVariant", id, parent).I32(attrib_id).I32(4);
        // Counts characters, so u"Arial" gives 5 followed by ten bytes.
        I32(static_cast<int32_t>(s.size()));
        for (char16_t c : s) {
            U8(static_cast<uint8_t>(c & 0xFF));
            U8(static_cast<uint8_t>(c >> 8));
        }
        return *this;
    }
    // The grid record: header manager, view options, then the tree part.
    struct GridRecord {
        // Object ids, with -1 for no object; root uses the same convention.
        int32_t header_row = -1;
        std::vector<int32_t> columns;
        // Indexes into columns, not object ids: VersionOneGrid pairs columns {11, 16} with display
        // {1, 0}.
        std::vector<int32_t> display;
        uint8_t header_shown = 0;
        int32_t fixed_rows = 0;
        int32_t fixed_columns = 0;
        int32_t root = -1;
        int32_t tree_column = 0;
        uint8_t show_tree = 1;
    };
    StreamBuilder& Grid(int32_t id, const GridRecord& g) {
        Head("CZRGridControl", id).I32(g.header_row).List(g.columns);
        I32(static_cast<int32_t>(g.display.size()));
        for (int32_t column : g.display) {
            I32(column);
        }
        U8(g.header_shown).F64(25.0).I32(g.fixed_rows).I32(g.fixed_columns);
        // Values without a field in GridRecord are written as constants. The golden test needs
        // them to equal what a fresh grid stores, so a new default in the grid means a change
        // here.
        U8(1).U8(1).U8(0).U8(0).U8(0).U8(0).U8(0).F64(20.0).I32(0).I32(-1);
        return I32(g.root).I32(g.tree_column).U8(g.show_tree);
    }
    // The record does not say where the row belongs: a node or the grid names the row, and the row
    // names its cells.
    StreamBuilder& Row(const std::string& cls, int32_t id, const std::vector<int32_t>& cells,
                       double height = 20.0, int32_t style_id = -1, int32_t own_style = -1) {
        Head(cls, id).List(cells).U8(0).F64(height).I32(0).U8(1).F64(6.0).F64(-1.0);
        return I32(style_id).I32(own_style);
    }
    // A cell of the current version, or of the first (one more int32 after the extent).
    StreamBuilder& Cell(int32_t id, int32_t row, const std::u16string& text, bool version1 = false,
                        int32_t flags = 0x41) {
        Head("CZRGridControlCell", id, row).I32(flags).WStr(text).F64(0).F64(0);
        // The value has no meaning for the tests, but it is not zero on purpose of the check: a
        // loader that did not skip it would read 77 as the next field, stored as 0, and all later
        // fields four bytes off.
        if (version1) {
            I32(77);
        }
        return I32(0).I32(-1).I32(-1);
    }
    // The manager is the id of the grid that holds the column, and index has to agree with the
    // column's place in the grid's columns list.
    StreamBuilder& Column(int32_t id, int32_t manager, const std::u16string& caption, double width,
                          int32_t index, bool resizable = false) {
        Head("CZRGridControlColumnHeader", id, manager).I32(-1).F64(width).WStr(caption);
        return U8(0).U8(resizable ? 1 : 0).F64(-1.0).F64(-1.0).U8(1).I32(2).I32(index);
    }
    // The 19 attributes Init puts into the default style (object 1), from object id `first`.
    StreamBuilder& DefaultAttributes(int32_t first) {
        // Attribute n gets object id first + n - 1. With first = 6 the ids run from 6 to 24, which
        // is why the first column of the golden test is object 25.
        Color(first, 1, 1, 0, 0xDE, 0xDE, 0xDE);
        Color(first + 1, 1, 2, 0, 0, 0, 0);
        Double(first + 2, 1, 3, 1.0);
        Long(first + 3, 1, 4, 1);
        Color(first + 4, 1, 5, 0, 0xFF, 0xFF, 0xFF);
        Color(first + 5, 1, 6, 0, 0, 0, 0);
        Long(first + 6, 1, 7, 1);
        Color(first + 7, 1, 8, 0, 0, 0, 0);
        Color(first + 8, 1, 9, 0, 0, 0, 0);
        Long(first + 9, 1, 10, 1);
        Double(first + 10, 1, 11, 0.0);
        Double(first + 11, 1, 12, 1.57);
        Text(first + 12, 1, 13, u"Arial");
        Long(first + 13, 1, 14, 8);
        Long(first + 14, 1, 15, 0);
        Long(first + 15, 1, 16, 3);
        Long(first + 16, 1, 17, 0);
        Color(first + 17, 1, 18, 0, 0, 0, 0);
        return Long(first + 18, 1, 19, 0);
    }
    // The default style (object 1) holding the 19 attributes from object id `first`.
    StreamBuilder& DefaultStyleWithAttributes(int32_t first) {
        // Uses the same numbering as DefaultAttributes, so both must be called with the same first
        // id or the style would refer to the wrong objects.
        std::vector<std::pair<int32_t, int32_t>> attribs;
        for (int32_t id = 1; id <= 19; ++id) {
            attribs.emplace_back(id, first + id - 1);
        }
        return Style("CZRGridControlDefaultStyle", 1, u"", -1, attribs);
    }
    // The parent node goes into the body of the record, not into its head, where the parent stays
    // -1. The root passes -1 both for its row and for its parent.
    StreamBuilder& Node(const std::string& cls, int32_t id, int32_t row, bool expanded,
                        int32_t parent, const std::vector<int32_t>& children) {
        return Head(cls, id).I32(row).U8(expanded ? 1 : 0).I32(parent).List(children);
    }
    // An empty list is stored as a count of zero and nothing else.
    StreamBuilder& List(const std::vector<int32_t>& ids) {
        I32(static_cast<int32_t>(ids.size()));
        for (int32_t id : ids) {
            I32(id);
        }
        return *this;
    }

    // The reference is good only while the builder lives; functions that build a stream locally
    // return a copy.
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    StreamBuilder& Raw(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
        return *this;
    }
    std::vector<uint8_t> bytes_;
};

// A rich-text service that measures plain text as 7 units a character on lines of 14, wrapped
// at the layout width; it records the texts and widths it was asked about.
class FakeMeasuringService : public IZRRichTextService {
public:
    // For five characters at layout width 20, two fit on a line, so three lines are needed and the
    // result is 14 wide and 42 high. Empty text still takes one line: width 0, height 14.
    bool MeasureText(int32_t& width, int32_t& height, const std::u16string& text,
                     int32_t layoutWidth) override {
        measured.push_back(text);
        widths.push_back(layoutWidth);
        const auto chars = static_cast<int32_t>(text.size());
        // At least one character a line, which also keeps the division below from dividing by zero
        // when the layout width is under 7.
        const int32_t per_line = std::max<int32_t>(1, layoutWidth / 7);
        const int32_t lines = std::max<int32_t>(1, (chars + per_line - 1) / per_line);
        width = std::min(chars * 7, per_line * 7);
        height = lines * 14;
        return true;
    }
    std::vector<std::u16string> measured;
    std::vector<int32_t> widths;

    // From here on the calls do nothing and the getters return fixed values. Nothing set is
    // remembered: after SetWrapWidth, GetWrapWidth still gives 0.
    void MoveEditor(int32_t, int32_t, int32_t, int32_t) override {}
    void BeginEdit(int32_t, int32_t, int32_t, int32_t, IZRView*) override {}
    void EndEdit() override {}
    void SetText(const std::u16string&) override {}
    std::u16string GetText(bool) override { return {}; }
    void ClickAt(int32_t, int32_t) override {}
    void SetSel(int32_t, int32_t) override {}
    void Draw(IKVGraphics*, const CZRRect&, const CZRRect*) override {}
    void DrawText(IKVGraphics*, const std::u16string&, const CZRRect&, const CZRRect*) override {}
    void SetAlignment(int32_t) override {}
    void SetFont(const CKVFont&) override {}
    void SetFormat(const CKVFont&, uint32_t, uint32_t, int32_t) override {}
    void SetWrapWidth(double) override {}
    double GetWrapWidth() override { return 0.0; }
    void GetFont(KVLogFont&) override {}
    void SetTextColor(uint32_t) override {}
    uint32_t GetTextColor() override { return 0; }
    void SetBackColor(uint32_t) override {}
    int32_t GetBackColor() override { return -1; }
    int32_t GetTextLength() override { return 0; }
    void Copy() override {}
    void Paste() override {}
    void Cut() override {}
    void Clear() override {}
    void Undo() override {}
    void Redo() override {}
    bool CanPaste() override { return false; }
    bool CanUndo() override { return false; }
    bool CanRedo() override { return false; }
    void ShowFontDialog() override {}
    bool OnEditorResized(const CZRRect&) override { return false; }
    bool Select(int32_t, int32_t) override { return false; }
    void ReplaceSelection(const std::u16string&) override {}
    void GetFormatRuns(std::vector<KVTextRun>&) override {}
    bool HasSelection() override { return false; }
    bool IsEditing() override { return false; }
};

// A tree grid that records the repaint requests of rows and cells.
class RecordingGrid : public CZRGridControl {
public:
    using CZRGridControl::CZRGridControl;
    static CZRObjectT<GridClassID>* Create(CZRGridContext* context) {
        return new RecordingGrid(context);
    }
    // The three Invalidate overrides only record and do not call the base class. The positions
    // argument is not kept.
    void InvalidateRow(int32_t row, bool positions) override { rows.push_back(row); }
    void InvalidateCell(int32_t row, int32_t column, bool positions) override {
        cells.emplace_back(row, column);
    }
    void InvalidateAll() override { ++invalidated_all; }
    // Returns whatever the test has put into visible.
    CZRRect GetVisibleViewRect() const override { return visible; }
    void RemoveNode(CZRGridControlNode* parent, int32_t index) override {
        // The child is looked up before the base class removes it, since afterwards the index
        // would name another child or none. Unlike the repaint requests, the removal is then
        // really carried out. The list does not own the nodes.
        removed.push_back(parent ? parent->GetChild(index) : nullptr);
        CZRGridControl::RemoveNode(parent, index);
    }
    std::vector<CZRGridControlNode*> removed;
    int invalidated_all = 0;
    CZRRect visible;
    std::vector<int32_t> rows;
    std::vector<std::pair<int32_t, int32_t>> cells;
};

class RecordingKernel : public CZRGridKernel {
public:
    RecordingKernel() : CZRGridKernel(nullptr) {}
    // The class id stays that of CZRGridControl, so streams need no other class name and a grid
    // made by a load is a RecordingGrid as well.
    bool RegisterGridClasses() override {
        return GetObjectManager()->RegisterClass(ZR_CLASS_ID(CZRGridControl),
                                                 &RecordingGrid::Create);
    }
    RecordingGrid* Grid() { return dynamic_cast<RecordingGrid*>(GetGridControl()); }
};

// Init runs on the finished object, so any virtual call it makes reaches the overrides of
// RecordingKernel; from the base constructor it would not.
inline std::unique_ptr<RecordingKernel> MakeRecordingKernel() {
    auto kernel = std::make_unique<RecordingKernel>();
    kernel->Init();
    return kernel;
}

}  // namespace grid_test
