#pragma once
// The export choices asked through the registered dialogs: the outline export dialog (16) and
// the MS Project XML export dialog (17). A registry without the dialog answers the dialogs'
// starting values at once, as headless runs do.

#include "app/export_choices.h"

class IQLDialogRegistry;

inline constexpr int32_t kDlgExportOutline = 16;
inline constexpr int32_t kDlgExportMSProjectXml = 17;

class CQPDialogExportChoices : public IQPExportChoices {
public:
    // `dialogs` may be null.
    explicit CQPDialogExportChoices(IQLDialogRegistry* dialogs) : dialogs_(dialogs) {}

    // Nothing unless the run ended with OK.
    std::optional<SQPOutlineExportChoice> ChooseOutlineExport() override;
    std::optional<SQPMSProjectXmlExportChoice> ChooseMSProjectXmlExport(
        const std::map<int32_t, std::u16string>& projects) override;

private:
    IQLDialogRegistry* dialogs_;  // not owned
};
