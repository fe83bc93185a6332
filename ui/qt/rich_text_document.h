#pragma once
// The run model of platform/rich_text.h in and out of a QTextDocument: paragraphs are blocks
// with their alignment, runs are fragments with their character format. Characters without a
// face or size take the document's default font.

#include <QTextCharFormat>
#include <QTextDocument>

#include "platform/rich_text.h"

namespace hmp::ui {

// Replaces the document's content.
void LoadRichText(QTextDocument& document, const hmp::platform::RichText& text);
hmp::platform::RichText SaveRichText(const QTextDocument& document);

QTextCharFormat ToCharFormat(const hmp::platform::RichCharFormat& format);
// The format with the document's defaults filled in (face, size in half points).
hmp::platform::RichCharFormat FromCharFormat(const QTextCharFormat& format,
                                             const QFont& defaultFont);

// Size of the font in points (a pixel size counts at 96 dots per inch).
double PointSizeOf(const QFont& font);

}  // namespace hmp::ui
