/*
 * Checks the conversion between RTF and a model of paragraphs, each with an alignment and a list
 * of formatted runs. Models are written out and read back for equality, while hand-written RTF is
 * only read and then compared as plain text, as runs or as alignments. Expected formats are copies
 * of a base format with single fields changed, so a mismatch points to one attribute. Tables of
 * samples compare both sides as UTF-8, which keeps failure messages legible. The tests share no
 * changing state and need no order.
 */
#include "platform/rich_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/utf.h"

namespace {

using hmp::platform::IsRtfText;
using hmp::platform::kRichLineBreak;
using hmp::platform::PlainText;
using hmp::platform::PlainTextOfStored;
using hmp::platform::ReadRtf;
using hmp::platform::ReadRtfBytes;
using hmp::platform::RichAlign;
using hmp::platform::RichCharFormat;
using hmp::platform::RichParagraph;
using hmp::platform::RichRun;
using hmp::platform::RichText;
using hmp::platform::ToUtf8;
using hmp::platform::WriteRtf;

// Fields not named here keep the defaults of RichCharFormat, so the expectations below rest on
// those too. Sizes are in half points, the unit of \fs: \fs28 is expected as 28, which is 14 pt.
RichCharFormat Format(std::u16string face, int half_points) {
    RichCharFormat f;
    f.face = std::move(face);
    f.half_points = half_points;
    return f;
}

RichCharFormat Arial() {
    return Format(u"Arial", 24);
}

// Models in the reader's normal form: non-empty runs, neighbours of different formats.
std::vector<RichText> RoundTripModels() {
    RichCharFormat bold = Arial();
    bold.bold = true;
    // 19 half points are 9.5 pt, a size that would be lost if it passed through whole points.
    RichCharFormat everything = Format(u"Times New Roman", 19);
    everything.italic = true;
    everything.underline = true;
    everything.strikeout = true;
    everything.color = 0xFF0000;
    everything.back_color = 0x00FFFF;
    // Black is the value zero, and it must come back as exactly that in both fields.
    RichCharFormat black_on_black = Format(u"Courier New", 18);
    black_on_black.color = 0x000000;
    black_on_black.back_color = 0x000000;
    RichCharFormat foreign_face = Format(u"\u5B8B\u4F53", 21);  // a face name outside ASCII

    // The texts hold what is easy to lose: braces and backslashes that need escapes, and empty
    // paragraphs in the middle and at the end. Runs that begin with a space or a digit test the
    // delimiter after a control word: without one, " 12" would lose its space and the 9 could be
    // read as the number of the word before it.
    return {
        RichText{},
        RichText{{RichParagraph{RichAlign::kLeft, {RichRun{Arial(), u"a"}, RichRun{bold, u"b"}}}}},
        RichText{{
            RichParagraph{RichAlign::kCenter, {RichRun{everything, u"centred {braces} \\ back"}}},
            RichParagraph{RichAlign::kRight, {}},
            RichParagraph{RichAlign::kJustify,
                          {RichRun{Arial(), u"tab\there"}, RichRun{black_on_black, u" 12"}}},
            RichParagraph{RichAlign::kLeft, {}},
        }},
        RichText{{RichParagraph{
            RichAlign::kRight,
            {RichRun{foreign_face, u"Caf\u00e9 \u20AC \U0001F600 line" +
                                       std::u16string(1, kRichLineBreak) + u"two; semi"},
             RichRun{bold, u"9 digits after a word"}}}}},
    };
}

TEST(RichText, WrittenRtfReadsBackToTheSameModel) {
    for (const RichText& model : RoundTripModels()) {
        const std::u16string rtf = WriteRtf(model);
        EXPECT_TRUE(IsRtfText(rtf));
        // Everything outside ASCII therefore has to be written as an escape, whatever the model
        // contains.
        for (char16_t c : rtf) {
            ASSERT_LT(c, 0x80) << "the writer's output is 7-bit";
        }
        // Equality can be asked only of models in normal form: two neighbouring runs of one format
        // would come back as a single run.
        EXPECT_EQ(ReadRtf(rtf), model) << ToUtf8(rtf);
        // Written again, the same bytes.
        EXPECT_EQ(WriteRtf(ReadRtf(rtf)), rtf);
    }
}

TEST(RichText, EmptyFacesAreWrittenAsTheDefaultFace) {
    const RichText model{{RichParagraph{RichAlign::kLeft, {RichRun{Format(u"", 20), u"x"}}}}};
    // The model itself does not come back here: the empty face is replaced by the name given as
    // the second argument.
    const RichText back = ReadRtf(WriteRtf(model, u"Liberation Sans"));
    // ASSERT leaves the test on a wrong count, so the indexing below stays in range.
    ASSERT_EQ(back.paragraphs.size(), 1u);
    ASSERT_EQ(back.paragraphs[0].runs.size(), 1u);
    EXPECT_EQ(back.paragraphs[0].runs[0].format.face, u"Liberation Sans");
}

// A sample in the style of a word processor's own output.
constexpr std::string_view kWordProcessorSample =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
    "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fprq2\\fcharset0 Times New "
    "Roman{\\*\\panose 02020603050405020304};}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Riched20 10.0.19041}{\\info{\\title Plan notes}{\\author Someone}}"
    "\\viewkind4\\uc1 \r\n"
    "\\pard\\plain\\sa200\\sl276\\slmult1\\f0\\fs20\\lang9 Caf\\'e9 \\cf1\\b red bold\\cf0\\b0  "
    "\\u8364?\\par\r\n"
    "\\pard\\qc\\plain\\f1\\fs28\\i centred\\i0\\line next\\tab\\ul under\\ulnone  "
    "\\highlight2 marked\\highlight0\\par\r\n"
    "\\pard\\plain\\f0\\fs20 {\\strike gone\\strike0} kept \\{\\\\\\}\\~end\\par\r\n"
    "}\r\n";

TEST(RichText, WordProcessorSampleGivesItsTextAndRuns) {
    const RichText text = ReadRtfBytes(kWordProcessorSample);
    // PlainText gives a newline both between paragraphs and for \line, so three paragraphs make
    // four lines. The font table, colour table, generator and info groups add no text.
    EXPECT_EQ(PlainText(text),
              u"Caf\u00e9 red bold \u20AC\ncentred\nnext\tunder marked\ngone kept "
              u"{\\}\u00A0end");
    // The \par at the end closes the third paragraph and does not open a fourth.
    ASSERT_EQ(text.paragraphs.size(), 3u);
    EXPECT_EQ(text.paragraphs[0].align, RichAlign::kLeft);
    EXPECT_EQ(text.paragraphs[1].align, RichAlign::kCenter);
    // \pard drops the \qc of the paragraph before, which would otherwise carry on.
    EXPECT_EQ(text.paragraphs[2].align, RichAlign::kLeft);

    RichCharFormat plain10 = Format(u"Arial", 20);
    RichCharFormat red_bold = plain10;
    red_bold.bold = true;
    // \cf1 picks entry 1 of the colour table. Entry 0 is the empty one before the first semicolon,
    // and \cf0 goes back to having no colour set.
    red_bold.color = 0xFF0000;
    EXPECT_EQ(text.paragraphs[0].runs,
              (std::vector<RichRun>{
                  {plain10, u"Caf\u00e9 "}, {red_bold, u"red bold"}, {plain10, u" \u20AC"}}));

    RichCharFormat times = Format(u"Times New Roman", 28);
    RichCharFormat italic = times;
    italic.italic = true;
    RichCharFormat under = times;
    under.underline = true;
    RichCharFormat marked = times;
    // \highlight2 uses the same table as \cf, where entry 2 is blue.
    marked.back_color = 0x0000FF;
    // \line and \tab become characters inside a run. They follow \i0, so they belong to the
    // upright run together with "next".
    EXPECT_EQ(text.paragraphs[1].runs,
              (std::vector<RichRun>{{italic, u"centred"},
                                    {times, std::u16string(1, kRichLineBreak) + u"next\t"},
                                    {under, u"under"},
                                    {times, u" "},
                                    {marked, u"marked"}}));
    RichCharFormat struck = plain10;
    struck.strikeout = true;
    // Only the first run is compared here. The text after it, with its escaped braces and the
    // no-break space of \~, is covered by the PlainText check above.
    EXPECT_EQ(text.paragraphs[2].runs[0], (RichRun{struck, u"gone"}));
}

struct Sample {
    const char* name;
    std::string_view rtf;
    std::u16string text;
};

// Encodings, fallbacks and the words the subset reads or skips.
TEST(RichText, SamplesGiveTheirText) {
    const Sample samples[] = {
        {"two-character fallback", "{\\rtf1\\uc2 a\\u20320\\'c4\\'e3b}", u"a\u4F60b"},
        {"fallback cut by a group", "{\\rtf1\\uc3 \\u20320?{x}y}", u"\u4F60xy"},
        {"no fallback", "{\\rtf1\\uc0 \\u233 x}", u"\u00e9x"},
        {"negative \\u", "{\\rtf1\\u-3913?}", u"\uF0B7"},
        {"surrogate pair", "{\\rtf1\\u-10179?\\u-8704?}", u"\U0001F600"},
        {"Windows-1252 high bytes", "{\\rtf1\\ansi \\'80\\'93q\\'94\\'ff}",
         u"\u20AC\u201Cq\u201D\u00FF"},
        {"Cyrillic code page", "{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0}", u"\u041F\u0440"},
        {"font character set",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset238 Arial CE;}}"
         "\\f1\\'b9\\f0\\'b9}",
         u"\u0105\u00B9"},
        {"double-byte code page", "{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0x}", u"\u3042x"},
        {"unknown words skipped", "{\\rtf1\\foo12\\bar-3 a\\sa200\\expndtw-5 b}", u"ab"},
        {"starred groups skipped", "{\\rtf1 a{\\*\\unknowndest secret{\\b more}}b}", u"ab"},
        {"field result kept", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}}",
         u"link"},
        {"source line breaks ignored", "{\\rtf1 a\r\nb\\\nc}", u"ab\nc"},
        {"symbols", "{\\rtf1 \\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\_\\-}",
         u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D\u2011"},
        {"trailing paragraph mark", "{\\rtf1 one\\par two\\par}", u"one\ntwo"},
        {"empty paragraphs kept", "{\\rtf1 one\\par\\par two}", u"one\n\ntwo"},
        {"text after the document", "{\\rtf1 in}out", u"in"},
    };
    for (const Sample& s : samples) {
        EXPECT_EQ(ToUtf8(PlainText(ReadRtfBytes(s.rtf))), ToUtf8(s.text)) << s.name;
    }
}

