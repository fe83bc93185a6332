// Loading, reading back, formats and measuring of the rich-text service.
#include "ui/qt/rich_text_service.h"

#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "platform/rich_text.h"
#include "platform/utf.h"
#include "tests/ui/rich_text_fakes.h"

namespace {

using hmp::platform::ReadRtf;
using hmp::platform::ToUtf8;

// The service gets pointers to the view and to the chooser, so both are declared before it and
// outlive it. The chooser stands in for the font dialog and answers at once with a prepared
// format.
class RichTextServiceTest : public ::testing::Test {
protected:
    hmp::test::HostedRichTextView view;
    hmp::test::FakeFontChooser chooser;
    std::unique_ptr<IZRRichTextService> service = CreateRichTextService(&view, 0, 0, 0, &chooser);
};

struct Loaded {
    const char* name;
    std::u16string stored;
    std::u16string plain;
};

TEST_F(RichTextServiceTest, TextIsRtfOnlyWhenItBeginsWithTheHeader) {
    // Longer than 32767, the most a signed 16-bit count can hold.
    const std::u16string long_text(40000, u'x');
    const Loaded cases[] = {
        {"rtf", u"{\\rtf1\\ansi {\\b bold} text\\par second}", u"bold text\nsecond"},
        {"leading space shows the source", u" {\\rtf1 x}", u" {\\rtf1 x}"},
        {"plain lines", u"one\r\ntwo\nthree", u"one\ntwo\nthree"},
        {"40000 characters come back whole", long_text, long_text},
        {"empty", u"", u""},
    };
    for (const Loaded& c : cases) {
        service->SetText(c.stored);
        EXPECT_EQ(service->GetText(false), c.plain) << c.name;
        // The length counts plain characters with one for each line end: "one\r\ntwo\nthree" has
        // 14 characters as stored and 13 here.
        EXPECT_EQ(service->GetTextLength(), static_cast<int32_t>(c.plain.size())) << c.name;
    }
}

TEST_F(RichTextServiceTest, RtfReadsBackToTheSameParagraphsAndRuns) {
    const std::u16string rtf =
        u"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
        u"{\\colortbl;\\red255\\green0\\blue0;\\red0\\green128\\blue0;}"
        u"\\pard\\qc\\f1\\fs28 Title\\par"
        u"\\pard\\qr\\f0\\fs20 plain {\\b\\cf1 red bold} {\\i\\ul\\strike all} {\\highlight2 "
        u"marked}\\line caf\\u233?\\tab end\\par"
        u"\\pard\\qj justified\\par}";
    service->SetText(rtf);
    const std::u16string written = service->GetText(true);
    // The parsed forms are compared, not the strings, because the written RTF may order or space
    // its control words differently and still mean the same.
    EXPECT_EQ(ReadRtf(written), ReadRtf(rtf)) << ToUtf8(written);
}

TEST_F(RichTextServiceTest, PlainTextTakesTheDefaultFormat) {
    service->SetText(u"plain");
    std::vector<KVTextRun> runs;
    service->GetFormatRuns(runs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].faceName, u"Arial");
    EXPECT_EQ(runs[0].size, 12);  // 16 pixels
    EXPECT_EQ(runs[0].bold, 0);
    EXPECT_EQ(runs[0].count, 5);
    const hmp::platform::RichText back = ReadRtf(service->GetText(true));
    ASSERT_EQ(back.paragraphs.size(), 1u);
    // RTF counts in half points, so the 12 points above are 24 here.
    EXPECT_EQ(back.paragraphs[0].runs[0].format.half_points, 24);
}

TEST_F(RichTextServiceTest, DefaultTabStopIsHalfAnInch) {
    service->SetText(u"a\tb\tc");
    QTextDocument& document = static_cast<CZRRichTextService*>(service.get())->Document();
    document.setTextWidth(500);
    document.size();  // lays the text out
    const QTextLine line = document.begin().layout()->lineAt(0);
    ASSERT_TRUE(line.isValid());
    // Position 2 is "b", just after the first tab, and position 4 is "c". The letters are narrower
    // than a stop, so each tab ends at the next multiple of 720/1440*96 = 48 pixels.
    EXPECT_NEAR(line.cursorToX(2), 48.0, 0.5);  // 720 twips at 96 dots per inch
    EXPECT_NEAR(line.cursorToX(4), 96.0, 0.5);
}

