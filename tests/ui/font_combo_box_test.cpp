// The toolbar's font boxes, offscreen: the name list draws each family in its own face, and
// after a choice the focus goes back to the widget that had it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include "ui/qt/font_combo_box.h"

namespace {

TEST(FontComboBoxTest, ListsInstalledFamiliesInTheirOwnFaces) {
    CFontComboBox box;
    ASSERT_GT(box.count(), 0);
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(box.itemText(0)));
    auto* list = dynamic_cast<CFontComboBoxList*>(box.itemDelegate());
    ASSERT_NE(list, nullptr);
    const QFont face = CFontComboBoxList::FontFor(box.itemText(0));
    EXPECT_EQ(face.family(), box.itemText(0));
    EXPECT_EQ(face.pointSizeF(), 10.0);

    // The selected item is filled with the selection colour; the name starts 3 pixels in.
    QImage image(200, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The delegate is called directly, with no view around it, so the option has to carry the
    // rectangle, palette and state that a view would fill in.
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 24);
    option.palette = box.palette();
    option.state = QStyle::State_Selected;
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&image);
        list->paint(&painter, option, box.model()->index(0, 0));
    }
    EXPECT_EQ(image.pixel(100, 2), box.palette().highlight().color().rgb());
    bool inkBeforeThree = false;
    // Checks columns 1 and 2 against the fill colour. The outermost pixels are left out, so a
    // border drawn there would not count as ink of the name.
    for (int y = 1; y < 23; ++y) {
        for (int x = 1; x < 3; ++x) {
            inkBeforeThree |= image.pixel(x, y) != box.palette().highlight().color().rgb();
        }
    }
    EXPECT_FALSE(inkBeforeThree);

    // The list as it drops down, for a person to look at: pictures/font_list.png.
    const int rows = std::min(box.count(), 12);
    QImage list12(220, rows * 22, QImage::Format_RGB32);
    list12.fill(Qt::white);
    {
        QPainter painter(&list12);
        for (int i = 0; i < rows; ++i) {
            QStyleOptionViewItem item;
            item.rect = QRect(0, i * 22, 220, 22);
            item.palette = box.palette();
            // One selected row among plain ones puts both looks into the picture.
            item.state = i == 1 ? QStyle::State_Selected : QStyle::State_None;
            list->paint(&painter, item, box.model()->index(i, 0));
        }
    }
    QDir().mkpath(QStringLiteral("pictures"));
    EXPECT_TRUE(list12.save(QDir(QStringLiteral("pictures")).absoluteFilePath("font_list.png")));
}

TEST(FontComboBoxTest, AfterAChoiceTheFocusGoesBackToTheWidgetThatHadIt) {
    QWidget window;
    auto* document = new QLineEdit(&window);
    document->setGeometry(0, 40, 200, 24);
    auto* name = new CFontComboBox(&window);
    name->setGeometry(0, 0, 150, 24);
    auto* size = new CFontSizeComboBox(&window);
    size->setGeometry(160, 0, 60, 24);
    window.resize(240, 80);
    window.show();
    window.activateWindow();
    // QApplication::focusWidget gives null while no window of the program is active, so the focus
    // checks below depend on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    document->setFocus();
    QApplication::processEvents();

    name->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // The box has to note the earlier widget when it gains the focus, since by the time of the
    // choice the application knows only the box itself.
    EXPECT_EQ(name->PreviousFocus(), document);
    QTest::keyClick(name, Qt::Key_Down);  // picks the next family
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), document);

    size->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    // The name box gave the focus back before this one took it, so the widget remembered here is
    // the document and not the name box. Each box keeps its own note of where to return.
    EXPECT_EQ(size->PreviousFocus(), document);
    QTest::keyClick(size, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), document);
    EXPECT_GT(size->Size(), 0);
}

}  // namespace