TEST(RichText, FormatsFollowGroupsAndResets) {
    // A closing brace restores the format from before its group, so \i and \b0 end there and d has
    // the format of a again.
    const RichText text = ReadRtf(
        u"{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier;}}{\\colortbl;\\red1\\green2\\blue3;}"
        u"\\f1\\fs30\\b\\cf1 a{\\i b\\b0 c}d\\plain e\\cf7\\f9 f\\cb1 g\\cb0 h}");
    ASSERT_EQ(text.paragraphs.size(), 1u);
    RichCharFormat a = Format(u"Courier", 30);
    a.bold = true;
    // The components 1, 2 and 3 are packed as 0xRRGGBB.
    a.color = 0x010203;
    RichCharFormat b = a;
    b.italic = true;
    RichCharFormat c = b;
    c.bold = false;
    // \plain also drops \fs30, which leaves 24 half points, or 12 pt.
    RichCharFormat e = Format(u"Arial", 24);  // \plain returns to the default font
    RichCharFormat f = Format(u"", 24);       // unknown font and colour numbers
    // \cb0 takes the background away again, so h has this format too. It is a run of its own
    // because g stands between them.
    RichCharFormat g = f;
    g.back_color = 0x010203;
    EXPECT_EQ(text.paragraphs[0].runs, (std::vector<RichRun>{{a, u"a"},
                                                             {b, u"b"},
                                                             {c, u"c"},
                                                             {a, u"d"},
                                                             {e, u"e"},
                                                             {f, u"f"},
                                                             {g, u"g"},
                                                             {f, u"h"}}));
}

