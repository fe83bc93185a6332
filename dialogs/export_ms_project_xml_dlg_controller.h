#pragma once
// The MS Project XML export dialog's model side (dialog 17): all projects or one named
// project, and whether subprojects go with it. It writes nothing to the model; the exporter
// hands it the document's projects, runs it and reads the choice back. Every run starts on
// all projects with subprojects, and only OK consents: a run ended any other way answers not
// accepted.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "dialogs/dialog.h"

class CQPExportMSProjectXMLDlgData : public CQLDlgData {
public:
    bool accepted = false;
    // The object id of the project to export; 0: all projects.
    int32_t projectId = 0;
    bool includeSubprojects = false;
    // Object id -> name, ascending by id.
    std::map<int32_t, std::u16string> projects;
};

class CQPExportMSProjectXMLDlgController : public CQLDialogController {
public:
    // Resets to all projects with subprojects and clears accepted, then runs the dialog.
    int32_t DoModal() override;
    std::unique_ptr<CQLDlgData> CreateData() override;

    void SetProjects(const std::map<int32_t, std::u16string>& projects);
    // The dialog's answer.
    void SetAccepted(bool accepted);
    // False, 0 and false without a data object.
    bool IsAccepted() const;
    bool GetIncludeSubprojects() const;
    int32_t GetProjectId() const;

    CQPExportMSProjectXMLDlgData* GetExportData() const;
};
