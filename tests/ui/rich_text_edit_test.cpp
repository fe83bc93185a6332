// Editing in place: the editor widget offscreen, driven by QTest keys and clicks.
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/rich_text.h"
#include "platform/utf.h"
#include "tests/ui/rich_text_fakes.h"
#include "ui/qt/rich_text_service.h"

namespace {

using hmp::platform::ReadRtf;
using hmp::platform::RichRun;
using hmp::platform::ToUtf8;

// Shows and activates the host before each test, since key and focus checks depend on an active
// window. A failed ASSERT in SetUp keeps the test body from running.
class RichTextEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        view.host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view.host));
        view.host.activateWindow();
        QApplication::setActiveWindow(&view.host);
    }

    // The cast down is unchecked and relies on CreateRichTextService returning a
    // CZRRichTextService. It gives the tests the editor and the layout width, which they reach
    // through the concrete class.
    CZRRichTextService& Service() { return *static_cast<CZRRichTextService*>(service.get()); }
    CZRRichEditWnd* Editor() { return Service().Editor(); }
    int Caret() { return Editor()->textCursor().position(); }

    // Must stay before the service, which is created with a pointer to it and is destroyed first.
    hmp::test::HostedRichTextView view;
    std::unique_ptr<IZRRichTextService> service = CreateRichTextService(&view);
};

TEST_F(RichTextEditTest, ZoomTwoGivesZoom128Over64AndLayoutWidth640) {
    view.SetZoom(2.0);
    service->SetText(u"");
    service->BeginEdit(10, 20, 110, 60, &view);
    ASSERT_TRUE(service->IsEditing());
    // The zoom is held as a fraction over 64: 2.0 * 64 = 128. The layout width is the default wrap
    // width of 320 times 2, and the editor takes that width rather than the 100 pixels of the
    // rectangle.
    EXPECT_EQ(Editor()->ZoomNumerator(), 128);
    EXPECT_EQ(Editor()->ZoomDenominator(), 64);
    EXPECT_EQ(Service().LayoutWidth(), 640);
    EXPECT_EQ(Editor()->parentWidget(), view.Client());
    EXPECT_TRUE(Editor()->isVisible());
    EXPECT_EQ(Editor()->pos(), QPoint(10, 20));
    EXPECT_EQ(Editor()->width(), 640);
}

TEST_F(RichTextEditTest, ZoomIsTruncatedToSixtyFourths) {
    struct Case {
        double sx;
        int numerator;
        int layoutWidth;
    };
    // Numerator and layout width are cut separately, both from the exact zoom. For 1.26, 80.64
    // becomes 80 and 320*1.26 = 403.2 becomes 403; going through 80/64 would give 400. For 0.333
    // they are 21.3 and 106.56, cut to 21 and 106.
    const Case cases[] = {{1.0, 64, 320}, {0.5, 32, 160}, {1.26, 80, 403}, {0.333, 21, 106}};
    for (const Case& c : cases) {
        view.SetZoom(c.sx);
        service->BeginEdit(0, 0, 50, 20, &view);
        EXPECT_EQ(Editor()->ZoomNumerator(), c.numerator) << c.sx;
        EXPECT_EQ(Service().LayoutWidth(), c.layoutWidth) << c.sx;
        // Each round ends its edit so that the next BeginEdit starts afresh with the new zoom.
        service->EndEdit();
    }
}

