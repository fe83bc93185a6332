// The program's own windows: the start-up screen driven by keys and the pointer, the About box,
// and the splash (one at a time, switched off by the command line, closed by its timer).
// Writes startup.png, about.png and splash.png into the working folder for a person to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "dialogs/qt/about.h"
#include "dialogs/qt/splash.h"
#include "dialogs/qt/startup_screen.h"

namespace {

// Runs the screen and sends the keys once it shows; the screen's answers.
struct StartupRun {
    // Holds what exec() returned: Accepted, Rejected, or the -1 of the time limit below, which
    // equals no result a case expects.
    int result;
    int choice;
    bool show_again;
};

// Blocks until the screen closes. The callback runs inside exec()'s own event loop, so it works on
// a live modal dialog and has to close it by a key or a click.
StartupRun RunStartupScreen(bool has_recent, const std::function<void(CStartupScreenDlg&)>& act) {
    CStartupScreenDlg screen(has_recent);
    // A zero timer is the way in, because nothing after exec() runs while the screen is open. With
    // the screen as context object, a timer still pending is dropped when the screen is destroyed.
    QTimer::singleShot(0, &screen, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&screen));
        act(screen);
    });
    // A screen that did not close fails the case instead of hanging the suite.
    QTimer::singleShot(10000, &screen, [&] { screen.done(-1); });
    // The getters on the next line are read after the close but before the local screen goes out
    // of scope.
    const int result = screen.exec();
    return {result, screen.Choice(), screen.ShowAgain()};
}

TEST(StartupScreen, WithoutARecentFileTheThirdButtonIsOffAndTheFirstHasTheFocus) {
    CStartupScreenDlg screen(false);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    // Focus arrives through queued events, so they are delivered before the focus is checked.
    QApplication::processEvents();
    EXPECT_FALSE(screen.Button(3)->isEnabled());
    EXPECT_TRUE(screen.Button(1)->hasFocus());
    EXPECT_TRUE(screen.ShowAgainBox()->isChecked());
    // Size and button rectangle are exact pixels: a layout change has to update both numbers.
    EXPECT_EQ(screen.size(), QSize(430, 301));
    EXPECT_EQ(screen.Button(2)->geometry(), QRect(35, 119, 216, 48));
    EXPECT_TRUE(screen.grab().toImage().save(QStringLiteral("startup.png")));
}

TEST(StartupScreen, KeysAndClicksGiveTheChoiceAndTheCheckBoxState) {
    struct Case {
        const char* name;
        std::function<void(CStartupScreenDlg&)> act;
        int result;
        int choice;
        bool show_again;
    };
    const Case cases[] = {
        {"uncheck, second, Enter",
         [](CStartupScreenDlg& s) {
             // The box starts out checked, so one click turns it off.
             QTest::mouseClick(s.ShowAgainBox(), Qt::LeftButton);
             // The key goes to the dialog and not to the button. The focused button decides the
             // answer: focus on the second gives choice 2.
             s.Button(2)->setFocus();
             QTest::keyClick(&s, Qt::Key_Return);
         },
         QDialog::Accepted, 2, false},
        {"Escape keeps the box", [](CStartupScreenDlg& s) { QTest::keyClick(&s, Qt::Key_Escape); },
         QDialog::Rejected, 0, true},
        {"unchecked Escape",
         [](CStartupScreenDlg& s) {
             // Leaving with Escape still reports the new state of the box, so a rejected screen's
             // ShowAgain() carries an answer too.
             s.ShowAgainBox()->setChecked(false);
             QTest::keyClick(&s, Qt::Key_Escape);
         },
         QDialog::Rejected, 0, false},
        {"click on the third",
         [](CStartupScreenDlg& s) { QTest::mouseClick(s.Button(3), Qt::LeftButton); },
         QDialog::Accepted, 3, true},
        {"Enter with the focus on the box",
         [](CStartupScreenDlg& s) {
             // No button has the focus here, so the screen is accepted with choice 0. Accepted
             // alone therefore does not mean that a button was chosen.
             s.ShowAgainBox()->setFocus();
             QTest::keyClick(&s, Qt::Key_Return);
         },
         QDialog::Accepted, 0, true},
    };
    for (const Case& c : cases) {
        // Run with a recent file, since the third button is disabled without one and its click
        // could not give choice 3.
        const StartupRun run = RunStartupScreen(true, c.act);
        EXPECT_EQ(run.result, c.result) << c.name;
        EXPECT_EQ(run.choice, c.choice) << c.name;
        EXPECT_EQ(run.show_again, c.show_again) << c.name;
    }
}

TEST(StartupScreen, ThePointerOverAButtonGivesItTheFocus) {
    CStartupScreenDlg screen(true);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    QApplication::processEvents();
    // Fixes the starting point, so that the focus found on the second button below comes from the
    // pointer move.
    ASSERT_TRUE(screen.Button(1)->hasFocus());
    QTest::mouseMove(screen.Button(2), QPoint(20, 20));
    QApplication::processEvents();
    EXPECT_TRUE(screen.Button(2)->hasFocus());
}

TEST(AboutBox, ShowsTheVersionAndAnOpenableLink) {
    CQPDlgAbout about(QStringLiteral("3.0.1"));
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(about.size(), QSize(450, 500));
    EXPECT_TRUE(about.VersionLabel()->text().contains(QStringLiteral("3.0.1")));
    EXPECT_TRUE(about.LinkLabel()->openExternalLinks());
    EXPECT_TRUE(about.LinkLabel()->text().contains(QString::fromLatin1(CQPDlgAbout::kWebAddress)));
    EXPECT_TRUE(about.grab().toImage().save(QStringLiteral("about.png")));
}

TEST(Splash, OneAtATimeOffWhenDisabledAndClosedByItsTimer) {
    // These settings are static and outlive the test. A short time keeps WaitForSplash() brief,
    // and the last line puts the normal duration back.
    CQPDlgSplash::SetShowMs(50);
    CQPDlgSplash::SetSplashEnabled(false);
    EXPECT_EQ(CQPDlgSplash::ShowSplashScreen(nullptr, true), nullptr);
    CQPDlgSplash::WaitForSplash();  // returns at once

    CQPDlgSplash::SetSplashEnabled(true);
    CQPDlgSplash* splash = CQPDlgSplash::ShowSplashScreen(nullptr, true);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(418, 500));
    EXPECT_TRUE(splash->grab().toImage().save(QStringLiteral("splash.png")));
    // While one splash is up, a second request answers null and leaves the first one current.
    EXPECT_EQ(CQPDlgSplash::ShowSplashScreen(nullptr, true), nullptr);
    EXPECT_EQ(CQPDlgSplash::Current(), splash);
    // Returns once the timer has closed the splash. From here on the pointer is no longer used;
    // only Current() is asked.
    CQPDlgSplash::WaitForSplash();
    EXPECT_EQ(CQPDlgSplash::Current(), nullptr);
    CQPDlgSplash::SetShowMs(CQPDlgSplash::kShowMs);
}

}  // namespace
