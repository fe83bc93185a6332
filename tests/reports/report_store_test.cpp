/*
 * Checks the report store, the tree of tables, rows, cells and texts that a manager creates and
 * keeps, and the values that turn numbers into text. The tree tests share a fixture that starts
 * with a bare root; they add objects through the interfaces and cast to the object types where
 * they detach or insert by hand. A recording output shows the order in which the store walks its
 * tree. The value tests run lists of cases, each on a fresh value, and end with values that have
 * no format manager.
 */
#include "reports/report_store_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/format_manager.h"

namespace {

// Members are built in the order they stand here: the store takes the address of the formats, and
// the root comes from the store. They go in reverse, so the formats outlive the store that points
// to them. Keep this order.
class ReportStoreTest : public ::testing::Test {
protected:
    CQLFormatManager m_formats;
    CQLReportStoreManager m_store{&m_formats};
    IQLRRoot* m_root = m_store.GetRoot();
};

TEST_F(ReportStoreTest, CreatesObjectsInOrderWithDefaults) {
    // Index -1 appends, any other index here inserts at that place. The list grows from [second]
    // to [first, second], and AddText(1) then gives [first, middle, second].
    IQLRText* second = m_root->AddText(-1);
    IQLRTable* first = m_root->AddTable(0);
    IQLRText* middle = m_root->AddText(1);
    ASSERT_EQ(m_root->GetChildCount(), 3);
    EXPECT_EQ(dynamic_cast<IQLRTable*>(m_root->GetChild(0)), first);
    EXPECT_EQ(dynamic_cast<IQLRText*>(m_root->GetChild(1)), middle);
    EXPECT_EQ(dynamic_cast<IQLRText*>(m_root->GetChild(2)), second);
    EXPECT_EQ(m_root->GetChild(3), nullptr);
    EXPECT_EQ(m_root->GetChild(-2), nullptr);

    EXPECT_EQ(first->GetBorder(), 1);
    EXPECT_EQ(first->GetCellPadding(), 0);
    EXPECT_EQ(first->GetCellSpacing(), 0);
    EXPECT_EQ(first->GetWidth(), 1);
    IQLRTableRow* row = first->AddRow(-1);
    EXPECT_EQ(row->GetHeight(), -1);
    IQLRTableCell* cell = row->AddCell(-1);
    // The tree dump leaves out cell and text attributes that equal these defaults, so a changed
    // default must be changed there too.
    EXPECT_EQ(cell->GetColSpan(), 1);
    EXPECT_EQ(cell->GetRowSpan(), 1);
    EXPECT_EQ(cell->GetWidth(), -1);
    EXPECT_EQ(cell->GetAlign(), 1);
    EXPECT_EQ(cell->GetVAlign(), 1);
    EXPECT_TRUE(cell->GetWrap());
    EXPECT_EQ(cell->GetBackColor(), -1);
    EXPECT_EQ(second->GetFontSize(), 0);
    EXPECT_EQ(second->GetColor(), -1);
    EXPECT_EQ(second->GetHeading(), 0);
    EXPECT_FALSE(second->GetBold());
    EXPECT_EQ(second->GetText(), u"");
}

TEST_F(ReportStoreTest, DepthCountsAncestors) {
    IQLRText* top = m_root->AddText(-1);
    IQLRTable* table = m_root->AddTable(-1);
    IQLRTableRow* row = table->AddRow(-1);
    IQLRTableCell* cell = row->AddCell(-1);
    EXPECT_EQ(top->GetDepth(), 1);
    EXPECT_EQ(table->GetDepth(), 1);
    EXPECT_EQ(row->GetDepth(), 2);
    EXPECT_EQ(cell->GetDepth(), 3);
    // Asking for the text creates it inside the cell. Its ancestors are the cell, the row, the
    // table and the root, hence 4.
    EXPECT_EQ(cell->GetTextObject()->GetDepth(), 4);

    // Detached, the text has no parent and depth 0.
    dynamic_cast<CQLRObject*>(m_root)->DetachChild(0);
    // The pointer can still be read because detaching only unlinks the object; the store keeps it
    // alive.
    EXPECT_EQ(top->GetDepth(), 0);
    EXPECT_EQ(dynamic_cast<IQLRObject*>(top)->GetParent(), nullptr);
}

TEST_F(ReportStoreTest, CellTextIsCreatedOnFirstAskAndCached) {
    IQLRTableCell* cell = m_root->AddTable(-1)->AddRow(-1)->AddCell(-1);
    IQLRListObject* list = cell->GetList();
    // This count has to come before GetText, which is not a plain read: on a new cell it adds the
    // text and raises the count from 0 to 1.
    EXPECT_EQ(list->GetChildCount(), 0);
    EXPECT_EQ(cell->GetText(), u"");
    ASSERT_EQ(list->GetChildCount(), 1);
    IQLRText* text = cell->GetTextObject();
    EXPECT_EQ(dynamic_cast<IQLRText*>(list->GetChild(0)), text);
    // Further texts go behind; the cell's own text stays child 0.
    list->AddText(-1)->SetText(u"more");
    cell->SetText(u"own");
    EXPECT_EQ(cell->GetTextObject(), text);
    EXPECT_EQ(text->GetText(), u"own");

    // Once deleted, a new own text takes its place.
    list->DeleteAll();
    EXPECT_EQ(list->GetChildCount(), 0);
    EXPECT_EQ(cell->GetText(), u"");
    EXPECT_EQ(list->GetChildCount(), 1);
}

TEST_F(ReportStoreTest, InsertingAnExistingChildKeepsTheOrder) {
    IQLRText* a = m_root->AddText(-1);
    IQLRText* b = m_root->AddText(-1);
    auto* rootObject = dynamic_cast<IQLRObject*>(m_root);
    auto* bObject = dynamic_cast<IQLRObject*>(b);
    // An object that is already a child is returned as it is and the index is ignored: b asks for
    // place 0 and stays at 1.
    EXPECT_EQ(rootObject->AddChild(bObject, 0), bObject);
    EXPECT_EQ(dynamic_cast<IQLRText*>(m_root->GetChild(0)), a);
    EXPECT_EQ(dynamic_cast<IQLRText*>(m_root->GetChild(1)), b);
}

TEST_F(ReportStoreTest, RowsAndCellsAreTypeChecked) {
    IQLRTable* table = m_root->AddTable(-1);
    table->AddRow(-1);
    auto* tableObject = dynamic_cast<IQLRObject*>(table);
    // A text slipped into a table is not a row.
    auto* stray = dynamic_cast<IQLRObject*>(m_root->AddText(-1));
    ASSERT_NE(tableObject->AddChild(stray, -1), nullptr);
    // The count takes in children of every kind, here one row and one text. A loop up to
    // GetRowCount must therefore expect null from GetRow.
    EXPECT_EQ(table->GetRowCount(), 2);
    EXPECT_NE(table->GetRow(0), nullptr);
    EXPECT_EQ(table->GetRow(1), nullptr);
    EXPECT_EQ(table->GetRow(2), nullptr);
    EXPECT_EQ(table->GetRow(0)->GetCell(0), nullptr);
    // A leaf takes no children.
    EXPECT_EQ(stray->AddChild(dynamic_cast<IQLRObject*>(m_root->AddText(-1)), -1), nullptr);
    EXPECT_EQ(stray->GetChildCount(), 0);
}

TEST_F(ReportStoreTest, DetachedObjectsLiveUntilTheStoreGoes) {
    const size_t empty = m_store.GetLiveCount();  // the root
    IQLRTable* table = m_root->AddTable(-1);
    table->AddRow(-1)->AddCell(-1)->SetText(u"x");
    // Four objects are new: the table, the row, the cell, and the text that SetText creates in the
    // cell.
    EXPECT_EQ(m_store.GetLiveCount(), empty + 4);
    dynamic_cast<CQLRObject*>(m_root)->DetachChild(0);
    EXPECT_EQ(m_root->GetChildCount(), 0);
    EXPECT_EQ(m_store.GetLiveCount(), empty + 4);
    // Inserted again, it is the tree's once more.
    auto* tableObject = dynamic_cast<IQLRObject*>(table);
    EXPECT_EQ(dynamic_cast<IQLRObject*>(m_root)->AddChild(tableObject, -1), tableObject);
    EXPECT_EQ(table->GetDepth(), 1);
    table->DeleteRow(0);
    // Deleting, unlike detaching, ends the life of the row and all below it. Row, cell and text
    // go, 4 - 3 = 1, and the table stays.
    EXPECT_EQ(m_store.GetLiveCount(), empty + 1);
}

TEST_F(ReportStoreTest, AnObjectHasOneParent) {
    IQLRTable* table = m_root->AddTable(-1);
    IQLRTableCell* a = table->AddRow(-1)->AddCell(-1);
    IQLRTableCell* b = table->GetRow(0)->AddCell(-1);
    a->SetText(u"moved");
    auto* text = dynamic_cast<IQLRObject*>(a->GetTextObject());
    // Moving the text to another cell takes it out of the first one.
    ASSERT_EQ(dynamic_cast<IQLRObject*>(b)->AddChild(text, -1), text);
    EXPECT_EQ(b->GetList()->GetChild(0), text);
    // Checked before the next line, since GetText gives the first cell a new empty text and the
    // count would then be 1.
    EXPECT_EQ(a->GetList()->GetChildCount(), 0);
    EXPECT_EQ(a->GetText(), u"");
    // No object goes below itself, and the root stays where it is.
    auto* tableObject = dynamic_cast<IQLRObject*>(table);
    // The table is an ancestor of this cell. Accepting it would close a ring, and a walk down the
    // tree or up the parents would not end.
    EXPECT_EQ(dynamic_cast<IQLRObject*>(b)->AddChild(tableObject, -1), nullptr);
    EXPECT_EQ(tableObject->AddChild(dynamic_cast<IQLRObject*>(m_root), -1), nullptr);
    // A refused AddChild must leave the tree as it was, so the table still hangs below the root.
    EXPECT_EQ(tableObject->GetParent(), dynamic_cast<IQLRObject*>(m_root));
    // Objects of another store are refused.
    CQLReportStoreManager other(&m_formats);
    auto* foreign = dynamic_cast<IQLRObject*>(other.GetRoot()->AddText(-1));
    // The other store is destroyed at the end of this test, before the fixture's. A link to its
    // text would be left dangling in this tree.
    EXPECT_EQ(dynamic_cast<IQLRObject*>(m_root)->AddChild(foreign, -1), nullptr);
}

TEST_F(ReportStoreTest, ClearKeepsTheTitle) {
    m_root->SetTitle(u"First");
    m_root->AddText(-1);
    m_root->AddTable(-1)->AddRow(-1);
    // The fixture fetched m_root once, so Clear has to keep the same root object and remove just
    // what is below it.
    m_store.Clear();
    EXPECT_EQ(m_root->GetChildCount(), 0);
    EXPECT_EQ(m_root->GetTitle(), u"First");
    m_root->SetTitle(u"Second");
    EXPECT_EQ(m_root->GetTitle(), u"Second");
    EXPECT_EQ(m_store.GetLiveCount(), 1u);
}

// Records the visitor's calls.
class Recorder : public IQLROutput {
public:
    void Open() override { calls.push_back("open"); }
    void Close() override { calls.push_back("close"); }
    void BeginDocument(IQLRRoot*) override { calls.push_back("doc"); }
    void BeginTable(IQLRTable*) override { calls.push_back("table"); }
    void BeginRow(IQLRTableRow*) override { calls.push_back("row"); }
    void BeginCell(IQLRTableCell*) override { calls.push_back("cell"); }
    void BeginText(IQLRText* text) override {
        // Each UTF-16 unit is narrowed to one char, which is exact for ASCII only. Keep the texts
        // of these tests to ASCII.
        const std::u16string t = text->GetText();
        calls.push_back("text:" + std::string(t.begin(), t.end()));
    }
    void EndDocument(IQLRRoot*) override { calls.push_back("/doc"); }
    void EndTable(IQLRTable*) override { calls.push_back("/table"); }
    void EndRow(IQLRTableRow*) override { calls.push_back("/row"); }
    void EndCell(IQLRTableCell*) override { calls.push_back("/cell"); }
    void EndText(IQLRText*) override { calls.push_back("/text"); }
    // The remaining methods just satisfy the interface. They record nothing, so a call to them
    // would not show in the list.
    void SetPath(std::u16string) override {}
    std::u16string GetPath() const override { return {}; }
    int32_t Show() override { return 0; }
    int32_t Print() override { return 0; }
    std::vector<std::string> calls;
};

TEST_F(ReportStoreTest, WriteVisitsInDocumentOrder) {
    m_root->AddText(-1)->SetText(u"a");
    IQLRTableCell* cell = m_root->AddTable(-1)->AddRow(-1)->AddCell(-1);
    cell->SetText(u"b");
    cell->GetList()->AddText(-1)->SetText(u"c");
    m_root->AddText(-1)->SetText(u"d");
    Recorder recorder;
    m_store.Write(&recorder);
    // Begin and end calls nest like brackets, with Open and Close outside the document. The cell's
    // own text is child 0, so "b" comes before "c".
    const std::vector<std::string> expected{"open", "doc",    "text:a", "/text",  "table", "row",
                                            "cell", "text:b", "/text",  "text:c", "/text", "/cell",
                                            "/row", "/table", "text:d", "/text",  "/doc",  "close"};
    EXPECT_EQ(recorder.calls, expected);
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The setter is a plain function pointer, so its lambda can capture nothing.
struct ValueCase {
    const char* name;
    void (*set)(CQLRValue&);
    std::u16string text;
};

class ValueTextTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueTextTest, Text) {
    CQLFormatManager formats;  // "$", 2 digits, placement 3
    CQLRValue value(&formats);
    GetParam().set(value);
    EXPECT_EQ(value.GetText(), GetParam().text);
}

// Positions 0 and 1 put the symbol in front, 2 and 3 behind; 1 and 3 add a space. Another
// position, such as 7, gives no text at all, while an unknown duration unit still gives the bare
// number. With an empty symbol the space goes too: "3.00", not "3.00 ".
INSTANTIATE_TEST_SUITE_P(
    Kinds, ValueTextTest,
    ::testing::Values(
        ValueCase{"Empty", [](CQLRValue&) {}, u""},
        ValueCase{"Text", [](CQLRValue& v) { v.SetText(u"plain"); }, u"plain"},
        ValueCase{"Position0", [](CQLRValue& v) { v.SetNumber(1.5, 1, u"#", 0); }, u"#1.5"},
        ValueCase{"Position1", [](CQLRValue& v) { v.SetNumber(1.5, 1, u"#", 1); }, u"# 1.5"},
        ValueCase{"Position2", [](CQLRValue& v) { v.SetNumber(1.5, 1, u"#", 2); }, u"1.5#"},
        ValueCase{"Position3", [](CQLRValue& v) { v.SetNumber(1.5, 1, u"#", 3); }, u"1.5 #"},
        ValueCase{"UnknownPosition", [](CQLRValue& v) { v.SetNumber(1.5, 1, u"#", 7); }, u""},
        ValueCase{"EmptySymbol", [](CQLRValue& v) { v.SetNumber(3, 2, u"", 3); }, u"3.00"},
        ValueCase{"Integer", [](CQLRValue& v) { v.SetInteger(42, u"x", 3); }, u"42 x"},
        ValueCase{"Percent", [](CQLRValue& v) { v.SetPercent(12.5, 1); }, u"12.5 %"},
        ValueCase{"Duration", [](CQLRValue& v) { v.SetDuration(2.5, 2); }, u"2.5 d"},
        ValueCase{"DurationUnknownUnit", [](CQLRValue& v) { v.SetDuration(2.5, 9); }, u"2.5"}),
    [](const auto& info) { return std::string(info.param.name); });

// The manager's placement p gives the value position 0, 2, 1, 3 for p = 0, 1, 2, other.
struct CurrencyCase {
    int32_t placement;
    std::u16string symbol;
    int32_t position;
    std::u16string text;
};

class CurrencyValueTest : public ::testing::TestWithParam<CurrencyCase> {};

TEST_P(CurrencyValueTest, UsesTheManagersSettings) {
    const CurrencyCase& c = GetParam();
    CQLFormatManager formats;
    formats.SetCurrencyPosition(c.placement);
    formats.SetCurrencySymbol(c.symbol);
    formats.SetCurrencyDigits(2);
    CQLRValue value(&formats);
    // Only the amount is passed. The symbol, digits and position read back below come from the
    // manager set up above.
    value.SetCurrency(12.5);
    EXPECT_EQ(value.GetPosition(), c.position);
    EXPECT_EQ(value.GetSymbol(), c.symbol);
    EXPECT_EQ(value.GetDigits(), 2);
    EXPECT_EQ(value.GetNumber(), 12.5);
    EXPECT_EQ(value.GetText(), c.text);
}

// Placements 1 and 2 change places as positions: 1 becomes 2 and gives "12.50$". Placement 9 falls
// back to position 3.
INSTANTIATE_TEST_SUITE_P(
    Placements, CurrencyValueTest,
    ::testing::Values(CurrencyCase{0, u"$", 0, u"$12.50"}, CurrencyCase{1, u"$", 2, u"12.50$"},
                      CurrencyCase{2, u"$", 1, u"$ 12.50"}, CurrencyCase{3, u"$", 3, u"12.50 $"},
                      CurrencyCase{9, u"$", 3, u"12.50 $"}, CurrencyCase{3, u"", 3, u"12.50"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(ReportValueTest, GettersOfNonNumbersAreNeutral) {
    CQLRValue value;
    value.SetText(u"t");
    EXPECT_EQ(value.GetNumber(), 0.0);
    EXPECT_EQ(value.GetDigits(), 0);
    // The neutral position is 3, not 0, although the other neutral numbers are 0.
    EXPECT_EQ(value.GetPosition(), 3);
    EXPECT_EQ(value.GetSymbol(), u"");
    // Without a format manager, currencies and dates still give texts, never a crash.
    value.SetCurrency(1);
    // The fallback is two digits and no symbol; a date has no fallback and gives an empty text.
    EXPECT_EQ(value.GetText(), u"1.00");
    value.SetFormatted(45000);
    EXPECT_EQ(value.GetText(), u"");
}

TEST(ReportValueTest, HugeTextsAreCut) {
    CQLRValue value;
    value.SetNumber(1, 2000, u"", 3);
    // Uncut, the text would have 1 + 1 + 2000 = 2002 characters.
    EXPECT_EQ(value.GetText().size(), 1023u);
    // Position 0 puts the symbol first, so the emoji takes units 1023 and 1024. A cut at 1023
    // would keep its first half, so that half is dropped too and 1022 remain.
    value.SetNumber(1, 0, std::u16string(1022, u'a') + u"\U0001F600", 0);
    // The cut never leaves half a surrogate pair.
    EXPECT_EQ(value.GetText().size(), 1022u);
}

}  // namespace
