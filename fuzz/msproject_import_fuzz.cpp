// Imports arbitrary bytes as an MS Project XML file into a fresh project kernel, then undoes and
// redoes the import. Nothing may crash, leak or hang, whatever the file holds.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "framework/kernel/kernel.h"
#include "framework/kernel/state_undo_manager.h"
#include "model/kernel_factory.h"
#include "msproject/ms_project_import.h"
#include "platform/utf.h"

namespace {

class Currency : public IQPImportCurrencySettings {
public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void SetCurrencyPosition(int32_t) override {}
    void SetCurrencyDigits(int32_t) override {}
    void SetCurrencySymbol(std::u16string) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string stem = "/tmp/hmp-import-fuzz-" + std::to_string(::getpid());
    const std::string path = stem + ".xml";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = CreateProjectKernel(&undo);
    Currency currency;
    ImportMSProjectXml(hmp::platform::FromUtf8(path).c_str(), kernel.get(), &currency);
    if (undo.Undo())
        undo.Redo();
    kernel.reset();

    std::remove(path.c_str());
    std::remove((stem + ".xlog").c_str());
    return 0;
}
