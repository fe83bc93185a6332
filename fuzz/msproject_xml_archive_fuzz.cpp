// Parses arbitrary bytes as an MS Project XML file through the XML archive and the MS Project
// tag table, reading every holder type at every handler. Nothing may crash or loop.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "msproject/ms_project_tags.h"
#include "msproject/prop.h"
#include "msproject/xml_archive.h"
#include "msproject/xml_serializer.h"
#include "platform/utf.h"

namespace {

// Hands every event to the same read, so an element that belongs to one handler is also asked for
// in all the others. The extra arguments of OnTimephasedDataStart and OnProjectField are dropped.
class ReadingSerializer : public CXmlSerializer {
public:
    void OnTaskStart(CNewXmlArch* archive) override { ReadAll(archive); }
    void OnTaskEnd(CNewXmlArch* archive) override { ReadAll(archive); }
    void OnTimephasedDataStart(CNewXmlArch* archive, const char16_t*) override { ReadAll(archive); }
    void OnPredecessorLinkEnd(CNewXmlArch* archive) override { ReadAll(archive); }
    void OnResourceEnd(CNewXmlArch* archive) override { ReadAll(archive); }
    void OnAssignmentEnd(CNewXmlArch* archive) override { ReadAll(archive); }
    void OnBaselineEnd(CNewXmlArch* archive) override { ReadAll(archive); }
    void OnProjectField(CNewXmlArch* archive, int32_t) override { ReadAll(archive); }
    void OnCalendarStart(CNewXmlArch* archive) override { ReadAll(archive); }
    void OnCalendarEnd(CNewXmlArch* archive) override { ReadAll(archive); }
    void OnWeekDayStart(CNewXmlArch* archive) override { ReadAll(archive); }
    void OnWeekDayEnd(CNewXmlArch* archive) override { ReadAll(archive); }
    void OnWorkingTimeEnd(CNewXmlArch* archive) override { ReadAll(archive); }
    void OnTypeEnd(CNewXmlArch* archive) override { ReadAll(archive); }

private:
    // The holders are fresh locals, so nothing read at one handler reaches the next, and their
    // values are never checked: the reading itself is the test. Only the duration passes true as
    // the last argument, so both settings of that flag are exercised.
    static void ReadAll(CNewXmlArch* archive) {
        CPropInt uid;
        CPropDouble cost;
        CPropString name;
        CPropDate start;
        CPropTime from;
        CPropDuration duration;
        ReadElement(*archive, u"UID", uid, false);
        ReadElement(*archive, u"Cost", cost, false);
        ReadElement(*archive, u"Name", name, false);
        ReadElement(*archive, u"Start", start, false);
        ReadElement(*archive, u"FromTime", from, false);
        ReadElement(*archive, u"Duration", duration, true);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once per process. The process id keeps parallel fuzzers off each other's file, while
    // later inputs in this process overwrite it.
    static const std::string path = "/tmp/hmp-xml-fuzz-" + std::to_string(::getpid()) + ".xml";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    // Closing flushes the buffered bytes; without it the archive could open a shorter file than
    // the input.
    std::fclose(file);

    CNewXmlArch archive;
    if (archive.Open(hmp::platform::FromUtf8(path).c_str(), CNewXmlArch::kReading, false)) {
        // The archive and the table receive only the addresses of these two, which stay in scope
        // through Parse and Close.
        CMSProjectTags tags;
        ReadingSerializer serializer;
        // If the table cannot be built, parsing is skipped but the archive is still closed.
        if (tags.BuildTable()) {
            archive.SetTagTable(&tags);
            tags.SetSerializer(&serializer);
            archive.Parse();
        }
        archive.Close();
    }
    std::remove(path.c_str());
    return 0;
}
