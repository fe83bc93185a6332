#include "framework/kernel/sparse_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/persistence/arch.h"
#include "tests/framework/temp_folder.h"

namespace {

using hmp::framework::SparseText;

// A sparse text behaves as the plain text it holds: set, appended, compared, copied, moved and
// stored, for empty, short, long and NUL-holding texts; clearing it frees the text.
TEST(SparseText, BehavesAsThePlainTextItHoldsAndStoresAsOne) {
    const std::vector<std::u16string> texts = {
        u"", u"n", u"http://example.org/a/long/enough/address", std::u16string(u"a\0b", 3)};
    hmp::test::TempFolder folder;
    const std::u16string path = folder.Wide("texts.bin");
    {
        CZRArch arch(path.c_str(), false);
        ASSERT_TRUE(arch.IsOpen());
        for (const std::u16string& text : texts) {
            SparseText sparse(text);
            EXPECT_TRUE(sparse == text);
            EXPECT_EQ(sparse.Str(), text);
            EXPECT_EQ(sparse.empty(), text.empty());
            sparse.StoreTo(arch);
            arch.WriteWString(text);  // the plain field, for comparison
        }
    }
    {
        CZRArch arch(path.c_str(), true);
        for (const std::u16string& text : texts) {
            SparseText loaded(u"something before");
            loaded.LoadFrom(arch, 11);
            std::u16string plain = u"x";
            arch.ReadWString(plain);
            EXPECT_EQ(loaded.Str(), text);
            EXPECT_EQ(plain, text);
        }
    }

    for (const std::u16string& a : texts) {
        for (const std::u16string& b : texts) {
            EXPECT_EQ(SparseText(a) == SparseText(b), a == b);
        }
        SparseText sparse(a);
        sparse += u"x";
        EXPECT_EQ(sparse.Str(), a + u"x");
        SparseText copy = sparse;
        EXPECT_TRUE(copy == sparse);
        copy = u"";
        EXPECT_TRUE(copy.empty());
        EXPECT_TRUE(copy == SparseText());
        EXPECT_EQ(sparse.Str(), a + u"x");  // the copy was its own
        SparseText moved = std::move(sparse);
        EXPECT_EQ(moved.Str(), a + u"x");
    }
}

}  // namespace
