// The old time-scale section in the project document: documents up to version 9 give each
// project its stored time scale by the project's new id; newer documents carry no data there;
// damaged entries fail the load and leave the document as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/document.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "gantt/time_scale_manager.h"
#include "model/class_ids.h"
#include "model/outline/project.h"
#include "model/outline/project_manager.h"
#include "model/tasks/task_interface.h"
#include "platform/utf.h"
#include "tests/app/document_file.h"
#include "tests/app/document_fixture.h"
#include "views/project_data.h"
#include "views/project_data_manager.h"
#include "views/time_scale_factory.h"

namespace {

using hmp::test::AppendDouble;
using hmp::test::AppendInt;
using hmp::test::IntAt;
using hmp::test::LoadBytes;
using hmp::test::NewDocument;
using hmp::test::SaveBytes;
using Bytes = std::vector<uint8_t>;

// A time-scale record told apart by its start date and count.
Bytes Record(double start, int32_t count) {
    Bytes bytes;
    AppendDouble(bytes, 1.0 / count);
    AppendDouble(bytes, start);
    AppendDouble(bytes, start - 10);
    AppendDouble(bytes, start + 40);
    for (int32_t value : {int32_t{kQPUnitMonths}, int32_t{kQPUnitDays}, 0, 1, count, 1}) {
        AppendInt(bytes, value);
    }
    return bytes;
}

Bytes Stored(CQPTimeScale& timeScale) {
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    timeScale.Serialize(archive);
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

CQPProjectManager* ProjectsOf(CQPDocument& document) {
    return dynamic_cast<CQPProjectManager*>(
        document.GetObjectManager()->GetManagerByClassID(kQPClassProjectManager));
}

IQPProject* FindProject(CQPDocument& document, const std::u16string& name) {
    CQPProjectManager* projects = ProjectsOf(document);
    for (int32_t i = 0; i < projects->GetProjectCount(); ++i) {
        if (projects->GetProjectAt(i)->GetName() == name) {
            return projects->GetProjectAt(i);
        }
    }
    return nullptr;
}

std::string ProjectNames(CQPDocument& document) {
    std::string names;
    CQPProjectManager* projects = ProjectsOf(document);
    for (int32_t i = 0; i < projects->GetProjectCount(); ++i) {
        names += hmp::platform::ToUtf8(projects->GetProjectAt(i)->GetName()) + ";";
    }
    return names;
}

// A document with the projects Alpha and Beta; a project made and deleted before them moves
// their ids away from those a fresh document gives when it reads them.
struct Source {
    std::unique_ptr<CQPDocument> document = NewDocument();
    int32_t alpha = -1;
    int32_t beta = -1;
    int32_t task = -1;

    Source() {
        CQPProjectManager* projects = ProjectsOf(*document);
        document->GetKernel()->BeginTransaction();
        IQPProject* gone = projects->AddProject();
        gone->GetRootTask()->AddChildTask(-1);
        IQPProject* a = projects->AddProject();
        a->SetName(u"Alpha");
        IQPProject* b = projects->AddProject();
        b->SetName(u"Beta");
        task = b->GetRootTask()->AddChildTask(-1)->GetObjectID();
        projects->DeleteProject(gone);
        document->GetKernel()->EndTransaction();
        alpha = a->GetObjectID();
        beta = b->GetObjectID();
    }

    // The document's kernel in a file of version 9 whose section 90 holds the entries.
    Bytes VersionNine(const std::vector<std::pair<int32_t, Bytes>>& entries,
                      int32_t count = -1) const {
        // Section 90 holds nothing in a current file.
        EXPECT_TRUE(hmp::test::SectionBytes(*document->GetTimeScaleManager()).empty());
        Bytes section;
        AppendInt(section, count >= 0 ? count : static_cast<int32_t>(entries.size()));
        for (const auto& entry : entries) {
            AppendInt(section, entry.first);
            section.insert(section.end(), entry.second.begin(), entry.second.end());
        }
        return hmp::test::ComposeFile(
            CQPDocument::kSignature, 9,
            {{30, hmp::test::SectionBytes(*document->GetKernelSection())}, {90, section}});
    }
};

TEST(TimeScaleSection, AVersionNineDocumentGivesEachProjectItsTimeScaleByItsNewId) {
    Source source;
    const Bytes alphaRecord = Record(39454.0, 3);
    const Bytes betaRecord = Record(39500.0, 5);
    std::unique_ptr<CQPDocument> document = NewDocument();
    ASSERT_TRUE(LoadBytes(
        *document, source.VersionNine({{source.beta, betaRecord}, {source.alpha, alphaRecord}})));
    IQPProject* alpha = FindProject(*document, u"Alpha");
    IQPProject* beta = FindProject(*document, u"Beta");
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(beta, nullptr);
    // The ids did move.
    ASSERT_NE(alpha->GetObjectID(), source.alpha);
    ASSERT_NE(beta->GetObjectID(), source.beta);

    // The projects' view attributes take their time scales over when the document is opened.
    CQPTimeScaleManager* section = document->GetTimeScaleManager();
    EXPECT_EQ(section->GetTimeScaleCount(), 0u);
    EXPECT_EQ(section->TakeTimeScale(alpha->GetObjectID()), nullptr);
    CQPProjectDataManager* attributes = document->GetProjectDataManager();
    auto* alphaScale =
        dynamic_cast<CQPTimeScale*>(attributes->FindProjectAttrib(alpha)->GetTimeScale());
    auto* betaScale =
        dynamic_cast<CQPTimeScale*>(attributes->FindProjectAttrib(beta)->GetTimeScale());
    ASSERT_NE(alphaScale, nullptr);
    ASSERT_NE(betaScale, nullptr);
    // The controller fits the shown range to the project; the scale factor tells them apart.
    const auto factor = [](const Bytes& bytes) { return Bytes(bytes.begin(), bytes.begin() + 8); };
    EXPECT_EQ(factor(Stored(*alphaScale)), factor(alphaRecord));
    EXPECT_EQ(factor(Stored(*betaScale)), factor(betaRecord));
}

// Run under AddressSanitizer: the dropped and replaced time scales leak nothing.
TEST(TimeScaleSection, IdsOfNoProjectAreDroppedAndASecondEntryReplacesTheFirst) {
    Source source;
    const Bytes first = Record(39454.0, 2);
    const Bytes second = Record(39600.0, 7);
    std::unique_ptr<CQPDocument> document = NewDocument();
    ASSERT_TRUE(LoadBytes(*document, source.VersionNine({{123456, Record(1.0, 1)},
                                                         {source.alpha, first},
                                                         {source.task, Record(2.0, 1)},
                                                         {source.alpha, second},
                                                         {-1, Record(3.0, 1)}})));
    CQPTimeScaleManager* section = document->GetTimeScaleManager();
    EXPECT_EQ(section->GetTimeScaleCount(), 0u);
    auto* alphaScale =
        dynamic_cast<CQPTimeScale*>(document->GetProjectDataManager()
                                        ->FindProjectAttrib(FindProject(*document, u"Alpha"))
                                        ->GetTimeScale());
    ASSERT_NE(alphaScale, nullptr);
    const Bytes stored = Stored(*alphaScale);
    ASSERT_GE(stored.size(), 8u);
    EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 8), Bytes(second.begin(), second.begin() + 8));

