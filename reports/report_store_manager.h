/*
 * Declares the report tree behind abstract interfaces: report code builds through IQLRRoot,
 * IQLRTable, IQLRTableRow, IQLRTableCell and IQLRText, while the CQLR classes carry data and
 * ownership. CQLRObject holds the parent and store links, CQLRCompositeObject adds the owning
 * child list, and the concrete classes add attributes and an Accept that shows them to an output.
 * Pointers handed out are borrowed and end with their object, be it by DeleteChild, Clear or the
 * end of the store. Callers fill the tree first and pass it to Write afterwards; a CQLRValue
 * formats its text on demand.
 */
#pragma once
// The report document tree and its store. A generated report lives here before any file is
// written: a root with a title and top-level texts and tables; a table holds rows, a row cells,
// a cell texts (and, rarely, tables). The store owns every object; a writer receives the tree
// through a visitor walk (IQLROutput).

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "reports/output.h"

class IQLFormatManager;
class CQLReportStoreManager;
class IQLRTable;
class IQLRText;

// A display value: plain text, a number with a symbol, or a date shown in the user's format.
class CQLRValue {
public:
    // The kind decides which fields count. A setter may leave fields of the previous kind behind,
    // so the getters check the kind before they answer.
    enum Kind : int32_t { kEmpty = 0, kText = 1, kNumber = 2, kDate = 4 };

    // The formatter is borrowed and has to outlive the value. Without one, dates read as empty
    // text, and currency and durations carry no symbol.
    explicit CQLRValue(const IQLFormatManager* formatter = nullptr) : m_formatter(formatter) {}

    void SetText(std::u16string text);
    void SetNumber(double value, int32_t digits, std::u16string symbol, int32_t position);
    void SetInteger(int32_t value, std::u16string symbol, int32_t position);
    void SetPercent(double value, int32_t digits);
    void SetCurrency(double value);
    void SetDuration(double value, int32_t unit);
    void SetFormatted(double value);

    // A date keeps its number in the same field, yet this returns 0.0 for it.
    double GetNumber() const { return m_kind == kNumber ? m_number : 0.0; }
    int32_t GetDigits() const { return m_kind == kNumber ? m_digits : 0; }
    // Returns the stored position even where GetText departs from it because the symbol is empty.
    int32_t GetPosition() const { return m_kind == kNumber ? m_position : 3; }
    std::u16string GetSymbol() const { return m_kind == kNumber ? m_text : std::u16string(); }
    // Built anew on each call. Number text is cut to 1023 UTF-16 units, while plain text comes
    // back whole.
    std::u16string GetText() const;
    int32_t GetKind() const { return m_kind; }

private:
    std::u16string m_text;  // the symbol for a number
    // Also holds the date for kDate.
    double m_number = 0.0;
    int32_t m_digits = 0;
    int32_t m_position = 3;
    int32_t m_kind = kEmpty;
    const IQLFormatManager* m_formatter = nullptr;
};

// The generic view of a node, whatever its type. The tree keeps ownership of the objects it
// returns.
class IQLRObject {
public:
    virtual ~IQLRObject() = default;
    virtual IQLRObject* GetChild(int32_t index) = 0;
    // Inserts an object of the same store; -1 appends. Null when the object cannot go there.
    virtual IQLRObject* AddChild(IQLRObject* child, int32_t index) = 0;
    // Destroys the child with everything below it; an index out of range does nothing.
    virtual void DeleteChild(int32_t index) = 0;
    virtual int32_t GetChildCount() = 0;
    virtual IQLRObject* GetParent() = 0;
};

// A container that takes texts and tables side by side, implemented by the root and by cells.
class IQLRListObject {
public:
    virtual ~IQLRListObject() = default;
    virtual IQLRTable* AddTable(int32_t index) = 0;
    virtual IQLRText* AddText(int32_t index) = 0;
    virtual int32_t GetChildCount() = 0;
    virtual IQLRObject* GetChild(int32_t index) = 0;
    virtual int32_t DeleteAll() = 0;
};

