#include <gtest/gtest.h>

#include "framework/services/library_loader.h"

namespace {

// The C maths library is present wherever the tests run.
constexpr const char* kPresent = "libm.so.6";
constexpr const char* kMissing = "libhmp-no-such-library.so";

template <typename Loader>
void ExpectLoaderContract() {
    Loader loader;
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_EQ(loader.GetProc("cos"), nullptr);

    ASSERT_TRUE(loader.Load(kPresent));
    EXPECT_TRUE(loader.IsLoaded());
    auto cosine = reinterpret_cast<double (*)(double)>(loader.GetProc("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_EQ(loader.GetProc(nullptr), nullptr);
    EXPECT_EQ(loader.GetProc("hmp_no_such_entry_point"), nullptr);

    // A failed load of a second name leaves the loader empty.
    EXPECT_FALSE(loader.Load(kMissing));
    EXPECT_FALSE(loader.IsLoaded());
    EXPECT_EQ(loader.GetProc("cos"), nullptr);

    // Load(null) unloads what is held.
    ASSERT_TRUE(loader.Load(kPresent));
    EXPECT_FALSE(loader.Load(nullptr));
    EXPECT_FALSE(loader.IsLoaded());
}

TEST(LibraryLoader, ModuleLoaderBindsByName) {
    ExpectLoaderContract<CZRDLLLoader>();
}

TEST(LibraryLoader, DelegatingLoaderBindsByName) {
    ExpectLoaderContract<CZRLibraryLoader>();
}

TEST(LibraryLoader, ImageServiceIsNotAvailable) {
    CImageServiceLoader loader;
    EXPECT_EQ(loader.GetService(), nullptr);
    EXPECT_FALSE(loader.IsAvailable());
}

}  // namespace
