// The Resource pane offscreen over its controller and the real model, driven by QTest.
// Writes resource-pane.png (a work resource, the cost list filled) into the working folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "dialogs/qt/dlg_resource_pane.h"
#include "reports/format_manager.h"
#include "tests/dialogs/pane_fixture.h"

namespace panes_test {
namespace {

// Each test gets a shown pane attached to the controller, so that a selection made through
// SetResources appears in the widgets and edits in the widgets reach the resources.
class ResourcePaneWindowTest : public PaneFixture {
protected:
    void SetUp() override {
        work = AddResource(u"Ann");
        Edit([&] {
            work->SetStandardRate(25.0);
            work->SetRateUnit(1);
        });
        other = AddResource(u"Bob");
        // Both work resources share the hour unit, so a later check can tell a typed rate from a
        // picked unit.
        Edit([&] { other->SetRateUnit(1); });
        material = AddResource(u"Cement", kQPResourceMaterial);
        Edit([&] { material->SetStandardRate(3.0); });
        doc.History().ClearAll();
        pane = std::make_unique<CQPDlgResourcePane>();
        pane->resize(260, 190);
        ResourcePane().SetDialog(pane.get());
        pane->show();
        // Typing and focus changes need a window that is really on screen. If this fails, gtest
        // skips the test body but still runs TearDown.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    }
    void TearDown() override {
        // Detach before destroying, so that the controller is not left with a pointer to a deleted
        // dialog.
        ResourcePane().SetDialog(nullptr);
        pane.reset();
    }
    QStringList CostEntries() {
        QStringList entries;
        for (int i = 0; i < pane->GetCost()->count(); ++i) {
            entries << pane->GetCost()->itemText(i);
        }
        return entries;
    }

    CQLFormatManager formats;  // the default format: "$" after a blank, two digits
    IQPResource* work = nullptr;
    IQPResource* other = nullptr;
    IQPResource* material = nullptr;
    std::unique_ptr<CQPDlgResourcePane> pane;
};

TEST_F(ResourcePaneWindowTest, CostFieldTypingAndAPickedUnit) {
    EXPECT_FALSE(pane->GetName()->isEnabled()) << "nothing selected yet";
    ResourcePane().SetResources({material}, &formats);
    EXPECT_EQ(pane->GetCost()->currentText(), QStringLiteral("3.00 $"));
    // The entry keeps its leading blank because the default format sets one between amount and
    // symbol.
    EXPECT_EQ(CostEntries(), QStringList{QStringLiteral(" $/unit")});
    EXPECT_EQ(pane->GetType()->currentText(), QStringLiteral("Material"));

    ResourcePane().SetResources({work, other}, &formats);
    ASSERT_TRUE(pane->GetName()->isEnabled());
    EXPECT_EQ(pane->GetName()->text(), QStringLiteral("Ann"));
    EXPECT_EQ(pane->GetType()->currentText(), QStringLiteral("Worker"));
    EXPECT_EQ(pane->GetCost()->currentText(), QStringLiteral("25.00 $/h"));
    EXPECT_EQ(CostEntries(),
              (QStringList{QStringLiteral(" $/m"), QStringLiteral(" $/h"), QStringLiteral(" $/d"),
                           QStringLiteral(" $/w"), QStringLiteral(" $/mo")}));

    // Typed words around the number; leaving the field writes the rate, the unit stays.
    QLineEdit* field = pane->GetCost()->lineEdit();
    field->setFocus();
    // Select the shown "25.00 $/h" so that the typed text replaces it instead of being added to
    // it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("cost 12.5 per hour"));
    // Moving the focus away ends the edit. The number is then read out of the words as 12.5 and
    // goes to both resources.
    pane->GetGroup()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(work->GetStandardRate(), 12.5);
    EXPECT_EQ(other->GetStandardRate(), 12.5);
    EXPECT_EQ(work->GetRateUnit(), 1);
    EXPECT_EQ(work->GetName(), u"Ann");
    EXPECT_EQ(other->GetName(), u"Bob") << "the name did not change";

    // The day entry at 8: the field is rewritten and every selected resource gets unit 2.
    Edit([&] { work->SetStandardRate(8.0); });
    ResourcePane().SetResources({work, other}, &formats);
    pane->GetCost()->setCurrentIndex(2);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test has
    // to emit it itself.
    emit pane->GetCost()->activated(2);
    QApplication::processEvents();
    EXPECT_EQ(pane->GetCost()->currentText(), QStringLiteral("8.00 $/d"));
    EXPECT_EQ(work->GetRateUnit(), 2);
    EXPECT_EQ(other->GetRateUnit(), 2);
    EXPECT_EQ(other->GetStandardRate(), 12.5) << "only the unit was picked";
    EXPECT_TRUE(pane->grab().save(QStringLiteral("resource-pane.png")));

    // Both types: no type shown; an edited name leaves the material's type alone.
    ResourcePane().SetResources({material, work}, &formats);
    // An index of -1 is how QComboBox shows that no entry is selected.
    EXPECT_EQ(pane->GetType()->currentIndex(), -1);
    pane->GetName()->setFocus();
    pane->GetName()->setText(QStringLiteral("Stock"));
    // setText alone does not count as typing in Qt; the Return key finishes the edit and has the
    // name written.
    QTest::keyClick(pane->GetName(), Qt::Key_Return);
    EXPECT_EQ(material->GetType(), kQPResourceMaterial);
    EXPECT_EQ(work->GetType(), kQPResourceWork);
    EXPECT_EQ(work->GetName(), u"Stock");

    // With nothing selected the format manager may be null, and the pane is emptied as well as
    // disabled, down to the cost list.
    ResourcePane().SetResources({}, nullptr);
    EXPECT_FALSE(pane->GetName()->isEnabled());
    EXPECT_TRUE(pane->GetName()->text().isEmpty());
    EXPECT_EQ(pane->GetCost()->count(), 0);
}

}  // namespace
}  // namespace panes_test