// The view a report builder has of the document. The title is kept apart from the children and
// takes up no child index.
class IQLRRoot {
public:
    virtual ~IQLRRoot() = default;
    virtual IQLRTable* AddTable(int32_t index) = 0;
    virtual IQLRText* AddText(int32_t index) = 0;
    virtual void SetTitle(std::u16string title) = 0;
    virtual std::u16string GetTitle() = 0;
    virtual int32_t GetChildCount() = 0;
    virtual IQLRObject* GetChild(int32_t index) = 0;
};

class IQLRText {
public:
    virtual ~IQLRText() = default;
    virtual void SetText(std::u16string text) = 0;
    virtual std::u16string GetText() = 0;
    // The way to put in numbers, currency or dates, since SetText stores plain text only. The
    // value lives inside the text object and ends with it.
    virtual CQLRValue* GetValue() = 0;
    virtual void SetFontSize(int32_t step) = 0;
    virtual int32_t GetFontSize() = 0;
    virtual void SetBold(bool bold) = 0;
    virtual bool GetBold() = 0;
    virtual void SetItalic(bool italic) = 0;
    virtual bool GetItalic() = 0;
    virtual void SetHeading(int32_t level) = 0;
    virtual int32_t GetHeading() = 0;
    virtual void SetColor(int32_t color) = 0;
    virtual int32_t GetColor() = 0;
    virtual int32_t GetDepth() = 0;
};

// A cell is a container with one text of its own, shared by SetText, GetText and GetTextObject.
// Further content goes in through GetList.
class IQLRTableCell {
public:
    virtual ~IQLRTableCell() = default;
    virtual void SetColSpan(int32_t span) = 0;
    virtual int32_t GetColSpan() = 0;
    virtual void SetRowSpan(int32_t span) = 0;
    virtual int32_t GetRowSpan() = 0;
    // 0 right, 1 left, 2 centre.
    virtual void SetAlign(int32_t align) = 0;
    virtual int32_t GetAlign() = 0;
    // 0 top, 1 middle, 2 bottom.
    virtual void SetVAlign(int32_t align) = 0;
    virtual int32_t GetVAlign() = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetWidth() = 0;
    virtual void SetWrap(bool wrap) = 0;
    virtual bool GetWrap() = 0;
    virtual void SetText(std::u16string text) = 0;
    // CQLRTableCell creates its text here when there is none, so even reading can add an object to
    // the tree.
    virtual std::u16string GetText() = 0;
    virtual IQLRText* GetTextObject() = 0;
    virtual IQLRListObject* GetList() = 0;
    virtual int32_t GetDepth() = 0;
    virtual void SetBackColor(int32_t color) = 0;
    virtual int32_t GetBackColor() = 0;
};

class IQLRTableRow {
public:
    virtual ~IQLRTableRow() = default;
    // The index counts cells in the row, not grid columns: after a first cell that spans 3
    // columns, the next one has index 1.
    virtual IQLRTableCell* GetCell(int32_t index) = 0;
    virtual IQLRTableCell* AddCell(int32_t index) = 0;
    virtual int32_t GetCellCount() = 0;
    virtual void DeleteCell(int32_t index) = 0;
    virtual void SetHeight(int32_t height) = 0;
    virtual int32_t GetHeight() = 0;
    virtual int32_t GetDepth() = 0;
};

// Cells hang off the rows, so the table keeps no column count of its own.
class IQLRTable {
public:
    virtual ~IQLRTable() = default;
    virtual IQLRTableRow* GetRow(int32_t index) = 0;
    virtual IQLRTableRow* AddRow(int32_t index) = 0;
    virtual int32_t GetRowCount() = 0;
    virtual void DeleteRow(int32_t index) = 0;
    virtual int32_t GetDepth() = 0;
    virtual void SetBorder(int32_t border) = 0;
    virtual void SetCellPadding(int32_t padding) = 0;
    virtual void SetCellSpacing(int32_t spacing) = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual int32_t GetBorder() = 0;
    virtual int32_t GetCellPadding() = 0;
    virtual int32_t GetCellSpacing() = 0;
    virtual int32_t GetWidth() = 0;
};

class CQLRObject : public IQLRObject {
public:
    // A default copy would never be entered in the store's live set, and it would claim a parent
    // whose list does not hold it.
    CQLRObject(const CQLRObject&) = delete;
    CQLRObject& operator=(const CQLRObject&) = delete;
    ~CQLRObject() override;