TEST_F(RichTextServiceTest, FormatRunsSplitWhereTheFormatChanges) {
    // The closing brace ends the bold, which was set only inside the group.
    service->SetText(u"{\\rtf1 a{\\b b}}");
    std::vector<KVTextRun> runs;
    service->GetFormatRuns(runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].count, 1);
    EXPECT_EQ(runs[0].bold, 0);
    EXPECT_EQ(runs[1].count, 1);
    EXPECT_EQ(runs[1].bold, 1);

    // Faces that differ only in case are one run; a paragraph mark counts as a character.
    service->SetText(u"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 ARIAL;}}\\f0 a\\f1 b\\par c}");
    service->GetFormatRuns(runs);
    ASSERT_EQ(runs.size(), 1u);
    // "a", "b", the paragraph mark and "c" make four.
    EXPECT_EQ(runs[0].count, 4);

    service->SetText(u"");
    // The vector still holds the run from before, so this also shows that the call replaces its
    // content and does not add to it.
    service->GetFormatRuns(runs);
    EXPECT_TRUE(runs.empty());
}

TEST_F(RichTextServiceTest, NinePointFontGivesTheSelection180Twips) {
    service->SetText(u"some text");
    service->SetSel(0, 4);
    // 9 points are 180 twips, written as \fs18 in half points, and the selection covers just
    // "some".
    service->SetFont(CKVFont(u"Times New Roman", 9.0, hmp::ui::kFontBold));
    KVLogFont font;
    service->GetFont(font);
    EXPECT_EQ(font.height, 9);
    EXPECT_EQ(font.faceName, u"Times New Roman");
    EXPECT_EQ(font.weight, 700);
    const std::u16string rtf = service->GetText(true);
    // The single space after \b only ends the control word. In the next search two spaces follow
    // \fs24: the first ends the control word and the second is the text's own, left outside the
    // selection.
    EXPECT_NE(rtf.find(u"\\fs18\\b some"), std::u16string::npos) << ToUtf8(rtf);
    // The rest keeps the default 12 points.
    EXPECT_NE(rtf.find(u"\\fs24  text"), std::u16string::npos) << ToUtf8(rtf);
}

TEST_F(RichTextServiceTest, FontSizesAreCutToWholePoints) {
    struct Case {
        double size;
        int32_t unit;
        int32_t points;
    };
    // Sizes are turned into points and the fraction is dropped: 15 pixels are 15*72/96 = 11.25 and
    // give 11, and 10.5 gives 10, not 11.
    const Case cases[] = {
        {16.0, hmp::ui::kUnitPixel, 12},
        {15.0, hmp::ui::kUnitPixel, 11},  // 225 twips
        {10.5, hmp::ui::kUnitPoint, 10},  // 14 pixels: 210 twips
        {1.0, hmp::ui::kUnitInch, 72},
    };
    for (const Case& c : cases) {
        service->SetText(u"x");
        // An end of -1 selects up to the end of the text.
        service->SetSel(0, -1);
        service->SetFont(CKVFont(u"Arial", c.size, 0, c.unit));
        KVLogFont font;
        service->GetFont(font);
        EXPECT_EQ(font.height, c.points) << c.size << " unit " << c.unit;
    }
}

