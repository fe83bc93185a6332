/*
 * Seeds Qt's font dialog from a text run's face, size and style flags and writes the choice back
 * only on acceptance; cancelling leaves the run untouched.
 */
#include "ui/qt/font_chooser.h"

#include <QFontDialog>

bool CZRFontDialogChooser::ChooseFont(KVTextRun& format) {
    QFont initial(QString::fromStdU16String(format.faceName));
    initial.setPointSize(format.size > 0 ? format.size : 12);
    initial.setBold(format.bold != 0);
    initial.setItalic(format.italic != 0);
    initial.setUnderline(format.underline != 0);
    initial.setStrikeOut(format.strikeout != 0);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, m_parent);
    if (!ok) {
        return false;
    }
    format.faceName = chosen.family().toStdU16String();
    // A font sized in pixels reports a point size of -1, so the run then keeps its old size.
    format.size = chosen.pointSize() > 0 ? chosen.pointSize() : format.size;
    format.bold = chosen.weight() >= QFont::Bold ? 1 : 0;
    format.italic = chosen.italic() ? 1 : 0;
    format.underline = chosen.underline() ? 1 : 0;
    format.strikeout = chosen.strikeOut() ? 1 : 0;
    return true;
}