    IQLRObject* GetChild(int32_t index) override { return ChildAt(index); }
    IQLRObject* AddChild(IQLRObject* child, int32_t index) override;
    void DeleteChild(int32_t index) override;
    int32_t GetChildCount() override { return 0; }
    IQLRObject* GetParent() override { return m_parent; }

    // These virtuals are the storage behind AddChild, GetChild and DeleteChild. The base versions
    // store nothing, which is what a leaf needs.
    virtual IQLRObject* InsertChild(IQLRObject* child, int32_t index);
    virtual CQLRObject* ChildAt(int32_t index);
    // Takes the child out of the list without destroying it; the store keeps it from then on.
    virtual void DetachChild(int32_t index);
    // Reports this object to the output, with its children in list order between the Begin and End
    // calls.
    virtual void Accept(IQLROutput* output) = 0;

    CQLReportStoreManager* GetStore() const { return m_store; }
    // Number of ancestors: 1 for a top-level text or table, 4 for a text in a cell.
    int32_t Depth() const;

protected:
    explicit CQLRObject(CQLReportStoreManager* store);

private:
    // Lets the composite set m_parent on its children in the same step in which it changes their
    // owner.
    friend class CQLRCompositeObject;
    // Null for the root and for a detached object.
    CQLRObject* m_parent = nullptr;
    // Must outlive the object, whose destructor still uses it.
    CQLReportStoreManager* m_store = nullptr;
};

// A node without children: it keeps the base hooks, so AddChild on it returns null.
class CQLRLeafObject : public CQLRObject {
protected:
    using CQLRObject::CQLRObject;
};

class CQLRText : public CQLRLeafObject, public IQLRText {
public:
    explicit CQLRText(CQLReportStoreManager* store);

    void SetText(std::u16string text) override { m_value.SetText(std::move(text)); }
    std::u16string GetText() override { return m_value.GetText(); }
    CQLRValue* GetValue() override { return &m_value; }
    void SetFontSize(int32_t step) override { m_fontSize = step; }
    int32_t GetFontSize() override { return m_fontSize; }
    void SetBold(bool bold) override { m_bold = bold; }
    bool GetBold() override { return m_bold; }
    void SetItalic(bool italic) override { m_italic = italic; }
    bool GetItalic() override { return m_italic; }
    void SetHeading(int32_t level) override { m_heading = level; }
    int32_t GetHeading() override { return m_heading; }
    void SetColor(int32_t color) override { m_color = color; }
    int32_t GetColor() override { return m_color; }
    int32_t GetDepth() override { return Depth(); }
    void Accept(IQLROutput* output) override;

private:
    // Receives the store's formatter on construction, so dates and currency need no further setup.
    CQLRValue m_value;
    int32_t m_fontSize = 0;
    bool m_bold = false;
    bool m_italic = false;
    int32_t m_heading = 0;
    // Stays -1 until a colour is set.
    int32_t m_color = -1;
};

// Owns its children. List order is output order, and each child's m_parent points back here;
// InsertChild and DetachChild keep the two in step.
class CQLRCompositeObject : public CQLRObject {
public:
    ~CQLRCompositeObject() override;

    int32_t GetChildCount() override { return static_cast<int32_t>(m_children.size()); }
    IQLRObject* InsertChild(IQLRObject* child, int32_t index) override;
    CQLRObject* ChildAt(int32_t index) override;
    void DetachChild(int32_t index) override;

protected:
    using CQLRObject::CQLRObject;
    // Visits the direct children; each of them passes the output on to its own.
    void AcceptChildren(IQLROutput* output);
    // Creates an object of this store and appends or inserts it; -1 appends.
    template <class T>
    T* Create(int32_t index);

private:
    // Holds no null entries, except briefly while DetachChild or the destructor runs.
    std::vector<std::unique_ptr<CQLRObject>> m_children;
};

class CQLRTableRow;

// Its child list is the list of rows, so row indexes and child indexes are the same.
class CQLRTable : public CQLRCompositeObject, public IQLRTable {
public:
    explicit CQLRTable(CQLReportStoreManager* store) : CQLRCompositeObject(store) {}

