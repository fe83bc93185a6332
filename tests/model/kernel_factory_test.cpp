// The project and mind-map kernels: registration order, default kernel properties, nothing to
// undo afterwards; and the migration of older documents' kernel settings.

#include "model/kernel_factory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/kernel/kernel_property.h"
#include "framework/kernel/state_undo_manager.h"
#include "framework/persistence/arch.h"
#include "framework/persistence/memory_file.h"
#include "framework/services/date_time.h"
#include "model/class_ids.h"
#include "model/outline/old_kernel_prop.h"
#include "model/scheduling/calendar_manager_ms.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Properties = CZRKernelProperty<ql_ClassID, 2>;

// Managers are looked up by class id, and 2 is the id the kernel property manager is registered
// under. The cast gives null when the manager found is of another type, so the first test asserts
// the result before using it.
Properties* PropertiesOf(CZRKernel<ql_ClassID>& kernel) {
    return dynamic_cast<Properties*>(kernel.GetObjectManager()->GetManagerByClassID(2));
}

// Gives -1 when no such manager is registered, which sorts before the real ids, as those start at
// 0. Comparing two results therefore means something only once both managers are known to be
// present.
int32_t ManagerId(CZRKernel<ql_ClassID>& kernel, ql_ClassID class_id) {
    auto* object = dynamic_cast<CZRObjectT<ql_ClassID>*>(
        kernel.GetObjectManager()->GetManagerByClassID(class_id));
    return object ? object->GetObjectID() : -1;
}

// The class ids of the managers, in the order their objects were made.
std::vector<ql_ClassID> ManagerOrder(CZRKernel<ql_ClassID>& kernel) {
    CZRObjectManagerT<ql_ClassID>& objects = *kernel.GetObjectManager();
    std::vector<ql_ClassID> order;
    for (const auto& [id, object] : objects.GetObjects()) {
        // The object list can hold objects that are not managers. They are skipped, so the result
        // can be compared with a plain list of manager class ids.
        if (dynamic_cast<CZRManagerT<ql_ClassID>*>(object) != nullptr) {
            order.push_back(object->GetClassID());
        }
    }
    return order;
}

// One expected property. A non-null text decides the comparison and number is then ignored;
// otherwise number holds the value for the other types, with 0.0 and 1.0 standing for false and
// true.
struct ExpectedProperty {
    int32_t id;
    int32_t type;
    double number;
    const char16_t* text;
};

void ExpectProperties(Properties& properties, const std::vector<ExpectedProperty>& expected) {
    for (const ExpectedProperty& entry : expected) {
        // Every entry fails on the same source lines, so the trace names the property. It prints
        // in decimal: 0x102 appears as 258.
        SCOPED_TRACE(entry.id);
        CZRVariant* value = properties.GetProperty(entry.id);
        // A fatal assertion leaves only this helper. The remaining entries go unchecked, but the
        // calling test carries on.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetType(), entry.type);
        if (entry.text != nullptr) {
            EXPECT_EQ(std::u16string(value->GetString()), entry.text);
        } else if (entry.type == CZRVariant::kBool) {
            EXPECT_EQ(value->GetAsBool(), entry.number != 0.0);
        } else {
            // Integers are compared as doubles too, so the type check above is what tells a stored
            // integer 8 from a stored 8.0.
            EXPECT_DOUBLE_EQ(value->GetAsDouble(), entry.number);
        }
    }
}

// A stand-in for a mind-map manager: records which managers it could see when registered.
template <ql_ClassID Id>
class FakeMindMapManager : public CZRKernelManager<ql_ClassID> {
public:
    explicit FakeMindMapManager(CZRContextT<ql_ClassID>* context)
        : CZRKernelManager<ql_ClassID>(context) {}
    // Has the signature that SQPManagerClass expects of a creation function, so the table below
    // can point straight at it.
    static CZRObjectT<ql_ClassID>* Create(CZRContextT<ql_ClassID>* context) {
        return new FakeMindMapManager(context);
    }
    ql_ClassID GetClassID() const override { return Id; }
    bool IsKindOfClass(ql_ClassID id) const override { return id == Id; }
    void Serialize(CZRArch&) override {}
    // The fake has no state to restore, so the plain base object is enough.
    std::unique_ptr<CZRStateUndoObjectData> CreateStateData() const override {
        return std::make_unique<CZRStateUndoObjectData>();
    }
    // Looks the managers up while registration is still under way. Once the kernel is finished all
    // of them can be found, so the order has to be recorded here. The flags start as false, so a
    // false one proves something only if another flag was set by the same call.
    void OnRegistered() override {
        CZRObjectManagerT<ql_ClassID>* objects = GetObjectManager();
        saw_task_manager = objects->GetManagerByClassID(kQPClassTaskManager) != nullptr;
        saw_calendar_manager = objects->GetManagerByClassID(kQPClassCalendarManagerMS) != nullptr;
        saw_properties = objects->GetManagerByClassID(2) != nullptr;
    }

