#pragma once
// The start-up screen offered when the program starts without a document: a new project, open a
// file, or open the most recent file, and whether to show the screen again.
//
// Enter chooses the button that has the focus (0 when none has); Escape chooses 0. The check
// box's state is read whichever way the screen closes.

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>

// A button that takes the keyboard focus when the pointer moves over it.
class CZRBitmapButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class CStartupScreenDlg : public QDialog {
public:
    static constexpr int kWidth = 430;
    static constexpr int kHeight = 301;
    enum Choice { kNone = 0, kNewProject = 1, kOpenProject = 2, kRecentProject = 3 };

    CStartupScreenDlg(bool has_recent_file, QWidget* parent = nullptr);

    int Choice() const { return choice_; }
    bool ShowAgain() const { return show_again_; }
    CZRBitmapButton* Button(int choice) const;
    QCheckBox* ShowAgainBox() const { return show_again_box_; }

    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Enter closes the screen with the focused button's choice even though no button is the
    // default one.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Choose(int choice);

    CZRBitmapButton* buttons_[3] = {};
    QCheckBox* show_again_box_;
    int choice_ = kNewProject;
    bool show_again_ = true;
};