    IQLRTableRow* GetRow(int32_t index) override;
    IQLRTableRow* AddRow(int32_t index) override;
    int32_t GetRowCount() override { return GetChildCount(); }
    void DeleteRow(int32_t index) override { DeleteChild(index); }
    int32_t GetDepth() override { return Depth(); }
    void SetBorder(int32_t border) override { m_border = border; }
    void SetCellPadding(int32_t padding) override { m_cellPadding = padding; }
    void SetCellSpacing(int32_t spacing) override { m_cellSpacing = spacing; }
    void SetWidth(int32_t width) override { m_width = width; }
    int32_t GetBorder() override { return m_border; }
    int32_t GetCellPadding() override { return m_cellPadding; }
    int32_t GetCellSpacing() override { return m_cellSpacing; }
    int32_t GetWidth() override { return m_width; }
    void Accept(IQLROutput* output) override;

    // Not part of IQLRTable, so code that holds the interface needs the concrete class to reach
    // it.
    bool widthInPercent = false;

private:
    int32_t m_border = 1;
    int32_t m_cellPadding = 0;
    int32_t m_cellSpacing = 0;
    int32_t m_width = 1;
};

class CQLRTableRow : public CQLRCompositeObject, public IQLRTableRow {
public:
    explicit CQLRTableRow(CQLReportStoreManager* store) : CQLRCompositeObject(store) {}

    IQLRTableCell* GetCell(int32_t index) override;
    IQLRTableCell* AddCell(int32_t index) override;
    int32_t GetCellCount() override { return GetChildCount(); }
    void DeleteCell(int32_t index) override { DeleteChild(index); }
    void SetHeight(int32_t height) override { m_height = height; }
    int32_t GetHeight() override { return m_height; }
    int32_t GetDepth() override { return Depth(); }
    void Accept(IQLROutput* output) override;

private:
    // Stays -1 until SetHeight is called.
    int32_t m_height = -1;
};

// Joins the node classes with IQLRListObject for the cell and the root. Both bases declare the
// child access methods, and the single overrides here make either view reach the same list.
class CQLRCompositeObjectCreator : public CQLRCompositeObject, public IQLRListObject {
public:
    IQLRTable* AddTable(int32_t index) override;
    IQLRText* AddText(int32_t index) override;
    int32_t GetChildCount() override { return CQLRCompositeObject::GetChildCount(); }
    IQLRObject* GetChild(int32_t index) override { return ChildAt(index); }
    int32_t DeleteAll() override;

protected:
    using CQLRCompositeObject::CQLRCompositeObject;
};

// A list of texts and tables that also remembers which text is its own, so that simple callers can
// treat it as a plain text cell.
class CQLRTableCell : public CQLRCompositeObjectCreator, public IQLRTableCell {
public:
    explicit CQLRTableCell(CQLReportStoreManager* store) : CQLRCompositeObjectCreator(store) {}

    void SetColSpan(int32_t span) override { m_colSpan = span; }
    int32_t GetColSpan() override { return m_colSpan; }
    void SetRowSpan(int32_t span) override { m_rowSpan = span; }
    int32_t GetRowSpan() override { return m_rowSpan; }
    void SetAlign(int32_t align) override { m_align = align; }
    int32_t GetAlign() override { return m_align; }
    void SetVAlign(int32_t align) override { m_vAlign = align; }
    int32_t GetVAlign() override { return m_vAlign; }
    void SetWidth(int32_t width) override { m_width = width; }
    int32_t GetWidth() override { return m_width; }
    void SetWrap(bool wrap) override { m_wrap = wrap; }
    bool GetWrap() override { return m_wrap; }
    // Goes through GetTextObject, so it works on an empty cell and replaces the value of the
    // existing text otherwise. Other children are left alone.
    void SetText(std::u16string text) override { GetTextObject()->SetText(std::move(text)); }
    std::u16string GetText() override { return GetTextObject()->GetText(); }
    IQLRText* GetTextObject() override;
    // The cell's own text when it still has one; unlike GetTextObject never creates it.
    IQLRText* FindTextObject();
    IQLRListObject* GetList() override { return this; }
    // Overridden so that the cached text pointer is dropped before the text leaves the cell.
    void DetachChild(int32_t index) override;
    int32_t GetDepth() override { return Depth(); }
    void SetBackColor(int32_t color) override { m_backColor = color; }
    int32_t GetBackColor() override { return m_backColor; }
    void Accept(IQLROutput* output) override;