TEST_F(RichTextEditTest, TypedLinesGrowTheEditorAtTheSameWidthAndComeBackAsRtf) {
    view.SetZoom(2.0);
    service->SetText(u"");
    service->BeginEdit(10, 20, 110, 60, &view);
    QTest::keyClicks(Editor(), "first line");
    const int oneLine = Editor()->height();
    // Shift is needed for a new line: Enter alone gives the focus away and adds no text.
    QTest::keyClick(Editor(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(Editor(), "second");
    const int twoLines = Editor()->height();
    QTest::keyClick(Editor(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(Editor(), "third ");
    // With no selection the font applies to what is typed next, so "bold" becomes a run of its own
    // and "third " stays regular.
    service->SetFont(CKVFont(u"Arial", 12.0, hmp::ui::kFontBold));
    QTest::keyClicks(Editor(), "bold");
    const int threeLines = Editor()->height();
    EXPECT_GT(twoLines, oneLine);
    EXPECT_GT(threeLines, twoLines);
    EXPECT_EQ(Editor()->width(), 640);

    // Deleting a line shrinks it again; undo brings it back.
    for (int i = 0; i < 11; ++i) {
        // Eleven presses take back "bold" (4), "third " (6) and the line break before them (1).
        QTest::keyClick(Editor(), Qt::Key_Backspace);
    }
    EXPECT_EQ(service->GetText(false), u"first line\nsecond");
    EXPECT_EQ(Editor()->height(), twoLines);
    // The deletions may be more than one undo step (the bold word is a step of its own).
    const std::u16string typed = u"first line\nsecond\nthird bold";
    // Stops as soon as the typed text is back, since further undo steps would take away the
    // earlier lines too. The count only bounds the loop.
    for (int i = 0; i < 11 && service->GetText(false) != typed && service->CanUndo(); ++i) {
        service->Undo();
    }
    EXPECT_EQ(service->GetText(false), typed);
    EXPECT_EQ(Editor()->height(), threeLines);

    service->EndEdit();
    EXPECT_FALSE(service->IsEditing());
    // EndEdit hides the editor but keeps it, so Editor() can still be asked.
    EXPECT_FALSE(Editor()->isVisible());
    const hmp::platform::RichText text = ReadRtf(service->GetText(true));
    // Shift+Enter puts in line breaks, not paragraph ends. Read back from RTF they are U+2028
    // inside a single paragraph, while the plain text shows them as "\n".
    ASSERT_EQ(text.paragraphs.size(), 1u);
    const std::vector<RichRun>& runs = text.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 2u) << ToUtf8(service->GetText(true));
    EXPECT_EQ(runs[0].text, u"first line\u2028second\u2028third ");
    EXPECT_FALSE(runs[0].format.bold);
    EXPECT_EQ(runs[1].text, u"bold");
    EXPECT_TRUE(runs[1].format.bold);
}

TEST_F(RichTextEditTest, UndoRedoAndCanPasteAnswerAsTheEditorDoes) {
    service->SetText(u"abc");
    service->BeginEdit(0, 0, 100, 20, &view);
    EXPECT_FALSE(service->CanUndo());
    service->SetSel(3, 3);
    QTest::keyClicks(Editor(), "def");
    EXPECT_EQ(service->CanUndo(), Editor()->document()->isUndoAvailable());
    ASSERT_TRUE(service->CanUndo());
    service->Undo();
    EXPECT_EQ(service->GetText(false), u"abc");
    ASSERT_TRUE(service->CanRedo());
    service->Redo();
    EXPECT_EQ(service->GetText(false), u"abcdef");
    EXPECT_FALSE(service->CanRedo());

    // The clipboard is shared by the whole application, so the test sets its content before asking
    // CanPaste and does not rely on what was there.
    QApplication::clipboard()->setText(QStringLiteral("xyz"));
    EXPECT_TRUE(service->CanPaste());
    EXPECT_EQ(service->CanPaste(), Editor()->canPaste());
    service->SetSel(0, 2);
    service->Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("ab"));
    service->SetSel(6, 6);
    // Pastes the "ab" that Copy has just put in place of "xyz", at the end of the six characters.
    service->Paste();
    EXPECT_EQ(service->GetText(false), u"abcdefab");
    service->SetSel(0, 3);
    service->Cut();
    EXPECT_EQ(service->GetText(false), u"defab");
    QApplication::clipboard()->clear();
    EXPECT_FALSE(service->CanPaste());
    EXPECT_EQ(service->CanPaste(), Editor()->canPaste());
}

TEST_F(RichTextEditTest, EnterWithoutShiftGivesTheFocusToTheParent) {
    service->SetText(u"abc");
    service->BeginEdit(0, 0, 100, 20, &view);
    ASSERT_TRUE(Editor()->hasFocus());
    QTest::keyClick(Editor(), Qt::Key_Return);
    // Either widget will do, because a viewport may hand its focus on to the widget that owns it.
    EXPECT_TRUE(view.Client()->hasFocus() || view.host.hasFocus());
    EXPECT_FALSE(Editor()->hasFocus());
    EXPECT_EQ(service->GetText(false), u"abc");

    Editor()->setFocus();
    service->SetSel(3, 3);
    QTest::keyClick(Editor(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_TRUE(Editor()->hasFocus());
    EXPECT_EQ(service->GetText(false), u"abc\n");
}

TEST_F(RichTextEditTest, ClicksPlaceTheCaretAtTheZoomedPointAndRightPressesAreSwallowed) {
    view.SetZoom(2.0);
    service->SetText(u"abcdefgh");
    service->BeginEdit(0, 0, 100, 20, &view);
    // Where the caret stands before "d", in unzoomed pixels.
    QTextCursor probe = Editor()->textCursor();
    // textCursor() returns a copy, so moving the probe leaves the caret of the editor where it is.
    probe.setPosition(3);
    const int x3 = Editor()->cursorRect(probe).x();
    ASSERT_GT(x3, 5);

    // ClickAt takes zoomed pixels: twice the unzoomed x, plus one to land just inside "d". The
    // ASSERT above makes sure that this point is well away from the one used for position 0.
    service->ClickAt(2 * x3 + 1, 10);
    EXPECT_EQ(Caret(), 3);
    service->ClickAt(1, 10);
    EXPECT_EQ(Caret(), 0);

    service->SetSel(2, 5);
    // The press is aimed at the start of the text, where a click that got through would drop the
    // selection and move the caret to 0. It stays at 5, the end of the selection.
    QTest::mouseClick(Editor()->viewport(), Qt::RightButton, {}, QPoint(1, 10));
    EXPECT_TRUE(service->HasSelection());
    EXPECT_EQ(Caret(), 5);
}

TEST_F(RichTextEditTest, CaretLeavingTheParentPansTheEditor) {
    view.host.resize(200, 100);
    QWidget& parent = *view.Client();
    ASSERT_EQ(parent.width(), 200);
    service->SetText(u"");
    service->BeginEdit(150, 10, 250, 30, &view);  // 320 wide: most of it right of the parent
    ASSERT_EQ(Editor()->x(), 150);
    // Typing moves the caret past the parent's right edge, 50 pixels in.
    QTest::keyClicks(Editor(), "panning the view");
    // The editor moved left by the caret's distance from half the parent's width, so the
    // caret is in view again.
    const int caretX = Editor()->mapToParent(Editor()->CaretRect().topLeft()).x();
    EXPECT_LT(Editor()->x(), 150);
    // Half of the 200 pixel parent is 100, so the caret must stand in the right half or at its
    // edge. Only x changes; y keeps the 10 it was given.
    EXPECT_GE(caretX, 100);
    EXPECT_LE(caretX, 200);
    EXPECT_EQ(Editor()->y(), 10);
}

// The editor over its view at zoom 1 and 2, for a person to look at: the zoomed text is twice
// as large and wraps at the same words.
TEST_F(RichTextEditTest, WritesRichTextEditPng) {
    const std::u16string text =
        u"{\\rtf1{\\colortbl;\\red200\\green0\\blue0;}\\fs24 Edited {\\b in place} over "
        u"the view, {\\cf1 zoomed} with the view and wrapped at the wrap width.}";
    view.host.resize(900, 360);
    service->SetWrapWidth(200);

    auto inkHeight = [](const QImage& image, const QRect& area) {
        int top = -1;
        int bottom = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // The grey page, 0xE1 = 225, stays above the limit, while black text and the red
                // (about 68 in grey) fall below it. One dark pixel settles a row, so the rest is
                // skipped, and an area without ink answers 0.
                if (qGray(image.pixel(x, y)) < 128) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }
        return top < 0 ? 0 : bottom - top + 1;
    };

    view.SetZoom(1.0);
    service->SetText(text);
    service->BeginEdit(20, 20, 220, 40, &view);
    const QRect small = Editor()->geometry();
    // Grabbed before EndEdit, which hides the editor.
    const QImage one = view.Client()->grab().toImage();
    service->EndEdit();

    view.SetZoom(2.0);
    service->SetText(text);
    service->BeginEdit(260, 20, 460, 40, &view);
    // "Edited " takes positions 0 to 6, so the eight letters and space of "in place" run from 7 up
    // to 15.
    service->SetSel(7, 15);  // "in place", selected
    const QRect large = Editor()->geometry();
    const QImage two = view.Client()->grab().toImage();
    ASSERT_TRUE(two.save("richtext_edit.png"));

    EXPECT_EQ(small.width(), 200);
    EXPECT_EQ(large.width(), 400);
    // The widget sizes must double exactly, 200 to 400 for the width; the ink below gets 6 pixels
    // for glyph rasterising.
    EXPECT_EQ(large.height(), 2 * small.height());
    const int h1 = inkHeight(one, small);
    const int h2 = inkHeight(two, large);
    ASSERT_GT(h1, 0);
    EXPECT_NEAR(h2, 2 * h1, 6);
}

}  // namespace
