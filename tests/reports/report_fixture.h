/*
 * Gives the writer tests a common base: a private folder, a report store with fixed currency
 * settings, and builders for two example documents. A test fills m_store with a builder or by
 * hand, then WriteWith runs a writer over it and returns the bytes of the file for comparison with
 * Golden. The builders append to the root and never clear it, so a test that builds twice must
 * call Clear in between.
 */
#pragma once
// Shared pieces of the report tests: the example task table and file helpers.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "reports/format_manager.h"
#include "reports/report_store_manager.h"

namespace hmp::reports::test {

// A file that cannot be opened gives an empty string and no error.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string Golden(const std::string& name) {
    return ReadBytes(std::filesystem::path(HMP_TEST_DATA_DIR) / "reports" / name);
}

// A folder of its own for each test, removed afterwards.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id together with the suite and test names keeps tests that run in parallel
        // out of each other's folders.
        m_dir = std::filesystem::temp_directory_path() /
                ("hmp-reports-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" +
                 info->name());
        // Process ids are reused, so a run that was cut short may have left a folder of the same
        // name.
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // Fixed currency settings keep the amounts in the golden files independent of the
        // defaults.
        m_formats.SetCurrencySymbol(u"$");
        m_formats.SetCurrencyDigits(2);
        m_formats.SetCurrencyPosition(0);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::u16string PathWithoutExtension(const std::string& name) const {
        const std::string path = (m_dir / name).string();
        // Each byte becomes one UTF-16 unit, which is right for ASCII alone, so both the temporary
        // folder and the name must be ASCII.
        return std::u16string(path.begin(), path.end());
    }
    std::filesystem::path FilePath(const std::string& name) const { return m_dir / name; }

    // The task table: a title text, then a table of three rows where "Design" spans two rows.
    void BuildTaskTable(int32_t border) {
        IQLRRoot* root = m_store.GetRoot();
        root->SetTitle(u"Tasks");
        IQLRText* title = root->AddText(-1);
        title->SetText(u"Tasks");
        title->SetHeading(2);
        title->SetColor(0);
        IQLRTable* table = root->AddTable(-1);
        table->SetBorder(border);
        table->SetWidth(100);
        dynamic_cast<CQLRTable*>(table)->widthInPercent = true;

        IQLRTableRow* heading = table->AddRow(-1);
        IQLRTableCell* task = heading->AddCell(-1);
        task->SetText(u"Task");
        task->GetTextObject()->SetBold(true);
        IQLRTableCell* cost = heading->AddCell(-1);
        cost->SetText(u"Cost");
        cost->GetTextObject()->SetBold(true);
        cost->SetAlign(2);

        IQLRTableRow* design = table->AddRow(-1);
        IQLRTableCell* name = design->AddCell(-1);
        name->SetText(u"Design");
        // The span fills the first column of the next row too, so that row adds a single cell, the
        // amount.
        name->SetRowSpan(2);
        IQLRTableCell* first = design->AddCell(-1);
        // The amount is stored as a currency value and not as text.
        first->GetTextObject()->GetValue()->SetCurrency(12.5);
        first->SetAlign(0);

        IQLRTableRow* more = table->AddRow(-1);
        IQLRTableCell* second = more->AddCell(-1);
        second->GetTextObject()->GetValue()->SetCurrency(7);
        second->SetAlign(0);
    }

    // Markup characters and non-ASCII text (accented, CJK, outside the basic plane) in cells.
    void BuildEscapingTable() {
        IQLRRoot* root = m_store.GetRoot();
        root->SetTitle(u"a<b & c");
        IQLRTable* table = root->AddTable(-1);
        table->SetBorder(0);
        table->SetWidth(100);
        dynamic_cast<CQLRTable*>(table)->widthInPercent = true;
        IQLRTableRow* row = table->AddRow(-1);
        row->AddCell(-1)->SetText(u"a<b & c");
        row->AddCell(-1)->SetText(u"Caf\u00E9 \u4E2D \U0001F600");
    }

    // Writes the store through the writer into `name` plus the writer's extension.
    std::string WriteWith(IQLROutput& output, const std::string& name,
                          const std::string& extension) {
        // The writer adds its extension itself. The extension argument just tells where to read
        // the result and must match the writer's own.
        output.SetPath(PathWithoutExtension(name));
        m_store.Write(&output);
        return ReadBytes(FilePath(name + extension));
    }

    std::filesystem::path m_dir;
    CQLFormatManager m_formats;
    // Takes the address of m_formats, which is therefore declared first and destroyed after the
    // store.
    CQLReportStoreManager m_store{&m_formats};
};

}  // namespace hmp::reports::test
