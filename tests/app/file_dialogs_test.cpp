// The file dialogs' filters as Qt takes them.

#include "app/qt/file_dialogs.h"

#include <gtest/gtest.h>

namespace {

TEST(FileDialogFilters, EveryNameAndPatternPairBecomesOneQtNameFilter) {
    struct Case {
        std::u16string filter;
        std::vector<std::u16string> names;
    };
    const Case cases[] = {
        {u"Halvermoore Project (*.hmp)|*.hmp|HM MindMap Text Outline (*.txt)|*.txt|"
         u"MS Project XML (*.xml)|*.xml|",
         {u"Halvermoore Project (*.hmp)", u"HM MindMap Text Outline (*.txt)",
          u"MS Project XML (*.xml)"}},
        {u"MS Project XML (*.xml)|*.xml|", {u"MS Project XML (*.xml)"}},
        // Without the trailing bar, and a name that does not list its patterns.
        {u"Outlines|*.txt", {u"Outlines (*.txt)"}},
        {u"", {}},
        {u"||", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hmp::app_qt::NameFiltersOf(c.filter), c.names);
    }
}

}  // namespace
