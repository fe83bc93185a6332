/*
 * Converts between the platform's paragraph-and-run model and a QTextDocument. Loading writes one
 * block per paragraph and inserts each run with its own character format; saving walks the blocks
 * and their fragments and joins neighbours whose converted formats are equal. Properties a run
 * leaves open stay unset in the document. On the way back, font properties are filled from the
 * default font, while missing colours stay missing.
 */
#include "ui/qt/rich_text_document.h"

#include <QTextBlock>
#include <QTextCursor>
#include <cmath>

namespace hmp::ui {

using hmp::platform::RichAlign;
using hmp::platform::RichCharFormat;
using hmp::platform::RichParagraph;
using hmp::platform::RichRgb;
using hmp::platform::RichRun;
using hmp::platform::RichText;

namespace {

Qt::Alignment ToQt(RichAlign align) {
    switch (align) {
        case RichAlign::kRight:
            // AlignAbsolute keeps right meaning right in right-to-left paragraphs too, where Qt
            // would otherwise mirror it.
            return Qt::AlignRight | Qt::AlignAbsolute;
        case RichAlign::kCenter:
            return Qt::AlignHCenter;
        case RichAlign::kJustify:
            return Qt::AlignJustify;
        case RichAlign::kLeft:
            break;
    }
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

// Tests single flag bits, so AlignAbsolute has no influence; an alignment with none of the three
// flags counts as left.
RichAlign FromQt(Qt::Alignment align) {
    if (align & Qt::AlignRight) {
        return RichAlign::kRight;
    }
    if (align & Qt::AlignHCenter) {
        return RichAlign::kCenter;
    }
    if (align & Qt::AlignJustify) {
        return RichAlign::kJustify;
    }
    return RichAlign::kLeft;
}

QColor ToColor(RichRgb rgb) {
    // Red is in the high byte: 0xFF8000 gives red 255, green 128, blue 0.
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

RichRgb FromColor(const QColor& color) {
    return static_cast<RichRgb>(color.red() << 16 | color.green() << 8 | color.blue());
}

}  // namespace

double PointSizeOf(const QFont& font) {
    if (font.pointSizeF() > 0) {
        return font.pointSizeF();
    }
    // A font set in pixels reports no positive point size. 16 pixels give 16 * 72 / 96 = 12
    // points; with neither size known, 12 is assumed.
    return font.pixelSize() > 0 ? font.pixelSize() * 72.0 / 96.0 : 12.0;
}

QTextCharFormat ToCharFormat(const RichCharFormat& f) {
    QTextCharFormat format;
    if (!f.face.empty()) {
        format.setFontFamilies({QString::fromStdU16String(f.face)});
    }
    // Half points allow sizes such as 23, which is 11.5 points.
    format.setFontPointSize(f.half_points / 2.0);
    format.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(f.italic);
    format.setFontUnderline(f.underline);
    format.setFontStrikeOut(f.strikeout);
    if (f.color) {
        format.setForeground(ToColor(*f.color));
    }
    if (f.back_color) {
        format.setBackground(ToColor(*f.back_color));
    }
    return format;
}

RichCharFormat FromCharFormat(const QTextCharFormat& format, const QFont& defaultFont) {
    RichCharFormat f;
    // Attributes the format doesn't set are taken from the default font; those it sets win.
    const QFont font = format.font().resolve(defaultFont);
    const QStringList families = format.fontFamilies().toStringList();
    f.face = (families.isEmpty() ? font.family() : families.front()).toStdU16String();
    // Rounded to the nearest half point: 11.25 points give 22.5, stored as 23.
    f.half_points = static_cast<int32_t>(std::lround(PointSizeOf(font) * 2));
    // Heavier weights also count as bold, so they come back as plain bold after a save and load.
    f.bold = font.weight() >= QFont::Bold;
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeout = font.strikeOut();
    // A brush with style NoBrush paints nothing and is treated like a missing colour.
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush) {
        f.color = FromColor(format.foreground().color());
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush) &&
        format.background().style() != Qt::NoBrush) {
        f.back_color = FromColor(format.background().color());
    }
    return f;
}

void LoadRichText(QTextDocument& document, const RichText& text) {
    document.clear();
    QTextCursor cursor(&document);
    for (size_t p = 0; p < text.paragraphs.size(); ++p) {
        const RichParagraph& paragraph = text.paragraphs[p];
        QTextBlockFormat block;
        block.setAlignment(ToQt(paragraph.align));
        // A cleared document still has one empty block. The first paragraph formats that block;
        // inserting one instead would leave a blank paragraph at the top.
        if (p == 0) {
            cursor.setBlockFormat(block);
        } else {
            cursor.insertBlock(block);
        }
        for (const RichRun& run : paragraph.runs) {
            const QTextCharFormat format = ToCharFormat(run.format);
            cursor.insertText(QString::fromStdU16String(run.text), format);
        }
    }
}

RichText SaveRichText(const QTextDocument& document) {
    RichText text;
    // An empty document still has a block, which would otherwise be saved as one empty paragraph.
    if (document.isEmpty()) {
        return text;
    }
    const QFont defaults = document.defaultFont();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RichParagraph paragraph;
        paragraph.align = FromQt(block.blockFormat().alignment());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.length() == 0) {
                continue;
            }
            RichRun run{FromCharFormat(fragment.charFormat(), defaults),
                        fragment.text().toStdU16String()};
            // Paragraph separators never occur inside a block; object characters carry no text.
            std::erase(run.text, u'\uFFFC');
            // A fragment made up of object characters alone has nothing left to save.
            if (run.text.empty()) {
                continue;
            }
            // Qt splits fragments by its own formats, which may differ where the converted ones
            // agree, for example an explicit Arial beside text that gets Arial from the default
            // font.
            if (!paragraph.runs.empty() && paragraph.runs.back().format == run.format) {
                paragraph.runs.back().text += run.text;
            } else {
                paragraph.runs.push_back(std::move(run));
            }
        }
        // Paragraphs without runs are kept too, so blank lines survive.
        text.paragraphs.push_back(std::move(paragraph));
    }
    return text;
}

}  // namespace hmp::ui
