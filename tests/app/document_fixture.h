#pragma once
// A new document and its whole file's bytes, for the document's tests.

#include <gtest/gtest.h>

#include <memory>

#include "app/document.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "tests/app/document_file.h"

namespace hmp::test {

// An initialised document; a failed initialisation fails the test.
inline std::unique_ptr<CQPDocument> NewDocument() {
    auto document = std::make_unique<CQPDocument>();
    EXPECT_TRUE(document->InitDocument());
    return document;
}

// The whole file as the document saves it; a failed save fails the test.
inline Bytes SaveBytes(CQPDocument& document) {
    CZRMemoryFile file(size_t{0}, 4096);
    CZRArch archive(&file, false);
    EXPECT_TRUE(document.Serialize(archive));
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

// Loads the file into the document; true when the load succeeded.
inline bool LoadBytes(CQPDocument& document, Bytes bytes) {
    CZRArch archive(bytes.empty() ? nullptr : bytes.data(), bytes.size(), true);
    return document.Serialize(archive);
}

}  // namespace hmp::test