    bool saw_task_manager = false;
    bool saw_calendar_manager = false;
    bool saw_properties = false;
};

// The ids are deliberately usable as an order check: they are not ascending, so a kernel that
// sorted its managers by id would not match. Each id also makes its own class, which lets a cast
// pick out one particular manager.
const SQPManagerClass kMindMapManagers[] = {
    {0x200A, &FakeMindMapManager<0x200A>::Create},
    {0x2003, &FakeMindMapManager<0x2003>::Create},
    {0x2006, &FakeMindMapManager<0x2006>::Create},
    {0x2009, &FakeMindMapManager<0x2009>::Create},
};

}  // namespace

TEST(ProjectKernel, RegistersTheManagersInOrderAndLeavesNothingToUndo) {
    // Declared before the kernel, which is given its address, so that it is destroyed after the
    // kernel.
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = CreateProjectKernel(&undo);
    ASSERT_NE(kernel, nullptr);
    // Building a kernel registers managers and sets properties. None of that may remain as an undo
    // step, an open group or an open transaction, or the user's first undo would take the kernel
    // apart.
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.CanRedo());
    EXPECT_FALSE(undo.IsGroupOpen());
    EXPECT_EQ(kernel->GetTransactionDepth(), 0);

    // Stored documents list the managers in this order: it is written out here, not read from
    // the factory, so a change to the factory's table fails.
    const std::vector<ql_ClassID> expected{
        kQPClassEventManager,      kQPClassLinkManager,       kQPClassDependencyManager,
        kQPClassTaskManager,       kQPClassProjectManager,    kQPClassResourceManager,
        kQPClassAssignmentManager, kQPClassCalendarManagerMS, 2,
        kQPClassOldKernelProp};
    EXPECT_EQ(ManagerOrder(*kernel), expected);
    // The factory's published table is held against the same written list as the kernel itself, so
    // neither can change without the other being noticed.
    std::vector<ql_ClassID> listed;
    for (const SQPManagerClass& entry : GetProjectManagerClasses()) {
        listed.push_back(entry.class_id);
    }
    EXPECT_EQ(listed, expected);
    // The first object is the event manager; the old-settings object comes after the kernel
    // property manager, so a loaded document's stored properties are read before it.
    CZRObjectManagerT<ql_ClassID>& objects = *kernel->GetObjectManager();
    EXPECT_EQ(objects.FindObjectById(0, false)->GetClassID(), kQPClassEventManager);
    EXPECT_LT(ManagerId(*kernel, 2), ManagerId(*kernel, kQPClassOldKernelProp));
    // Above 9, the last version whose old-settings record carries data in these tests, so a new
    // kernel saves that object without any.
    EXPECT_EQ(objects.GetFormatVersion(), 11);

    Properties* properties = PropertiesOf(*kernel);
    ASSERT_NE(properties, nullptr);
    ExpectProperties(*properties, {
                                      {0x116, CZRVariant::kDouble, 100.0, nullptr},
                                      {0x101, CZRVariant::kBool, 0.0, nullptr},
                                      {0x102, CZRVariant::kLong, 8, nullptr},
                                      {0x103, CZRVariant::kLong, 40, nullptr},
                                      {0x104, CZRVariant::kLong, 20, nullptr},
                                      {0x110, CZRVariant::kString, 0, u"Task"},
                                      {0x112, CZRVariant::kString, 0, u"Project"},
                                      {0x114, CZRVariant::kString, 0, u"Resource"},
                                  });
    // The running numbers of default names start when the first name is made.
    for (int32_t counter : {0x111, 0x113, 0x115}) {
        EXPECT_EQ(properties->GetProperty(counter), nullptr) << counter;
    }
    // The name is the text of 0x110 followed by the number kept in 0x111. The first call creates
    // the counter at 1, the second moves it to 2.
    EXPECT_EQ(properties->MakeNumberedName(0x110, 0x111), u"Task1");
    EXPECT_EQ(properties->MakeNumberedName(0x110, 0x111), u"Task2");
    // A caller naming the task moves the counter on the same and learns whether its name is
    // the numbered one.
    const struct {
        // Each text is held against the number due at its turn, starting at 3. "Task56" comes when
        // 6 is due, "Task5x" has text after its 5, "task7" differs in case and "Task 8" has a
        // space; all fail, though their turn's digit is there.
        const char16_t* text;
        bool numbered;
    } given[] = {{u"Task3", true},  {u"Task", false},   {u"Task5x", false}, {u"Task56", false},
                 {u"task7", false}, {u"Task 8", false}, {u"", false},       {u"Task10", true}};
    for (size_t i = 0; i < std::size(given); ++i) {
        EXPECT_EQ(properties->TakeNumberFor(0x110, 0x111, given[i].text), given[i].numbered)
            << "case " << i;
    }
    // Eight names were taken, the refused ones included, which moved the counter from 2 to 10. The
    // next made name is therefore 11.
    EXPECT_EQ(properties->MakeNumberedName(0x110, 0x111), u"Task11");
    // Neither id is among the properties set above. An empty name then counts as the numbered one,
    // any real name does not, and asking creates no counter.
    EXPECT_TRUE(properties->TakeNumberFor(0x7F0, 0x7F1, u""));
    EXPECT_FALSE(properties->TakeNumberFor(0x7F0, 0x7F1, u"Task1"));
    EXPECT_EQ(properties->GetProperty(0x7F1), nullptr);

    // The calendar manager reads the working figures it was given.
    CQPCalendarManagerMS* calendars = GetCalendarManagerMS(&objects);
    ASSERT_NE(calendars, nullptr);
    // The three figures come from 0x102 (hours per day), 0x103 (hours per week) and 0x104 (days
    // per month).
    EXPECT_EQ(calendars->GetHoursPerDay(), 8);
    EXPECT_EQ(calendars->GetHoursPerWeek(), 40);
    EXPECT_EQ(calendars->GetDaysPerMonth(), 20);
}

