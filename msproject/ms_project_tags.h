#pragma once
// The MS Project XML vocabulary that the import reads, with the handlers that route elements
// to the import's serializer.

#include "msproject/tag_table.h"

class CMSProjectTags : public CCommonTags {
public:
    ~CMSProjectTags() override = default;

    bool BuildTable() override;
    bool Query() const override { return true; }

    // The handlers; each passes the table's owner archive to the serializer.
    void ProjectTitleEnd(const char16_t* tag);
    void ProjectCompanyEnd(const char16_t* tag);
    void ProjectAuthorEnd(const char16_t* tag);
    void ProjectStartDateEnd(const char16_t* tag);
    void ProjectFinishDateEnd(const char16_t* tag);
    void ProjectCurrencyDigitsEnd(const char16_t* tag);
    void ProjectCurrencySymbolEnd(const char16_t* tag);
    void ProjectCurrencySymbolPositionEnd(const char16_t* tag);
    void ProjectDaysPerMonthEnd(const char16_t* tag);
    void ProjectMinutesPerDayEnd(const char16_t* tag);
    void ProjectMinutesPerWeekEnd(const char16_t* tag);
    // Only the project's own calendar, directly inside the outermost element.
    void CalendarUIDEnd(const char16_t* tag);
    void CalendarStart(const char16_t* tag);
    void CalendarEnd(const char16_t* tag);
    void WeekDayStart(const char16_t* tag);
    void WeekDayEnd(const char16_t* tag);
    void WorkingTimeEnd(const char16_t* tag);
    void TaskStart(const char16_t* tag);
    void TaskEnd(const char16_t* tag);
    void TypeEnd(const char16_t* tag);
    void BaselineEnd(const char16_t* tag);
    void TimephasedDataStart(const char16_t* tag);
    void PredecessorLinkEnd(const char16_t* tag);
    void ResourceEnd(const char16_t* tag);
    void AssignmentEnd(const char16_t* tag);

private:
    void ProjectField(int32_t fieldCode);
};
