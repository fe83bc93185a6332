// Loading zones from damaged bytes: every refused load leaves the kernel as it was; references
// that name nothing load as empty ones.

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "draw_kernel_fixture.h"

namespace hmp::drawing::test {
namespace {

// The stored fields of one zone. The defaults describe a sound zone with no parent (-1) and no
// listeners, so a test damages a record by changing a single field.
struct ZoneRecord {
    int32_t saved_id = 5;
    int32_t parent = -1;
    std::vector<int32_t> listeners;
    // The marker is -2 and not -1 because -1 is itself one of the damaged counts to be written.
    int32_t listener_count = -2;  // -2: the size of `listeners`
    const char* class_name = "CZRDActiveZone";
};

ZoneRecord Zone(int32_t saved_id, int32_t parent, std::vector<int32_t> listeners = {}) {
    ZoneRecord zone;
    zone.saved_id = saved_id;
    zone.parent = parent;
    zone.listeners = std::move(listeners);
    return zone;
}

// A name is stored as its length followed by its bytes, with no terminator.
void WriteName(ByteWriter& out, const std::string& name) {
    out.I32(static_cast<int32_t>(name.size()));
    for (char c : name) {
        out.bytes.push_back(static_cast<uint8_t>(c));
    }
}

// Writes the fields in the order the loader reads them; moving one would turn every record into
// damaged data.
void WriteZone(ByteWriter& out, const ZoneRecord& zone) {
    WriteName(out, zone.class_name);
    out.I32(zone.saved_id).I32(zone.parent).I32(1).Bool(true);
    // The 3 and 4 are what the missing reference test reads back as the loaded zone's x and y.
    out.F64(3).F64(4).F64(5).F64(6).F64(0).F64(3).F64(4);
    // The count may disagree with the ids that follow, which is how the damaged listener cases are
    // made.
    out.I32(zone.listener_count == -2 ? static_cast<int32_t>(zone.listeners.size())
                                      : zone.listener_count);
    for (int32_t id : zone.listeners) {
        out.I32(id);
    }
}

// A stored kernel of the given zones; `count` overrides the object count.
Bytes Document(const std::vector<ZoneRecord>& zones, std::optional<int32_t> count = {}) {
    ByteWriter out;
    out.I32(2).I32(count.value_or(static_cast<int32_t>(zones.size())));
    for (const ZoneRecord& zone : zones) {
        WriteZone(out, zone);
    }
    return out.bytes;
}

// Serves only as a recognisable address to compare with; its OnNotify handles nothing.
class RecordingFallback : public CZRListener {
public:
    bool OnNotify(CZRBroadcaster*, CZRNotification*) override { return false; }
};

struct DamagedCase {
    const char* name;
    Bytes bytes;
    hmp::kernel::LoadError error;
};

// A kernel with one zone of its own, and what must not change when a load is refused.
struct Target {
    // The zone is made from `built`, so `built` has to stay declared before it. Its position, 9,
    // differs from the 3 in the stored records, so a load that overwrote it would show.
    Target() : zone(built.NewZone(9, 9)) {
        objects_before = built.kernel.GetObjectManager()->GetObjects().size();
        steps_before = built.Undo().GetUndoCount();
    }
    // Beyond the counts, this checks that no undo group, updater bracket or loading flag stays
    // open, as could happen when a load stops halfway.
    void ExpectUnchanged(const std::string& what) {
        EXPECT_EQ(built.kernel.GetObjectManager()->GetObjects().size(), objects_before) << what;
        EXPECT_EQ(built.Undo().GetUndoCount(), steps_before) << what;
        EXPECT_FALSE(built.Undo().IsGroupOpen()) << what;
        EXPECT_EQ(built.Updater().GetNesting(), 0) << what;
        EXPECT_FALSE(built.kernel.GetObjectManager()->IsLoading()) << what;
        EXPECT_TRUE(zone->IsAlive()) << what;
        EXPECT_DOUBLE_EQ(zone->GetOrigin().x, 9.0) << what;
    }