    // What nobody claimed goes with the next load.
    ASSERT_TRUE(LoadBytes(*document, source.VersionNine({})));
    EXPECT_EQ(section->GetTimeScaleCount(), 0u);
}

TEST(TimeScaleSection, NewerDocumentsCarryNoTimeScales) {
    Source source;
    const Bytes saved = SaveBytes(*source.document);
    // The section is listed, with no data between its id and the next section's.
    const size_t kernelEnd =
        16 + hmp::test::SectionBytes(*source.document->GetKernelSection()).size();
    ASSERT_EQ(IntAt(saved, kernelEnd), 60);
    const size_t formatEnd =
        kernelEnd + 4 +
        hmp::test::SectionBytes(*source.document->GetSerializationManager()->FindItem(60)).size();
    EXPECT_EQ(IntAt(saved, formatEnd), CQPTimeScaleManager::kID);
    EXPECT_EQ(IntAt(saved, formatEnd + 4), 120);

    // Version 10 reads nothing there: bytes after the id would be left over.
    const Bytes ten = hmp::test::ComposeFile(
        CQPDocument::kSignature, 10,
        {{30, hmp::test::SectionBytes(*source.document->GetKernelSection())}, {90, {}}});
    std::unique_ptr<CQPDocument> document = NewDocument();
    ASSERT_TRUE(LoadBytes(*document, ten));
    EXPECT_EQ(document->GetTimeScaleManager()->GetTimeScaleCount(), 0u);
    EXPECT_EQ(ProjectNames(*document), ProjectNames(*source.document));

    // A version 9 document with a count of 0 or less has none either.
    for (int32_t count : {0, -3}) {
        ASSERT_TRUE(LoadBytes(*document, source.VersionNine({}, count)));
        EXPECT_EQ(document->GetTimeScaleManager()->GetTimeScaleCount(), 0u);
    }
}

