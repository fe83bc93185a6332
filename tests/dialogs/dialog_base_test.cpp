// Fields, data objects, views and the controller registry: what a field tells its listener,
// which state it ends in, and how invalidation reaches panes and modal dialogs.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/dialog.h"
#include "dialogs/dialog_factory.h"

namespace {

using hmp::dialogs::kStateChanged;
using hmp::dialogs::kStateMixed;
using hmp::dialogs::kStateNone;
using hmp::dialogs::kStateUnchanged;

// Keeps the index of each notice in order of arrival, so a test can check both how many there were
// and which field sent them.
class LogListener : public CValueStateListener {
public:
    void OnValueStateChanged(CBaseValueState* field, int32_t index) override {
        notices.push_back(index);
    }
    std::vector<int32_t> notices;
};

// Fields of several types with indexes out of member order, and one index used twice.
class SampleData : public CQLDlgData {
public:
    // Passing this registers the field with the data object under the index given as the second
    // template argument. count and shadow share index 4 to show which of them a lookup finds.
    CValueStateT<int32_t, 4> count{this, 7};
    CValueStateT<std::u16string, 1> name{this, u"Design"};
    CValueStateT<double, 2> hours{this};
    CValueStateT<bool, 3> flag{this};
    CValueStateT<int32_t, 4> shadow{this, 99};
};

TEST(ValueState, FieldsRegisterInMemberOrderWithTheirOwner) {
    SampleData data;
    const std::vector<CBaseValueState*> expected{&data.count, &data.name, &data.hours, &data.flag,
                                                 &data.shadow};
    // C++ constructs members in declaration order, so the list follows that order and not the
    // indexes.
    EXPECT_EQ(data.GetFields(), expected);
    for (CBaseValueState* field : data.GetFields()) {
        EXPECT_EQ(field->GetOwner(), &data);
        EXPECT_EQ(field->GetState(), kStateUnchanged);
    }
    // Two data objects built one inside the other's lifetime keep their own fields.
    SampleData other;
    // Building the second object must add its five fields to its own list and leave the first
    // object's list alone.
    EXPECT_EQ(other.GetFields().size(), 5u);
    EXPECT_EQ(data.GetFields(), expected);
}

TEST(ValueState, AssignmentStatesAndNotices) {
    SampleData data;
    LogListener listener;
    // A listener starts inactive and hears nothing until it is switched on.
    listener.SetActive(true);
    data.SetListener(&listener);
    // Load sets the value and the baseline for later comparison. It sends no notice, even with an
    // active listener.
    data.name.Load(u"Design");

    data.name = u"Design";  // equal: nothing
    EXPECT_EQ(data.name.GetState(), kStateUnchanged);
    EXPECT_TRUE(listener.notices.empty());

    data.name = u"Build";
    EXPECT_EQ(data.name.GetState(), kStateChanged);
    EXPECT_EQ(data.name.GetValue(), u"Build");
    data.name = u"Design";  // back to the loaded value
    EXPECT_EQ(data.name.GetState(), kStateUnchanged);
    // One notice for the change to "Build" and one for the way back; the assignment of an equal
    // value sent none.
    EXPECT_EQ(listener.notices, (std::vector<int32_t>{1, 1}));

    // Texts compare by characters, doubles exactly.
    data.hours.Load(0.1 + 0.2);
    // 0.1 + 0.2 gives 0.30000000000000004 in binary floating point, so 0.3 counts as a different
    // value.
    data.hours = 0.3;
    EXPECT_EQ(data.hours.GetState(), kStateChanged);
}

TEST(ValueState, InactiveOrMissingListenerHearsNothing) {
    SampleData data;
    LogListener listener;
    data.SetListener(&listener);  // not active
    data.count = 8;
    // The listener affects the notices alone; value and state change just the same without one.
    EXPECT_EQ(data.count.GetState(), kStateChanged);
    EXPECT_EQ(data.count.GetValue(), 8);
    EXPECT_TRUE(listener.notices.empty());

    // A field without an owner changes but tells nobody.
    CValueStateT<int32_t, 0> loose(nullptr, 1);
    loose = 2;
    EXPECT_EQ(loose.GetState(), kStateChanged);
    EXPECT_EQ(loose.GetOwner(), nullptr);
}

TEST(ValueState, MixedFieldSetToTheFirstValueIsNotApplied) {
    SampleData data;
    LogListener listener;
    listener.SetActive(true);
    data.SetListener(&listener);
    // The baseline is the 5 of the first object, while the state says that the others differ.
    data.count.Load(5, kStateMixed);  // several objects, the first one holds 5
    EXPECT_EQ(data.GetFieldState(4), kStateMixed);
    data.count = 6;
    data.count = 5;
    // Going to 6 and back to 5 meets the baseline, so the field ends as unchanged and not as mixed
    // again. Both steps were real changes and sent a notice.
    EXPECT_EQ(data.GetFieldState(4), kStateUnchanged);
    EXPECT_EQ(listener.notices, (std::vector<int32_t>{4, 4}));
}

TEST(DlgData, FieldStateByIndex) {
    SampleData data;
    data.name = u"Other";
    EXPECT_EQ(data.GetFieldState(1), kStateChanged);
    EXPECT_EQ(data.GetFieldState(2), kStateUnchanged);
    // No field has index 0 or -1, and the lookup answers with the none state instead of failing.
    EXPECT_EQ(data.GetFieldState(0), kStateNone);
    EXPECT_EQ(data.GetFieldState(-1), kStateNone);
    // The first field with the index answers and is set.
    data.shadow = 100;
    // shadow has changed, but count is registered first under index 4 and is still unchanged.
    EXPECT_EQ(data.GetFieldState(4), kStateUnchanged);
    data.SetFieldState(4, kStateMixed);
    EXPECT_EQ(data.count.GetState(), kStateMixed);
    EXPECT_EQ(data.shadow.GetState(), kStateChanged);
    data.SetFieldState(9, kStateChanged);  // nothing
    // Editing fields does not make the data valid; that takes an explicit SetValid.
    EXPECT_FALSE(data.IsValid());
}

// A view that logs what the base asks of it.
class LogView : public CQLDialog {
public:
    bool ControlsToData() override {
        log.push_back("controls-to-data");
        return true;
    }
    int32_t DoModal() override {
        log.push_back("modal");
        return 1;
    }
    void EnableControls(bool enable) override { log.push_back(enable ? "enable" : "disable"); }
    void DataToControls(CQLDlgData* data) override {
        // The cast gives null for a null pointer or another data type, and the view then shows "?"
        // instead of crashing.
        auto* sample = dynamic_cast<SampleData*>(data);
        shown = sample != nullptr ? sample->name.GetValue() : u"?";
        log.push_back("show");
    }
    std::vector<std::string> log;
    std::u16string shown;
};

// Acts as listener of its own data. It can also log its destruction, which lets the factory tests
// see when a controller is deleted.
class SampleController : public CQLDialogController, public CValueStateListener {
public:
    // The journal is borrowed and written to in the destructor, so it must outlive the controller.
    explicit SampleController(std::vector<std::string>* journal = nullptr) : journal_(journal) {}
    ~SampleController() override {
        if (journal_ != nullptr) {
            journal_->push_back("deleted");
        }
    }
    std::unique_ptr<CQLDlgData> CreateData() override {
        auto data = std::make_unique<SampleData>();
        data->SetListener(this);
        ++created;
        return data;
    }
    // Requires a data object, from InitData or from registration with the factory. Notices are off
    // while the value is loaded, and the data is marked valid before they come back on. The view
    // is not updated; that takes a Refresh.
    void Load(const std::u16string& name) {
        SetActive(false);
        auto* data = static_cast<SampleData*>(GetData());
        data->name.Load(name);
        data->SetValid(true);
        SetActive(true);
    }
    int created = 0;

private:
    std::vector<std::string>* journal_;
};

TEST(DialogView, UpdateFromControllerFollowsTheDataObject) {
    LogView view;
    EXPECT_FALSE(view.UpdateFromController());  // no controller
    EXPECT_TRUE(view.log.empty());

    SampleController controller;
    controller.SetDialog(&view);
    EXPECT_EQ(view.GetController(), &controller);

    // No data object yet: a fresh one's defaults, disabled, and the fresh one is gone again.
    EXPECT_FALSE(view.UpdateFromController());
    // The defaults are shown first and the controls disabled after that.
    EXPECT_EQ(view.log, (std::vector<std::string>{"show", "disable"}));
    EXPECT_EQ(view.shown, u"Design");
    // The temporary object served the display only; the controller still has no data until
    // InitData.
    EXPECT_EQ(controller.GetData(), nullptr);

    controller.InitData();
    view.log.clear();
    EXPECT_TRUE(view.UpdateFromController());  // not valid: disabled, nothing shown
    EXPECT_EQ(view.log, (std::vector<std::string>{"disable"}));

    controller.Load(u"Survey");
    view.log.clear();
    controller.Refresh();
    // With valid data the order is reversed: the controls are enabled before the values are shown.
    EXPECT_EQ(view.log, (std::vector<std::string>{"enable", "show"}));
    EXPECT_EQ(view.shown, u"Survey");
    EXPECT_EQ(controller.DoModal(), 1);
}

TEST(DialogView, EitherSideGoingDetachesTheOther) {
    SampleController controller;
    {
        LogView view;
        controller.SetDialog(&view);
    }
    // The view's destructor cleared the controller's pointer, so the calls below find no view and
    // do nothing.
    EXPECT_EQ(controller.GetDialog(), nullptr);
    EXPECT_EQ(controller.DoModal(), 0);
    controller.Refresh();  // nothing to call

    LogView view;
    {
        SampleController short_lived;
        short_lived.SetDialog(&view);
        // A second controller takes the view over.
        controller.SetDialog(&view);
        EXPECT_EQ(short_lived.GetDialog(), nullptr);
    }
    // The old controller gave up the view at the takeover, so its destruction must not clear the
    // link to the new one.
    EXPECT_EQ(view.GetController(), &controller);
}

TEST(DialogFactory, RegistersLooksUpAndOwns) {
    // Declared outside the block so that it is still there when the factory deletes its
    // controllers.
    std::vector<std::string> journal;
    {
        CQLDialogFactory factory;
        auto first = std::make_unique<SampleController>(&journal);
        // Taken before the move, as first is null afterwards. The factory owns the controller, and
        // the pointer is good only until another one is registered under 8.
        SampleController* raw = first.get();
        factory.RegisterController(8, std::move(first));
        EXPECT_EQ(factory.GetController(8), raw);
        EXPECT_NE(raw->GetData(), nullptr);  // data from registration on
        EXPECT_EQ(factory.GetController(7), nullptr);
        IQLDialogRegistry& registry = factory;
        EXPECT_EQ(registry.GetDialogController(8), raw);
        EXPECT_EQ(registry.GetDialogController(-1), nullptr);

        factory.RegisterController(8, std::make_unique<SampleController>(&journal));
        // Registering under a used id deletes the previous controller at once, not when the
        // factory goes.
        EXPECT_EQ(journal, (std::vector<std::string>{"deleted"}));
        factory.RegisterController(3, nullptr);
        EXPECT_EQ(factory.GetController(3), nullptr);
    }
    // The second entry comes from the replacement controller, deleted together with the factory.
    EXPECT_EQ(journal, (std::vector<std::string>{"deleted", "deleted"}));
}

TEST(DialogFactory, InvalidateAllDisablesPanesAndOnlyMarksModalControllers) {
    CQLDialogFactory factory;
    auto pane_owner = std::make_unique<SampleController>();
    auto modal_owner = std::make_unique<SampleController>();
    SampleController* pane = pane_owner.get();
    SampleController* modal = modal_owner.get();
    factory.RegisterController(3, std::move(pane_owner));
    factory.RegisterController(9, std::move(modal_owner));
    // Only the pane gets a view. The modal controller has none, so its valid flag is all that can
    // show the effect.
    LogView pane_view;
    pane->SetDialog(&pane_view);
    pane->Load(u"Pane");
    modal->Load(u"Modal");

    factory.InvalidateAll();
    EXPECT_FALSE(pane->GetData()->IsValid());
    EXPECT_FALSE(modal->GetData()->IsValid());
    // Invalidation reaches the view as a plain disable, with no values shown again. Load logged
    // nothing here either.
    EXPECT_EQ(pane_view.log, (std::vector<std::string>{"disable"}));
    // The modal controller's data keeps its values for the next load to replace.
    EXPECT_EQ(static_cast<SampleData*>(modal->GetData())->name.GetValue(), u"Modal");

    // The pane's data must be valid again before the refresh, which would otherwise only disable
    // the controls.
    pane->Load(u"Again");
    pane_view.log.clear();
    factory.RefreshAll();
    EXPECT_EQ(pane_view.log, (std::vector<std::string>{"enable", "show"}));
    EXPECT_EQ(pane_view.shown, u"Again");
}

}  // namespace