TEST(ProjectKernel, LaterChangesAreUndoneBackToTheBuiltKernel) {
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = CreateProjectKernel(&undo);
    ASSERT_NE(kernel, nullptr);
    // The change is made inside a transaction so that it ends up as one undo step, which the
    // single undo below takes back.
    kernel->BeginTransaction();
    PropertiesOf(*kernel)->SetInt(0x102, 6);
    kernel->EndTransaction();
    ASSERT_TRUE(undo.CanUndo());
    ASSERT_TRUE(undo.DoUndo());
    EXPECT_EQ(PropertiesOf(*kernel)->GetProperty(0x102)->GetAsInt64(), 8);
    // The one step was the change itself: undo stops at the finished kernel with its default of 8
    // and cannot reach into its construction.
    EXPECT_FALSE(undo.CanUndo());
}

TEST(MindMapKernel, RegistersTheMindMapManagersAfterTheModelAndBeforeTheProperties) {
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = CreateMindMapKernel(&undo, kMindMapManagers);
    ASSERT_NE(kernel, nullptr);
    EXPECT_FALSE(undo.CanUndo());

    const std::vector<ql_ClassID> order = ManagerOrder(*kernel);
    EXPECT_EQ(order, (std::vector<ql_ClassID>{
                         kQPClassEventManager, kQPClassTaskManager, kQPClassLinkManager,
                         kQPClassProjectManager, kQPClassResourceManager, kQPClassAssignmentManager,
                         kQPClassCalendarManagerMS, 0x200A, 0x2003, 0x2006, 0x2009, 2}));
    CZRObjectManagerT<ql_ClassID>& objects = *kernel->GetObjectManager();
    // Both of these belong to the project kernel only. Without the old-settings object, this
    // kernel has nothing to receive an older document's settings record.
    EXPECT_EQ(objects.GetManagerByClassID(kQPClassOldKernelProp), nullptr);
    EXPECT_EQ(objects.GetManagerByClassID(kQPClassDependencyManager), nullptr);
    // The task manager comes before the project manager, the calendar manager just before the
    // mind-map managers.
    const auto at = [&order](ql_ClassID id) { return std::find(order.begin(), order.end(), id); };
    // The iterators point into one vector, so comparing them compares positions: less means made
    // earlier.
    EXPECT_LT(at(kQPClassTaskManager), at(kQPClassProjectManager));
    EXPECT_EQ(at(kQPClassCalendarManagerMS) + 1, at(0x200A));

    auto* first = dynamic_cast<FakeMindMapManager<0x200A>*>(objects.GetManagerByClassID(0x200A));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->saw_task_manager);
    EXPECT_TRUE(first->saw_calendar_manager);
    // The two flags above being true show that the registration call ran, so this false means that
    // the properties really came later.
    EXPECT_FALSE(first->saw_properties);

    // Here 0x116 starts as the current date, where the project kernel has a fixed 100.0, so the
    // expected value is worked out when the test runs.
    CZRDateTime today;
    today.SetToToday();
    ExpectProperties(*PropertiesOf(*kernel),
                     {
                         {0x116, CZRVariant::kDouble, today.ToOleDate(), nullptr},
                         {0x101, CZRVariant::kBool, 0.0, nullptr},
                         {0x102, CZRVariant::kLong, 8, nullptr},
                         {0x103, CZRVariant::kLong, 40, nullptr},
                         {0x104, CZRVariant::kLong, 20, nullptr},
                         {0x110, CZRVariant::kString, 0, u"Topic"},
                         {0x112, CZRVariant::kString, 0, u"Page"},
                         {0x114, CZRVariant::kString, 0, u"Resource"},
                     });
}

