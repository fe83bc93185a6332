#pragma once
// The About box: the program's picture drawn by our code (450 x 500), the version, the web
// support text and the maker's address as a link, OK.

#include <QDialog>

class QLabel;

class CQPDlgAbout : public QDialog {
public:
    // The maker's main web page.
    static constexpr const char* kWebAddress = "https://www.kestrovane.com/";
    static constexpr int kWidth = 450;
    static constexpr int kHeight = 500;

    explicit CQPDlgAbout(const QString& version, QWidget* parent = nullptr);

    QLabel* VersionLabel() const { return version_; }
    QLabel* LinkLabel() const { return link_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* version_;
    QLabel* link_;
};
