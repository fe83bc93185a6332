/*
 * Tests the container format that CZRSerializationManager reads and writes: a 12-byte header of
 * signature, version and section count, then sections that each begin with their id. Most tests
 * drive a Document, which registers an information section and a TestSection with one manager. Its
 * Save and Load make the same Serialize call, and only the direction of the CZRArch differs.
 * Expected and damaged inputs are put together from Le32 and Concat, so the layout is checked
 * against literal bytes and not just against what the writer produced.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/persistence/arch.h"
#include "framework/persistence/doc_info_serialization_item.h"
#include "framework/persistence/memory_file.h"
#include "framework/persistence/safe_save.h"
#include "framework/persistence/serialization_manager.h"
#include "tests/framework/temp_folder.h"

using namespace hmp::persistence;
using Bytes = std::vector<uint8_t>;

namespace {

// Stored low byte first, so a file begins 48 4D 50 52 and the letters appear in reading order.
constexpr uint32_t kProjectSignature = 0x52504D48;  // "HMPR"
// The signature a new manager starts with. Document sets another one for writing and adds this one
// back as accepted for reading.
constexpr uint32_t kOlderSignature = 0x37898563;

// Shifts the bytes out explicitly, so the result is little-endian on any host: 11 gives 0B 00 00
// 00. Negative numbers come in through a cast, and -1 gives FF FF FF FF.
Bytes Le32(uint32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// A section with one int32 and one text; it logs its hooks.
class TestSection : public IZRSerializationItem {
public:
    TestSection(int32_t id, std::vector<std::string>* log) : m_id(id), m_log(log) {}

    // Serves both directions, so the two branches must handle the fields in the same order. The
    // log line comes first and therefore shows that the section was entered even if its data then
    // fails to read.
    void Serialize(CZRArch& arch) override {
        Log("read/write");
        if (arch.IsStoring()) {
            arch << value;
            arch.WriteWString(text);
        } else {
            arch >> value;
            arch.ReadWString(text);
        }
    }
    void BeforeSerialize(CZRArch&) override { Log("before"); }
    void AfterSerialize(CZRArch&) override { Log("after"); }
    int32_t GetID() const override { return m_id; }

    // Starts at 0, which lets the tests tell a section that was never read from one that read
    // Section30's value 5.
    int32_t value = 0;
    std::u16string text;

private:
    void Log(const std::string& what) {
        if (m_log != nullptr) {
            m_log->push_back(what + " " + std::to_string(m_id));
        }
    }

    int32_t m_id;
    // Borrowed and may be null, which turns logging off. A vector passed here must outlive the
    // last hook that runs.
    std::vector<std::string>* m_log;
};

std::unique_ptr<CZRDocInfoStringItem> TextEntry(std::u16string name, std::u16string text) {
    auto entry = std::make_unique<CZRDocInfoStringItem>();
    entry->SetName(std::move(name));
    entry->SetText(std::move(text));
    return entry;
}

std::unique_ptr<CZRDocInfoPictureItem> PictureEntry(std::u16string name) {
    auto picture = std::make_unique<KVBMContext>();
    // Six values for 3 x 2 pixels, with top bytes FF, 80, 12 and 00. The reload test looks at
    // index 4, 0x12345678, whose four bytes all differ, so a swapped or dropped channel shows.
    const uint32_t pixels[6] = {0xFF000000, 0xFFFF0000, 0x8000FF00, 0x000000FF, 0x12345678, 0};
    picture->CreateFromPixels(3, 2, pixels);
    auto entry = std::make_unique<CZRDocInfoPictureItem>();
    entry->SetName(std::move(name));
    entry->SetPicture(std::move(picture));
    return entry;
}

// A project-like document: information section 1 and a data section 30.
struct Document {
    explicit Document(std::vector<std::string>* log = nullptr) : data(30, log) {
        // The manager keeps the addresses of these members, so a Document must stay where it was
        // built: the manager in a copy would still point at the sections of the source.
        manager.RegisterItem(&info);
        manager.RegisterItem(&data);
        manager.SetSignature(kProjectSignature);
        manager.AddAcceptedSignature(kOlderSignature);
        // This is both the version that Save writes and the highest one that Load accepts.
        manager.SetVersion(11);
    }

    // Other tests depend on these exact contents: the truncation test counts on three entries and
    // on the stored size of "plan". The last entry has an empty name and an empty text to cover
    // zero lengths.
    void Populate() {
        info.AddEntry(TextEntry(u"Author", u"Ada"));
        info.AddEntry(PictureEntry(u"Logo"));
        info.AddEntry(TextEntry(u"", u""));
        data.value = 77;
        data.text = u"plan";
    }

    Bytes Save() {
        CZRMemoryFile file(size_t{0}, 256);
        CZRArch arch(&file, false);
        EXPECT_TRUE(manager.Serialize(arch));
        // Tell gives the position after the last write, so just the bytes written are copied, and
        // they are copied before the memory file goes away.
        return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
    }

    // Takes its own copy of the bytes, which stays alive for as long as the archive reads from it.
    bool Load(Bytes bytes) {
        CZRArch arch(bytes.data(), bytes.size(), true);
        return manager.Serialize(arch);
    }

    // Declared first and so destroyed last: the sections go while the manager still exists and can
    // drop them.
    CZRSerializationManager manager;
    CZRDocInfoSerializationItem info;
    TestSection data;
};

// The count is written as given and need not match what follows, which lets the damaged inputs
// claim sections they don't hold.
Bytes Header(uint32_t signature, int32_t version, int32_t count) {
    return Concat({Le32(signature), Le32(static_cast<uint32_t>(version)),
                   Le32(static_cast<uint32_t>(count))});
}

// Section 30 with value 5 and an empty text.
Bytes Section30() {
    // The id leads because the manager needs it to choose the section, which then reads just the
    // value and the text length.
    return Concat({Le32(30), Le32(5), Le32(0)});
}

}  // namespace

TEST(Container, StartsWithSignatureVersionAndCountThenSectionsById) {
    Document document;
    document.info.AddEntry(TextEntry(u"T", u"ab"));
    document.data.value = 5;
    // Text lengths count bytes, not characters: "T" is one UTF-16 unit and stores 2, "ab" stores
    // 4, and no terminator follows.
    EXPECT_EQ(document.Save(), Concat({{0x48, 0x4D, 0x50, 0x52, 0x0B, 0, 0, 0, 2, 0, 0, 0},
                                       // section 1: tag, one entry: type 0, name "T", text "ab"
                                       Le32(1),
                                       {0x49, 0x50, 0x44, 0x00},
                                       Le32(1),
                                       Le32(0),
                                       Le32(2),
                                       {'T', 0},
                                       Le32(4),
                                       {'a', 0, 'b', 0},
                                       // section 30
                                       Section30()}));
}

TEST(Container, SaveLoadSaveGivesTheSameBytes) {
    Document original;
    original.Populate();
    const Bytes saved = original.Save();

    Document loaded;
    ASSERT_TRUE(loaded.Load(saved));
    EXPECT_EQ(loaded.manager.GetFileVersion(), 11);
    ASSERT_EQ(loaded.info.GetEntryCount(), 3u);
    // The cast checks that the loader created the right entry class from the stored type number, 0
    // for text and 1 for a picture.
    auto* text = dynamic_cast<CZRDocInfoStringItem*>(loaded.info.GetEntry(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetName(), u"Author");
    EXPECT_EQ(text->GetText(), u"Ada");
    auto* picture = dynamic_cast<CZRDocInfoPictureItem*>(loaded.info.GetEntry(1));
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->GetPicture(), nullptr);
    EXPECT_EQ(picture->GetPicture()->GetWidth(), 3);
    EXPECT_EQ(picture->GetPicture()->GetPixels()[4], 0x12345678u);
    EXPECT_EQ(loaded.data.value, 77);
    EXPECT_EQ(loaded.data.text, u"plan");
    // Comparing whole files also covers what isn't checked above, such as the third, empty entry
    // and the remaining pixels.
    EXPECT_EQ(loaded.Save(), saved);
}

TEST(Container, AcceptsItsOwnAndTheOlderSignatureOnly) {
    for (uint32_t signature : {kProjectSignature, kOlderSignature}) {
        Document document;
        // The count is 1 although two sections are registered: a file may leave out a registered
        // section and still load.
        EXPECT_TRUE(document.Load(Concat({Header(signature, 11, 1), Section30()}))) << signature;
        EXPECT_EQ(document.data.value, 5);
    }
    Document document;
    EXPECT_FALSE(document.Load(Concat({Header(0x4D4D4D48, 11, 1), Section30()})));
    EXPECT_EQ(document.data.value, 0);
}

TEST(Container, RefusesNewerVersionsOnly) {
    for (int32_t version : {11, 10, 3, 0}) {
        Document document;
        EXPECT_TRUE(document.Load(Concat({Header(kProjectSignature, version, 1), Section30()})));
        EXPECT_EQ(document.manager.GetFileVersion(), version);
    }
    Document document;
    EXPECT_FALSE(document.Load(Concat({Header(kProjectSignature, 12, 1), Section30()})));
    // The version read from the file is kept even when it is refused, so a caller can tell a newer
    // file from other failures.
    EXPECT_EQ(document.manager.GetFileVersion(), 12);
    EXPECT_EQ(document.data.value, 0);
}

TEST(Container, RunsHooksInIdOrderAndReadsSectionsInFileOrder) {
    std::vector<std::string> log;
    CZRSerializationManager manager;
    TestSection s90(90, &log);
    TestSection s30(30, &log);
    TestSection s60(60, &log);
    // Registered as 90, 30, 60 and stored as 60, 30, so that registration order, id order and file
    // order all differ and the log shows which one each phase follows.
    for (TestSection* section : {&s90, &s30, &s60}) {
        manager.RegisterItem(section);
    }
    Bytes bytes = Concat(
        {Header(kOlderSignature, 4, 2), Le32(60), Le32(1), Le32(0), Le32(30), Le32(2), Le32(0)});
    CZRArch arch(bytes.data(), bytes.size(), true);
    ASSERT_TRUE(manager.Serialize(arch));
    // Before hooks run by rising id, after hooks by falling id. Section 90 isn't in the file but
    // still gets both hooks.
    EXPECT_EQ(log, (std::vector<std::string>{"before 30", "before 60", "before 90", "read/write 60",
                                             "read/write 30", "after 90", "after 60", "after 30"}));
    EXPECT_EQ(s60.value, 1);
    EXPECT_EQ(s30.value, 2);
}

TEST(Container, ZeroSectionsSucceedAndRunEveryAfterHook) {
    std::vector<std::string> log;
    Document document(&log);
    EXPECT_TRUE(document.Load(Header(kProjectSignature, 11, 0)));
    // Only the TestSection logs, so the information section's hooks don't appear here.
    EXPECT_EQ(log, (std::vector<std::string>{"before 30", "after 30"}));
}

TEST(Container, UnregisteredSectionFailsAtItsIdWithoutAfterHooks) {
    std::vector<std::string> log;
    Document document(&log);
    EXPECT_FALSE(document.Load(Concat({Header(kProjectSignature, 11, 2), Section30(), Le32(60)})));
    // Section 30 was read before the unknown id 60 stopped the load, so a failed load can leave
    // earlier sections already changed.
    EXPECT_EQ(log, (std::vector<std::string>{"before 30", "read/write 30"}));
}

TEST(Container, SectionsAndManagerForgetEachOther) {
    // Held by pointer so that the test can destroy the manager before one of its sections, the
    // reverse of the order in Document.
    auto manager = std::make_unique<CZRSerializationManager>();
    TestSection kept(30, nullptr);
    {
        TestSection gone(60, nullptr);
        manager->RegisterItem(&gone);
        manager->RegisterItem(&kept);
        EXPECT_EQ(manager->FindItem(60), &gone);
        EXPECT_EQ(gone.GetManager(), manager.get());
    }
    EXPECT_EQ(manager->FindItem(60), nullptr);
    EXPECT_EQ(manager->FindItem(30), &kept);
    manager.reset();
    EXPECT_EQ(kept.GetManager(), nullptr);  // and its destructor touches no deleted manager
}

TEST(Container, NewManagerHasTheDefaults) {
    CZRSerializationManager manager;
    EXPECT_EQ(manager.GetVersion(), 4);
    EXPECT_EQ(manager.GetSignature(), kOlderSignature);
    // Stands for no file read yet; a loaded version can be 0, as the version test shows.
    EXPECT_EQ(manager.GetFileVersion(), -1);
    EXPECT_TRUE(manager.IsAcceptedSignature(kOlderSignature));
    EXPECT_FALSE(manager.IsAcceptedSignature(kProjectSignature));
}

TEST(Container, EveryTruncationOfADocumentFailsCleanly) {
    Document original;
    original.Populate();
    const Bytes saved = original.Save();
    for (size_t length = 0; length < saved.size(); ++length) {
        Document document;
        document.info.AddEntry(TextEntry(u"Kept", u"as it was"));
        EXPECT_FALSE(document.Load(Bytes(saved.begin(), saved.begin() + length))) << length;
        // The information section adds nothing unless it read whole.
        const size_t entries = document.info.GetEntryCount();
        // One entry is the kept one alone; four are the kept one plus the three from Populate. Two
        // or three would mean a partly read section had leaked through.
        EXPECT_TRUE(entries == 1 || entries == 4) << length;
        // Id 4, value 4, length 4 and "plan" 8 bytes make 20. Below this limit the information
        // section itself is cut. At exactly size - 20 it is whole and only section 30 is missing,
        // so four entries are allowed. The unsigned subtraction needs a document longer than 20
        // bytes, which Populate ensures.
        if (length < saved.size() - 20) {  // section 30's bytes are the last twenty
            EXPECT_EQ(entries, 1u) << length;
        }
    }
}

// Damaged documents: each must load false, under the sanitizers, without a crash.
struct DamagedDocument {
    const char* name;
    Bytes bytes;
    // Lets gtest print the case's name in messages instead of dumping its bytes.
    friend std::ostream& operator<<(std::ostream& out, const DamagedDocument& c) {
        return out << c.name;
    }
};

class DamagedDocuments : public ::testing::TestWithParam<DamagedDocument> {};

TEST_P(DamagedDocuments, FailToLoad) {
    Document document;
    EXPECT_FALSE(document.Load(GetParam().bytes));
    // Entries read before the damage was found must not stay behind.
    EXPECT_EQ(document.info.GetEntryCount(), 0u);
}

namespace {

// The count is independent of the entries passed, so a case can announce 0x10000000 entries and
// supply none.
Bytes InfoSection(std::initializer_list<Bytes> entries, int32_t count) {
    Bytes section = Concat(
        {Le32(1), Le32(CZRDocInfoSerializationItem::kTag), Le32(static_cast<uint32_t>(count))});
    for (const Bytes& entry : entries) {
        section.insert(section.end(), entry.begin(), entry.end());
    }
    return section;
}

// A 3 x 2 picture's stored form under the given size. Built without any file object, since the
// table is made before main.
Bytes PictureBytes(int32_t width, int32_t height) {
    // The image is 3 x 2 whatever size is passed, so PictureBytes(4, 2) states a width that its
    // PNG data doesn't have.
    const uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
    Bytes png;
    hmp::platform::EncodePng(3, 2, pixels, png);
    return Concat({Le32(static_cast<uint32_t>(width)), Le32(static_cast<uint32_t>(height)),
                   Le32(static_cast<uint32_t>(png.size())), png});
}

// Wraps a stored picture as an entry: type 1, a name of length 0, then the picture's own bytes.
Bytes Picture(Bytes picture) {
    return Concat({Le32(1), Le32(0), picture});
}

}  // namespace

// Each case breaks one thing in an otherwise plausible document, so a failure points at one check.
// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedDocuments,
    ::testing::Values(
        DamagedDocument{"Empty", {}},
        DamagedDocument{"ForeignSignature", Concat({Header(0x46445025, 11, 1), Section30()})},
        DamagedDocument{"Version12", Concat({Header(kProjectSignature, 12, 1), Section30()})},
        DamagedDocument{"UnknownSection", Concat({Header(kProjectSignature, 11, 1), Le32(31)})},
        DamagedDocument{"HugeSectionCount",
                        Concat({Header(kProjectSignature, 11, 0x7FFFFFFF), Section30()})},
        DamagedDocument{"HugeEntryCount",
                        Concat({Header(kProjectSignature, 11, 1), InfoSection({}, 0x10000000)})},
        DamagedDocument{"NegativeEntryCount",
                        Concat({Header(kProjectSignature, 11, 1), InfoSection({}, -1)})},
        DamagedDocument{"WrongInfoTag", Concat({Header(kProjectSignature, 11, 1), Le32(1),
                                                Le32(0x12345678), Le32(0)})},
        DamagedDocument{"UnknownEntryType",
                        Concat({Header(kProjectSignature, 11, 1),
                                InfoSection({Concat({Le32(7), Le32(0), Le32(0)})}, 1)})},
        DamagedDocument{"HugeNameCount",
                        Concat({Header(kProjectSignature, 11, 1),
                                InfoSection({Concat({Le32(0), Le32(0x7FFFFFF0)})}, 1)})},
        DamagedDocument{"PictureWiderThanItsData",
                        Concat({Header(kProjectSignature, 11, 1),
                                InfoSection({Picture(PictureBytes(4, 2))}, 1)})},
        DamagedDocument{"PictureOfNegativeSize",
                        Concat({Header(kProjectSignature, 11, 1),
                                InfoSection({Picture(PictureBytes(-3, 2))}, 1)})},
        DamagedDocument{
            "PictureNotPng",
            Concat({Header(kProjectSignature, 11, 1),
                    InfoSection({Picture(Concat({Le32(1), Le32(1), Le32(4), {1, 2, 3, 4}}))}, 1)})},
        DamagedDocument{
            "PictureHugeByteCount",
            Concat({Header(kProjectSignature, 11, 1),
                    InfoSection({Picture(Concat({Le32(1), Le32(1), Le32(0x7FFFFFFF)}))}, 1)})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Container, AnEmptyPictureEntryStaysReadable) {
    Document document;
    auto entry = std::make_unique<CZRDocInfoPictureItem>();
    entry->SetName(u"None");
    document.info.AddEntry(std::move(entry));
    const Bytes saved = document.Save();
    Document loaded;
    ASSERT_TRUE(loaded.Load(saved));
    auto* picture = dynamic_cast<CZRDocInfoPictureItem*>(loaded.info.GetEntry(0));
    ASSERT_NE(picture, nullptr);
    // An entry saved without a picture comes back with a picture object that has no pixels, so
    // readers must test GetPixels and not only GetPicture.
    ASSERT_NE(picture->GetPicture(), nullptr);
    EXPECT_EQ(picture->GetPicture()->GetPixels(), nullptr);
    EXPECT_EQ(loaded.Save(), saved);
}

TEST(Container, RoundTripsThroughAFileOnDisk) {
    hmp::test::TempFolder folder;
    const std::u16string path = folder.Wide("plan.hmp");
    Document original;
    original.Populate();
    ASSERT_TRUE(SaveFileSafely(path.c_str(),
                               [&](CZRArch& arch) { return original.manager.Serialize(arch); }));
    // The file must hold the same bytes as a save to memory, which ties the disk route to the
    // layout tested above.
    EXPECT_EQ(hmp::test::ReadAll(folder.Path("plan.hmp")), original.Save());

    Document loaded;
    CZRArch arch(path.c_str(), true);
    ASSERT_TRUE(arch.IsOpen());
    ASSERT_TRUE(loaded.manager.Serialize(arch));
    EXPECT_EQ(loaded.Save(), original.Save());
}