TEST(MindMapKernel, AManagerThatCannotBeRegisteredGivesNoKernel) {
    CZRStateUndoManager undo;
    // The first entry registers and the second is refused because its class id is already taken,
    // so the failure comes when the kernel is partly built.
    const SQPManagerClass twice[] = {kMindMapManagers[0], kMindMapManagers[0]};
    EXPECT_EQ(CreateMindMapKernel(&undo, twice), nullptr);
    // The other way to fail: an entry with no creation function.
    const SQPManagerClass missing[] = {{0x200A, nullptr}};
    EXPECT_EQ(CreateMindMapKernel(&undo, missing), nullptr);
    EXPECT_FALSE(undo.CanUndo());
    // The undo manager outlives the abandoned kernels, so an object still registered with it would
    // be one that no longer exists.
    EXPECT_TRUE(undo.GetRegisteredObjects().empty());
}

// --- Older documents' kernel settings ---------------------------------------------------------

namespace {

// Appends the value's bytes as they lie in memory, without alignment or padding, which is the
// layout the archive reads back.
void Put(Bytes& bytes, const void* value, size_t size) {
    const auto* data = static_cast<const uint8_t*>(value);
    bytes.insert(bytes.end(), data, data + size);
}
void PutInt(Bytes& bytes, int32_t value) {
    Put(bytes, &value, 4);
}
void PutDouble(Bytes& bytes, double value) {
    Put(bytes, &value, 8);
}

// The fields stand in the order of the stored record: week, month, then day. The property ids run
// differently, with hours per day at 0x102, before the other two.
struct OldSettings {
    bool flag;
    double hours_per_week;
    double days_per_month;
    double hours_per_day;
};

// A kernel object list of the given version holding only the old-settings object; from
// version 10 on its data is empty.
Bytes OldKernel(int32_t version, const OldSettings& settings, size_t cut = 0) {
    Bytes bytes;
    // Four integers come first: version, object count, class id and object id, 16 bytes in all.
    PutInt(bytes, version);
    PutInt(bytes, 1);
    PutInt(bytes, kQPClassOldKernelProp);
    PutInt(bytes, 9);  // its id when saved
    if (version <= 9) {
        // The flag takes one byte, so the record is 1 + 3 * 8 = 25 bytes. Copying the struct whole
        // would add padding after the flag.
        bytes.push_back(settings.flag ? 1 : 0);
        PutDouble(bytes, settings.hours_per_week);
        PutDouble(bytes, settings.days_per_month);
        PutDouble(bytes, settings.hours_per_day);
    }
    // Takes bytes off the end. The cut must not exceed the size, since the subtraction is
    // unsigned; a cut of 25 leaves just the 16 header bytes.
    bytes.resize(bytes.size() - cut);
    return bytes;
}

// Takes its own copy because the archive wants a writable pointer, and the buffer has to live as
// long as the archive reads from it. The last argument selects loading.
bool Load(CZRKernel<ql_ClassID>& kernel, Bytes bytes) {
    CZRArch archive(bytes.data(), bytes.size(), true);
    return kernel.GetObjectManager()->Serialize(archive);
}

Bytes Save(CZRKernel<ql_ClassID>& kernel) {
    CZRMemoryFile file(size_t{0}, 1024);
    CZRArch archive(&file, false);
    // A fatal assertion cannot be used in a function that returns a value, so a failed save is
    // reported and the bytes written so far are still returned.
    EXPECT_TRUE(kernel.GetObjectManager()->Serialize(archive));
    // The file's position is the length written; the buffer itself may be larger.
    return Bytes(file.GetBuffer(), file.GetBuffer() + file.Tell());
}

}  // namespace