    // As in CQLRTable, reachable only through the concrete class.
    bool widthInPercent = false;

private:
    int32_t m_colSpan = 1;
    int32_t m_rowSpan = 1;
    int32_t m_width = -1;
    // Cells start out left aligned and vertically centred, by the codes given at SetAlign and
    // SetVAlign.
    int32_t m_align = 1;
    int32_t m_vAlign = 1;
    bool m_wrap = true;
    // Borrowed from the child list. Null until GetTextObject creates the text, and again once that
    // text is detached or deleted.
    CQLRText* m_textObject = nullptr;
    int32_t m_backColor = -1;
};

// The top of the tree, at depth 0. The store owns it directly and it never enters the detached
// map, so InsertChild cannot place it under a parent.
class CQLRRoot : public CQLRCompositeObjectCreator, public IQLRRoot {
public:
    explicit CQLRRoot(CQLReportStoreManager* store) : CQLRCompositeObjectCreator(store) {}

    IQLRTable* AddTable(int32_t index) override {
        // The qualified name is needed, as a plain AddTable would call this override again.
        // IQLRRoot and IQLRListObject both declare the method, and this one body answers for both.
        return CQLRCompositeObjectCreator::AddTable(index);
    }
    IQLRText* AddText(int32_t index) override { return CQLRCompositeObjectCreator::AddText(index); }
    void SetTitle(std::u16string title) override { m_title = std::move(title); }
    std::u16string GetTitle() override { return m_title; }
    int32_t GetChildCount() override { return CQLRCompositeObjectCreator::GetChildCount(); }
    IQLRObject* GetChild(int32_t index) override { return ChildAt(index); }
    void Accept(IQLROutput* output) override;

private:
    std::u16string m_title;
};

class IQLRReportStoreManager {
public:
    virtual ~IQLRReportStoreManager() = default;
    virtual IQLRRoot* GetRoot() = 0;
    virtual void Write(IQLROutput* output) = 0;
    // Empties the tree but keeps the root, so a pointer from GetRoot stays good.
    virtual void Clear() = 0;
};

// Not copyable, because its objects point back to it and are registered by address.
class CQLReportStoreManager : public IQLRReportStoreManager {
public:
    explicit CQLReportStoreManager(const IQLFormatManager* formatter);
    CQLReportStoreManager(const CQLReportStoreManager&) = delete;
    CQLReportStoreManager& operator=(const CQLReportStoreManager&) = delete;
    ~CQLReportStoreManager() override;

    IQLRRoot* GetRoot() override { return m_root.get(); }
    void Write(IQLROutput* output) override;
    void Clear() override;

    const IQLFormatManager* GetFormatter() const { return m_formatter; }
    // Number of objects alive in this store, inserted or not.
    size_t GetLiveCount() const { return m_live.size(); }

private:
    // CQLRObject registers in m_live and releases deleted children; CQLRCompositeObject adopts and
    // releases as objects move.
    friend class CQLRObject;
    friend class CQLRCompositeObject;

    // Objects outside the tree (detached ones) stay the store's until it is destroyed or they
    // are inserted again.
    void Adopt(std::unique_ptr<CQLRObject> object);
    // Hands ownership to the caller, or returns null when the object is not detached. Dropping the
    // result destroys the object.
    std::unique_ptr<CQLRObject> Release(CQLRObject* object);

    std::unique_ptr<CQLRRoot> m_root;
    // The root counts as well, so GetLiveCount gives 1 for an empty store.
    std::set<CQLRObject*> m_live;
    // Keyed by address, so that Release can find the owner from a raw pointer.
    std::map<CQLRObject*, std::unique_ptr<CQLRObject>> m_detached;
    // Borrowed. It must outlive the store, whose texts keep the same pointer.
    const IQLFormatManager* m_formatter = nullptr;
};
