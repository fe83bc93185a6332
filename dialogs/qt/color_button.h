#pragma once
// A colour picker button: shows its colour as a swatch and, when clicked, offers its default
// colour and the colour dialog. Tells only of colours the user chose.

#include <QColor>
#include <QPushButton>

class QMenu;

class CQLColorButton : public QPushButton {
    Q_OBJECT

public:
    explicit CQLColorButton(QWidget* parent = nullptr);

    QColor GetColor() const { return color_; }
    // Shows the colour; tells nobody.
    void SetColor(const QColor& color);
    QColor GetDefaultColor() const { return default_; }
    void SetDefaultColor(const QColor& color) { default_ = color; }
    // The user's choice: shows it and emits colorChosen.
    void ChooseColor(const QColor& color);

signals:
    void colorChosen();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PickFromDialog();

    QColor color_ = Qt::black;
    QColor default_ = Qt::white;
    QMenu* menu_ = nullptr;  // Qt child
};