TEST(OldKernelProp, AVersionNineKernelMovesItsSettingsIntoTheKernelProperties) {
    // The first case repeats the factory's figures and the second changes all of them, so both
    // outcomes of the type rule below are covered.
    const OldSettings cases[] = {
        {false, 40.0, 20.0, 8.0},
        {true, 37.5, 21.0, 7.5},
    };
    // 9 is the last version with data in the record, and 5 stands for the older ones, which share
    // its layout.
    for (int32_t version : {9, 5}) {
        for (const OldSettings& settings : cases) {
            SCOPED_TRACE(std::to_string(version) + (settings.flag ? " set" : " clear"));
            CZRStateUndoManager undo;
            std::unique_ptr<CZRKernel<ql_ClassID>> kernel = CreateProjectKernel(&undo);
            ASSERT_TRUE(Load(*kernel, OldKernel(version, settings)));
            // The ordinary setters leave a value that equals the stored one as it is, an
            // integer from the kernel factory; a different value is held as a double.
            const auto type = [](double value, int32_t factory_value) {
                // 40.0 equals the factory's 40 and stays an integer, while 37.5 differs and
                // becomes a double.
                return value == factory_value ? CZRVariant::kLong : CZRVariant::kDouble;
            };
            ExpectProperties(
                *PropertiesOf(*kernel),
                {
                    {0x101, CZRVariant::kBool, settings.flag ? 1.0 : 0.0, nullptr},
                    {0x103, type(settings.hours_per_week, 40), settings.hours_per_week, nullptr},
                    {0x104, type(settings.days_per_month, 20), settings.days_per_month, nullptr},
                    {0x102, type(settings.hours_per_day, 8), settings.hours_per_day, nullptr},
                });
            // The calendar conversions work on the migrated values, fractions included.
            CQPCalendarManagerMS* calendars = GetCalendarManagerMS(kernel->GetObjectManager());
            EXPECT_DOUBLE_EQ(calendars->GetHoursPerDay(), settings.hours_per_day);
        }
    }
}

TEST(OldKernelProp, NewerKernelsAndSavesCarryNoSettings) {
    CZRStateUndoManager undo;
    std::unique_ptr<CZRKernel<ql_ClassID>> kernel = CreateProjectKernel(&undo);
    // A version-10 record has no data: the properties stay as the factory set them.
    ASSERT_TRUE(Load(*kernel, OldKernel(10, {true, 1.0, 2.0, 3.0})));
    // The flag and figures passed in above are never written for version 10, so finding any of
    // them here would mean that the load made up data.
    ExpectProperties(*PropertiesOf(*kernel), {
                                                 {0x101, CZRVariant::kBool, 0.0, nullptr},
                                                 {0x102, CZRVariant::kLong, 8, nullptr},
                                                 {0x103, CZRVariant::kLong, 40, nullptr},
                                                 {0x104, CZRVariant::kLong, 20, nullptr},
                                             });

    // Saved, the object is its class id and id alone; it is the last object of the kernel.
    const Bytes saved = Save(*kernel);
    const int32_t id = ManagerId(*kernel, kQPClassOldKernelProp);
    // Guards the subtraction below, which would wrap around on a shorter result.
    ASSERT_GE(saved.size(), 8u);
    int32_t tail[2] = {};
    std::memcpy(tail, &saved[saved.size() - 8], 8);
    EXPECT_EQ(tail[0], kQPClassOldKernelProp);
    EXPECT_EQ(tail[1], id);

    std::unique_ptr<CZRKernel<ql_ClassID>> again = CreateProjectKernel(&undo);
    ASSERT_TRUE(Load(*again, saved));
    // Saving, loading and saving again must give the same bytes, object ids included.
    EXPECT_EQ(Save(*again), saved);
}

TEST(OldKernelProp, ACutRecordFailsTheLoadAndKeepsTheProperties) {
    // Covers every incomplete record, from one byte short to no data at all. A cut of 8 still
    // leaves the flag, the week and the month whole, and even then none of them may be applied:
    // the record counts only when it is complete.
    for (size_t cut = 1; cut <= 25; ++cut) {
        SCOPED_TRACE(cut);
        CZRStateUndoManager undo;
        // Each cut gets a fresh kernel, so nothing from an earlier failed load can affect the next
        // check.
        std::unique_ptr<CZRKernel<ql_ClassID>> kernel = CreateProjectKernel(&undo);
        EXPECT_FALSE(Load(*kernel, OldKernel(9, {true, 1.0, 2.0, 3.0}, cut)));
        ExpectProperties(*PropertiesOf(*kernel), {
                                                     {0x101, CZRVariant::kBool, 0.0, nullptr},
                                                     {0x102, CZRVariant::kLong, 8, nullptr},
                                                     {0x103, CZRVariant::kLong, 40, nullptr},
                                                     {0x104, CZRVariant::kLong, 20, nullptr},
                                                 });
    }
}