TEST(RichText, AlignmentIsThatOfTheParagraphMark) {
    const RichText text =
        ReadRtf(u"{\\rtf1\\qc one\\par\\pard two\\par\\qr three\\par\\pard\\qj four}");
    ASSERT_EQ(text.paragraphs.size(), 4u);
    EXPECT_EQ(text.paragraphs[0].align, RichAlign::kCenter);
    EXPECT_EQ(text.paragraphs[1].align, RichAlign::kLeft);
    EXPECT_EQ(text.paragraphs[2].align, RichAlign::kRight);
    // No \par follows "four", so the end of the document closes the paragraph with the alignment
    // in force there.
    EXPECT_EQ(text.paragraphs[3].align, RichAlign::kJustify);
}

// The input owns its bytes, as some rows are joined at run time and one contains a null byte.
struct Damaged {
    const char* name;
    std::string rtf;
    std::u16string text;
};

// Damaged input gives what could be read, never a crash or unbounded memory.
TEST(RichText, DamagedInputGivesTheReadableText) {
    // A reader that called itself for each brace could exhaust the stack at this depth. In the
    // closed row the y behind all the braces must still be read, so the depth has to be tracked
    // exactly.
    const std::string deep_open(100000, '{');
    const std::string deep_close(100000, '}');
    const Damaged cases[] = {
        {"unclosed groups", "{\\rtf1 abc{\\b def{\\i ghi", u"abcdefghi"},
        {"extra closing braces", "{\\rtf1 a}}}b", u"a"},
        {"stray brace before the document", "}{\\rtf1 a}", u"a"},
        {"deep nesting", "{\\rtf1 " + deep_open + "x" + deep_close + "y}", u"xy"},
        {"deep unclosed nesting", "{\\rtf1 " + deep_open + "x", u"x"},
        {"huge size", "{\\rtf1\\fs99999999999999999999999 x}", u"x"},
        {"huge unicode", "{\\rtf1\\u99999999999 y}", u"\uFFFD"},
        {"huge negative unicode", "{\\rtf1\\u-99999999999 y}", u"\uFFFD"},
        {"huge fallback count", "{\\rtf1\\uc999999999\\u65 abc{d}}", u"Ad"},
        {"negative numbers", "{\\rtf1\\f-5\\cf-3\\fs-20\\uc-4\\ansicpg-1\\u66 x\\'e9}",
         u"Bx\u00e9"},
        {"binary data", "{\\rtf1 a\\bin5 {{{{{b}", u"ab"},
        {"binary past the end", "{\\rtf1 a\\bin99999999999 bc}", u"a"},
        {"negative binary", "{\\rtf1 a\\bin-5 b}", u"ab"},
        {"cut hex escape", "{\\rtf1 a\\'e", u"a"},
        {"bad hex escape", "{\\rtf1 a\\'zzb}", u"azzb"},
        {"cut backslash", "{\\rtf1 a\\", u"a"},
        {"cut control word", "{\\rtf1 a\\pa", u"a"},
        {"cut unicode", "{\\rtf1 a\\u", u"a"},
        {"overlong control word", "{\\rtf1 a\\" + std::string(5000, 'x') + " b}", u"ab"},
        {"control characters", std::string("{\\rtf1 a\0\x01\x7f", 11) + "b\\u0?\\u7?c}",
         u"a\x7f"
         u"bc"},
        {"stray high bytes",
         "{\\rtf1 \xff\xfe"
         "a}",
         u"\u00ff\u00fea"},
        {"undefined double-byte sequence", "{\\rtf1\\ansicpg932 \\'82}", u"\uFFFD"},
        {"unknown code page", "{\\rtf1\\ansicpg77777 \\'e9}", u"\u00e9"},
        {"font table never closed", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Cour", u""},
        {"colour table of stray text", "{\\rtf1{\\colortbl;\\red999 junk;;}\\cf1 x\\cf2 y}", u"xy"},
        {"only the header", "{\\rtf", u""},
    };
    for (const Damaged& c : cases) {
        EXPECT_EQ(ToUtf8(PlainText(ReadRtfBytes(c.rtf))), ToUtf8(c.text)) << c.name;
    }
}

TEST(RichText, ColourComponentsAreClampedToBytes) {
    const RichText text = ReadRtf(u"{\\rtf1{\\colortbl;\\red999\\green-4\\blue128;}\\cf1 x}");
    ASSERT_EQ(text.paragraphs.size(), 1u);
    // 999 becomes 255, -4 becomes 0 and 128 is kept, which gives 0xFF0080.
    EXPECT_EQ(text.paragraphs[0].runs[0].format.color, 0xFF0080u);
}

struct Stored {
    std::u16string stored;
    std::u16string plain;
};

TEST(RichText, StoredTextIsRtfOnlyWhenItBeginsWithTheHeader) {
    const std::u16string long_text(40000, u'n');
    // A leading space, an upper-case \RTF or a cut header makes the text plain, and it comes back
    // unchanged.
    const Stored cases[] = {
        {u"{\\rtf1 x}", u"x"},  {u" {\\rtf1 x}", u" {\\rtf1 x}"},   {u"{\\RTF1 x}", u"{\\RTF1 x}"},
        {u"{\\rt", u"{\\rt"},   {u"plain\nlines", u"plain\nlines"}, {u"", u""},
        {long_text, long_text},
    };
    for (const Stored& c : cases) {
        // The message shows 20 units at most, so the long row cannot flood the log.
        EXPECT_EQ(PlainTextOfStored(c.stored), c.plain) << ToUtf8(c.stored.substr(0, 20));
    }
}

}  // namespace