TEST_F(RichTextServiceTest, ColoursOfTheSelection) {
    service->SetText(u"abcdef");
    service->SetSel(0, 3);
    service->SetTextColor(0x0000FF);  // red as a colour reference
    // Colour references keep red in the lowest byte, so 0x00FFFF is red and green together,
    // yellow. The runs and the RTF read back below have red in the highest colour byte, hence
    // 0xFFFF00 there.
    service->SetBackColor(0x00FFFF);
    EXPECT_EQ(service->GetTextColor(), 0x0000FFu);
    EXPECT_EQ(service->GetBackColor(), 0x00FFFF);
    // A selection that is only partly marked has no back colour in common.
    service->SetSel(2, 5);
    // The selection takes in the marked "c" and the unmarked "d" and "e". -1 cannot be mistaken
    // for a colour, since those are not negative.
    EXPECT_EQ(service->GetBackColor(), -1);
    // Unformatted text has the window text colour.
    service->SetSel(4, 5);
    EXPECT_EQ(service->GetTextColor(), 0x000000u);

    std::vector<KVTextRun> runs;
    service->GetFormatRuns(runs);
    // Setting both colours on the same three letters splits the text once, into "abc" and "def".
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(KVColorToArgb(runs[0].textColor), 0xFFFF0000u);
    EXPECT_EQ(KVColorToArgb(runs[0].backColor), 0xFFFFFF00u);
    EXPECT_EQ(runs[0].count, 3);

    const hmp::platform::RichText back = ReadRtf(service->GetText(true));
    ASSERT_EQ(back.paragraphs.size(), 1u);
    EXPECT_EQ(back.paragraphs[0].runs[0].format.color, 0xFF0000u);
    EXPECT_EQ(back.paragraphs[0].runs[0].format.back_color, 0xFFFF00u);
}

TEST_F(RichTextServiceTest, AlignmentKinds) {
    struct Case {
        int32_t kind;
        hmp::platform::RichAlign align;
    };
    // The first paragraph starts out centred, so a kind that is not known shows itself by leaving
    // it centred. Had it started on the left, a wrong fallback to left would go unnoticed.
    const Case cases[] = {
        {hmp::ui::kRichAlignRight, hmp::platform::RichAlign::kRight},
        {hmp::ui::kRichAlignCenter, hmp::platform::RichAlign::kCenter},
        {hmp::ui::kRichAlignLeft, hmp::platform::RichAlign::kLeft},
        {2, hmp::platform::RichAlign::kCenter},  // unknown kinds leave it unchanged
        {3, hmp::platform::RichAlign::kCenter},
    };
    for (const Case& c : cases) {
        service->SetText(u"{\\rtf1\\qc one\\par\\pard two}");
        // The selection ends inside "one", so only the first paragraph may change; \pard has
        // already put the second back to the left.
        service->SetSel(0, 2);
        service->SetAlignment(c.kind);
        const hmp::platform::RichText back = ReadRtf(service->GetText(true));
        ASSERT_EQ(back.paragraphs.size(), 2u);
        EXPECT_EQ(back.paragraphs[0].align, c.align) << c.kind;
        EXPECT_EQ(back.paragraphs[1].align, hmp::platform::RichAlign::kLeft) << c.kind;
    }
}

TEST_F(RichTextServiceTest, ReplaceSelectionIsUndoable) {
    service->SetText(u"hello world");
    EXPECT_FALSE(service->CanUndo());  // loading is not an edit
    // The end is exclusive: 6 to 11 are the five letters of "world".
    EXPECT_TRUE(service->Select(6, 11));
    EXPECT_TRUE(service->HasSelection());
    service->ReplaceSelection(u"there");
    EXPECT_EQ(service->GetText(false), u"hello there");
    EXPECT_FALSE(service->HasSelection());
    ASSERT_TRUE(service->CanUndo());
    service->Undo();
    EXPECT_EQ(service->GetText(false), u"hello world");
    ASSERT_TRUE(service->CanRedo());
    service->Redo();
    EXPECT_EQ(service->GetText(false), u"hello there");
    // Six characters take in the space after "hello", so Clear leaves "there" without a leading
    // blank.
    service->SetSel(0, 6);
    service->Clear();
    EXPECT_EQ(service->GetText(false), u"there");
}

