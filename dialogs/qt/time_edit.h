#pragma once
// An edit for a time of day ("8:05"), read with our own parser rather than QTimeEdit's, so
// that "8.05" and " 8 . 5 " are accepted as users type them.

#include <QLineEdit>
#include <string>

class CQPTimeEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CQPTimeEdit(QWidget* parent = nullptr);

    // Shows the time of day of the value (a fraction of a day) as "hh:mm".
    void SetTime(double time);
    // Reads the text: true and the time taken when it is a time of day; false, with the last
    // accepted time kept, when it is not.
    bool Parse();
    bool IsValid() { return Parse(); }
    // The parsed time, or 0 when the text is not a time of day.
    double GetTime();
    // Empty text and time 0.
    void Clear();
    std::u16string GetText() const;
    // The last accepted time.
    double GetLastTime() const { return time_; }

private:
    double time_ = 0.0;
};
