/*
 * Defines the callback interface through which import events reach an implementation, with the
 * archive passed to each handler. Handlers with an empty body may be left out by an
 * implementation; the pure virtual ones must be written.
 */
#pragma once
// The import's handlers, called by the MS Project tag table while the XML archive reads.

#include <cstdint>

// A forward declaration is enough, as the handlers take the archive by pointer.
class CNewXmlArch;

class CXmlSerializer {
public:
    virtual ~CXmlSerializer() = default;

    virtual void OnTaskStart(CNewXmlArch* archive) {}
    virtual void OnTaskEnd(CNewXmlArch* archive) = 0;
    virtual void OnTimephasedDataStart(CNewXmlArch* archive, const char16_t* tagName) = 0;
    virtual void OnPredecessorLinkEnd(CNewXmlArch* archive) = 0;
    virtual void OnResourceEnd(CNewXmlArch* archive) = 0;
    virtual void OnAssignmentEnd(CNewXmlArch* archive) = 0;
    virtual void OnBaselineEnd(CNewXmlArch* archive) = 0;
    virtual void OnProjectField(CNewXmlArch* archive, int32_t fieldCode) = 0;
    virtual void OnCalendarStart(CNewXmlArch* archive) = 0;
    virtual void OnCalendarEnd(CNewXmlArch* archive) = 0;
    virtual void OnWeekDayStart(CNewXmlArch* archive) = 0;
    virtual void OnWeekDayEnd(CNewXmlArch* archive) = 0;
    virtual void OnWorkingTimeEnd(CNewXmlArch* archive) = 0;
    virtual void OnTypeEnd(CNewXmlArch* archive) {}
};