    BuiltKernel built;
    CZRDActiveZone* zone;
    size_t objects_before = 0;
    int32_t steps_before = 0;
};

TEST(ZoneLoadDamaged, IsRefusedAndLeavesTheKernelAsItWas) {
    using hmp::kernel::LoadError;
    // The default saved id is 5, so a parent of 5 is the zone itself.
    ZoneRecord self_parent;
    self_parent.parent = 5;
    // Each record is sound alone; only together do they form a loop, 5 to 6 and back to 5.
    const ZoneRecord pair_a = Zone(5, 6);
    const ZoneRecord pair_b = Zone(6, 5);
    ZoneRecord negative;
    negative.listener_count = -1;
    ZoneRecord huge;
    // No ids follow, so the count promises far more than the remaining bytes can hold.
    huge.listener_count = 0x7fffffff;
    ZoneRecord unknown;
    unknown.class_name = "CZRDNoSuchZone";
    ZoneRecord abstract_class;
    abstract_class.class_name = "CZRDDrawing";  // a record nothing creates
    Bytes truncated = Document({ZoneRecord{}});
    truncated.resize(truncated.size() - 12);

    // Where a good record comes before the bad or absent one, the zone already read from it must
    // be gone again too. The last count is the smallest int32_t, written as a sum because its
    // positive half does not fit the type.
    const DamagedCase cases[] = {
        {"parent is itself", Document({self_parent}), LoadError::kDamagedData},
        {"two zones parent each other", Document({pair_a, pair_b}), LoadError::kDamagedData},
        {"negative listener count", Document({negative}), LoadError::kDamagedData},
        {"listener count past the end", Document({huge}), LoadError::kDamagedData},
        {"unknown class", Document({ZoneRecord{}, unknown}), LoadError::kUnknownClass},
        {"class without a creator", Document({abstract_class}), LoadError::kUnknownClass},
        {"cut inside a double", truncated, LoadError::kDamagedData},
        {"fewer records than counted", Document({ZoneRecord{}}, 2), LoadError::kDamagedData},
        {"negative object count", Document({}, -1 - 0x7fffffff), LoadError::kDamagedData},
    };
    for (const DamagedCase& c : cases) {
        // Each case gets a fresh kernel, so traces of one refused load cannot blur the next.
        Target target;
        EXPECT_FALSE(target.built.Load(c.bytes)) << c.name;
        EXPECT_EQ(target.built.kernel.GetObjectManager()->GetLoadError(), c.error) << c.name;
        target.ExpectUnchanged(c.name);
    }
}

TEST(ZoneLoadDamaged, EveryCutOfASoundDocumentIsRefused) {
    const ZoneRecord parent = Zone(7, -1);
    // The child names its parent and lists two listeners, one of them empty, so the cuts also fall
    // inside references and a listener list.
    const ZoneRecord child = Zone(8, 7, {7, -1});
    const Bytes sound = Document({parent, child});
    {
        // The uncut bytes must load first; otherwise the refusals below would prove nothing.
        Target target;
        ASSERT_TRUE(target.built.Load(sound));
    }
    // Starts at length 0, so empty input is refused as well, and ends one byte short of the whole.
    for (size_t length = 0; length < sound.size(); ++length) {
        Target target;
        EXPECT_FALSE(target.built.Load(Bytes(sound.begin(), sound.begin() + length))) << length;
        target.ExpectUnchanged("cut at " + std::to_string(length));
    }
}

TEST(ZoneLoad, ReferencesToMissingObjectsLoadEmpty) {
    // No object has id 99, so both the parent and the first listener name nothing. The second
    // listener is the zone itself, which is allowed here although it is refused as a parent.
    const ZoneRecord zone = Zone(5, 99, {99, 5});
    Target target;
    ASSERT_TRUE(target.built.Load(Document({zone})));
    auto* loaded = dynamic_cast<CZRDActiveZone*>(
        target.built.kernel.GetObjectManager()->FindObjectById(5, true));
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, target.zone);
    EXPECT_EQ(loaded->GetParent(), nullptr);
    EXPECT_DOUBLE_EQ(loaded->GetOrigin().x, 3.0);
    // With no parent to add to it, the absolute position is the zone's own.
    EXPECT_DOUBLE_EQ(loaded->GetAbsoluteOrigin().y, 4.0);
    ASSERT_EQ(loaded->GetListenerRefs().size(), 2u);
    EXPECT_EQ(loaded->GetListenerRefs()[0].Get(), nullptr);
    // The lost id is not kept: the entry reads -1, the same as one stored empty, and not 99.
    EXPECT_EQ(loaded->GetListenerRefs()[0].GetObjectID(), -1);
    EXPECT_EQ(loaded->GetListenerRefs()[1].Get(), loaded);

    // The unresolved entry gets the fallback.
    RecordingFallback fallback;
    loaded->RestoreListeners(&fallback);
    // The fallback takes the place of the empty entry, so the order of the list is kept.
    EXPECT_EQ(loaded->GetListeners(), (std::vector<CZRListener*>{&fallback, loaded}));
}

}  // namespace
}  // namespace hmp::drawing::test