TEST_F(RichTextServiceTest, FontDialogActsOnTheSelectionOrAllText) {
    service->SetText(u"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 abc def}");
    KVTextRun chosen;
    chosen.faceName = u"Courier New";
    chosen.size = 14;
    chosen.italic = 1;
    chooser.answer = chosen;
    // Starts as true, so the check below also fails if the chooser is never called.
    bool allowedDuringChoice = true;
    // Runs from inside ChooseFont, the one moment at which the service should not allow editing.
    // The flag has to be back once ShowFontDialog returns.
    chooser.duringChoice = [&] {
        allowedDuringChoice = static_cast<CZRRichTextService*>(service.get())->IsEditingAllowed();
    };
    service->SetSel(4, 7);
    service->ShowFontDialog();
    ASSERT_TRUE(chooser.offered.has_value());
    EXPECT_EQ(chooser.offered->faceName, u"Arial");
    // \fs20 is 10 points: the dialog is offered the format of the selected "def".
    EXPECT_EQ(chooser.offered->size, 10);
    EXPECT_FALSE(allowedDuringChoice);
    EXPECT_TRUE(static_cast<CZRRichTextService*>(service.get())->IsEditingAllowed());

    std::vector<KVTextRun> runs;
    service->GetFormatRuns(runs);
    ASSERT_EQ(runs.size(), 2u);
    // "abc " with its space keeps the old format; "def" gets the chosen one.
    EXPECT_EQ(runs[0].count, 4);
    EXPECT_EQ(runs[1].faceName, u"Courier New");
    EXPECT_EQ(runs[1].size, 14);
    EXPECT_EQ(runs[1].italic, 1);

    // Cancelled: nothing changes. Without a selection the dialog covers all text.
    chooser.answer.reset();
    // Start and end are equal, so nothing is selected. The chooser without an answer returns
    // false, and the two runs have to survive the call.
    service->SetSel(0, 0);
    service->ShowFontDialog();
    service->GetFormatRuns(runs);
    EXPECT_EQ(runs.size(), 2u);
    chooser.answer = chosen;
    service->ShowFontDialog();
    service->GetFormatRuns(runs);
    ASSERT_EQ(runs.size(), 1u);
    // All seven characters now share the chosen format, so the earlier split is gone.
    EXPECT_EQ(runs[0].count, 7);
}

TEST_F(RichTextServiceTest, MeasuringAnswersWholePixelsThatGrowWithTheText) {
    int32_t width = 0;
    int32_t height = 0;
    const std::u16string text = u"The quick brown fox jumps over the lazy dog again and again";
    // Width and height come back through the first two arguments; 400 is the width at which the
    // text wraps.
    ASSERT_TRUE(service->MeasureText(width, height, text, 400));
    EXPECT_GT(width, 0);
    EXPECT_LE(width, 400);
    EXPECT_GT(height, 0);

    int32_t w2 = 0;
    int32_t h2 = 0;
    // Three copies at the same width need more lines, and so does one copy at half the width. The
    // heights are only compared, because the exact numbers depend on the installed fonts.
    service->MeasureText(w2, h2, text + u" " + text + u" " + text, 400);
    EXPECT_GT(h2, height) << "a longer text is taller";
    service->MeasureText(w2, h2, text, 200);
    EXPECT_GT(h2, height) << "the same text at half the width is taller";
    EXPECT_LE(w2, 200);

    // A measurement is followed by one recorded editor size.
    auto* concrete = static_cast<CZRRichTextService*>(service.get());
    EXPECT_FALSE(service->OnEditorResized(CZRRect(0, 0, 30, 40)));
    EXPECT_EQ(concrete->RecordedEditorWidth(), 30.0);
    EXPECT_EQ(concrete->RecordedEditorHeight(), 40.0);
    // A second, different size shows which one is kept: the width stays at 30, so only the first
    // resize after the measurement was recorded.
    service->OnEditorResized(CZRRect(0, 0, 50, 60));
    EXPECT_EQ(concrete->RecordedEditorWidth(), 30.0);
}

TEST_F(RichTextServiceTest, WrapWidthDefaultsTo320) {
    // This is the width behind the 320 pixel layout at zoom 1 in the editing tests.
    EXPECT_EQ(service->GetWrapWidth(), 320.0);
    service->SetWrapWidth(150.0);
    EXPECT_EQ(service->GetWrapWidth(), 150.0);
}

}  // namespace
