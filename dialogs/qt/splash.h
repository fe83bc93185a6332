#pragma once
// The splash window shown over the main window while the program starts: one at a time, closed
// by its timer after 2,500 ms. Start-up waits for it in a local event loop.

#include <QSplashScreen>
#include <functional>

class CQPDlgSplash : public QSplashScreen {
public:
    static constexpr int kWidth = 418;
    static constexpr int kHeight = 500;
    static constexpr int kShowMs = 2500;

    // Whether a splash may show at all (the command line can switch it off).
    static void SetSplashEnabled(bool enabled);
    // Shows the splash unless splashes are off or one is already showing; the new splash or
    // null. With `timed` the splash closes itself after kShowMs.
    static CQPDlgSplash* ShowSplashScreen(QWidget* main_frame, bool timed);
    // The splash showing now; null when none.
    static CQPDlgSplash* Current();
    // Runs a local event loop until no splash shows.
    static void WaitForSplash();

    // How long a timed splash shows; kShowMs unless a test shortens it.
    static void SetShowMs(int ms);

    // The picture, drawn by our code.
    static QPixmap Picture();

    ~CQPDlgSplash() override;

private:
    explicit CQPDlgSplash(QWidget* owner);
};
