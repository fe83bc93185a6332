/*
 * Converts between the edit's text and a time kept as a fraction of a day; reading parses the
 * current text anew, so the stored time can lag behind what is typed.
 */
#include "dialogs/qt/time_edit.h"

#include "dialogs/time_text.h"

CQPTimeEdit::CQPTimeEdit(QWidget* parent) : QLineEdit(parent) {}

void CQPTimeEdit::SetTime(double time) {
    const std::u16string text = hmp::dialogs::FormatTimeOfDay(time);
    setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

std::u16string CQPTimeEdit::GetText() const {
    const QString t = text();
    return std::u16string(reinterpret_cast<const char16_t*>(t.utf16()),
                          static_cast<size_t>(t.size()));
}

bool CQPTimeEdit::Parse() {
    double time = 0.0;
    if (!hmp::dialogs::ParseTimeOfDay(GetText(), &time)) {
        return false;
    }
    // The parser fills a local first, so rejected text can't disturb what GetLastTime returns.
    time_ = time;
    return true;
}

double CQPTimeEdit::GetTime() {
    return Parse() ? time_ : 0.0;
}

void CQPTimeEdit::Clear() {
    clear();
    time_ = 0.0;
}
