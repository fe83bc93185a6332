#pragma once
// The formatting toolbar's font-name and font-size boxes. The name box's drop-down list draws
// each family in its own face. Both boxes remember the widget that had the keyboard focus before
// they took it, and give it back after a choice, so typing goes on in the document.

#include <QComboBox>
#include <QFontComboBox>
#include <QPointer>
#include <QStyledItemDelegate>

// Draws a family name in a 10-point font of that family, 3 pixels in from the left and
// centred vertically; the selected item in the system's selection colours.
class CFontComboBoxList : public QStyledItemDelegate {
public:
    explicit CFontComboBoxList(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

    // The face an item is drawn in; a family that is not installed gives Qt's fallback face.
    static QFont FontFor(const QString& family);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Remembers the widget that had the focus before the watched box took it.
class CFontFocusMemory {
public:
    explicit CFontFocusMemory(QWidget* box);
    // The widget to give the focus back to; null when it is gone or none was recorded.
    QWidget* Previous() const { return m_previous.data(); }
    void Record();
    void Restore() const;

private:
    bool Inside(const QWidget* widget) const;

    QWidget* m_box;
    QPointer<QWidget> m_previous;
};

class CFontComboBox : public QFontComboBox {
public:
    explicit CFontComboBox(QWidget* parent = nullptr);

    QWidget* PreviousFocus() const { return m_focus.Previous(); }
    void showPopup() override;

private:
    CFontFocusMemory m_focus;
};

class CFontSizeComboBox : public QComboBox {
public:
    explicit CFontSizeComboBox(QWidget* parent = nullptr);

    QWidget* PreviousFocus() const { return m_focus.Previous(); }
    void showPopup() override;
    // The size shown, in points; 0 when the text is not a size.
    double Size() const;

private:
    CFontFocusMemory m_focus;
};
