#pragma once
// What the user chooses before an export: the outline's indent and subprojects, the project
// an MS Project XML file holds. The export dialogs answer through this interface; until one is
// installed, the document takes the defaults below, which are the dialogs' own starting values.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

struct SQPOutlineExportChoice {
    bool use_spaces = false;
    bool include_subprojects = true;
};

struct SQPMSProjectXmlExportChoice {
    // The object id of the one project to write; 0 for all of them.
    int32_t project_id = 0;
    bool include_subprojects = true;
};

class IQPExportChoices {
public:
    virtual ~IQPExportChoices() = default;
    // Nothing when the user cancelled.
    virtual std::optional<SQPOutlineExportChoice> ChooseOutlineExport() = 0;
    // `projects`: object id -> name of every project of the document.
    virtual std::optional<SQPMSProjectXmlExportChoice> ChooseMSProjectXmlExport(
        const std::map<int32_t, std::u16string>& projects) = 0;
};

// Accepts at once with the starting values.
class CQPDefaultExportChoices : public IQPExportChoices {
public:
    std::optional<SQPOutlineExportChoice> ChooseOutlineExport() override {
        return SQPOutlineExportChoice{};
    }
    std::optional<SQPMSProjectXmlExportChoice> ChooseMSProjectXmlExport(
        const std::map<int32_t, std::u16string>&) override {
        return SQPMSProjectXmlExportChoice{};
    }
};