TEST(TimeScaleSection, ADamagedSectionFailsTheLoadAndLeavesTheDocument) {
    Source source;
    std::unique_ptr<CQPDocument> document = NewDocument();
    ASSERT_TRUE(LoadBytes(*document, source.VersionNine({{source.alpha, Record(39454.0, 1)}})));
    const std::string names = ProjectNames(*document);
    const Bytes before = SaveBytes(*document);

    struct Case {
        const char* what;
        Bytes bytes;
    };
    Bytes cutRecord = source.VersionNine({{source.alpha, Record(39454.0, 1)}});
    cutRecord.resize(cutRecord.size() - 20);
    Bytes cutId = source.VersionNine({}, 1);
    AppendInt(cutId, source.alpha);
    Bytes noCount = source.VersionNine({});
    noCount.resize(noCount.size() - 4);
    const Case cases[] = {
        {"a count beyond the bytes left",
         source.VersionNine({{source.alpha, Record(39454.0, 1)}}, 5)},
        {"a count far beyond", source.VersionNine({}, 0x7fffffff)},
        {"a cut record", cutRecord},
        {"an id without its record", cutId},
        {"no count", noCount},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(LoadBytes(*document, c.bytes)) << c.what;
        EXPECT_EQ(ProjectNames(*document), names) << c.what;
        EXPECT_EQ(SaveBytes(*document), before) << c.what;
        EXPECT_EQ(document->GetTimeScaleManager()->GetTimeScaleCount(), 0u) << c.what;
    }
}

TEST(TimeScaleSection, TheDocumentMakesDefaultTimeScales) {
    std::unique_ptr<CQPDocument> document = NewDocument();
    ASSERT_NE(document->GetTimeScaleFactory(), nullptr);
    std::unique_ptr<IQPProjectTimeScale> made = document->GetTimeScaleFactory()->CreateTimeScale();
    auto* timeScale = dynamic_cast<CQPTimeScale*>(made.get());
    ASSERT_NE(timeScale, nullptr);
    EXPECT_EQ(timeScale->GetTopTierUnits(), kQPUnitWeeks);
    EXPECT_EQ(timeScale->GetBottomTierUnits(), kQPUnitDays);
    EXPECT_EQ(timeScale->GetScale(), 1.0);
    CZRMemoryFile file(size_t{0}, 256);
    CZRArch archive(&file, false);
    made->Serialize(archive);
    EXPECT_EQ(file.Tell(), CQPTimeScale::kRecordSize);
}

}  // namespace
