// The desktop clipboard behind the framework's clipboard controller, on the offscreen
// platform's clipboard: formats as MIME types, one QMimeData per Close, and reads that see what
// another program put there without any step of ours.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <string>
#include <vector>

#include "framework/services/clipboard_controller.h"
#include "framework/services/clp_brd_format_manager.h"
#include "platform/clipboard.h"
#include "ui/qt/qt_clipboard.h"

namespace {

// Stacks a QtClipboard on an in-process clipboard, with a format manager and a controller above
// it. The parts hold plain pointers to one another, so the order of the members matters: they are
// destroyed in reverse, the controller first and the in-process clipboard last.
class QtClipboardTest : public ::testing::Test {
protected:
    QtClipboardTest() {
        // Has to come before the QtClipboard is made, so that the last test can check that the
        // number is carried over.
        previous.RegisterFormat(u"CBF_EARLIER");
        desktop = std::make_unique<hmp::qt::QtClipboard>(&previous);
        formats = std::make_unique<CZRClpBrdFormatManager>(desktop.get());
        controller = std::make_unique<CZRClipboardController>(desktop.get(), formats.get());
        text = formats->RegisterClipboardFormatName(u"ZR_UNICODE_STRING");
        payload = formats->RegisterClipboardFormatName(u"CBF_QP_TEST");
        // The application's clipboard is shared by the tests in this process, so it is emptied
        // before and after each one.
        QGuiApplication::clipboard()->clear();
    }
    ~QtClipboardTest() override { QGuiApplication::clipboard()->clear(); }

    // The data belongs to the clipboard and is replaced when the contents change, so ask again
    // after a change instead of keeping the pointer.
    static const QMimeData* Desktop() { return QGuiApplication::clipboard()->mimeData(); }

    hmp::platform::InProcessClipboard previous;
    std::unique_ptr<hmp::qt::QtClipboard> desktop;
    std::unique_ptr<CZRClpBrdFormatManager> formats;
    std::unique_ptr<CZRClipboardController> controller;
    int32_t text = 0;
    int32_t payload = 0;
};

TEST_F(QtClipboardTest, WhatIsSetWhileOpenReachesTheDesktopAsOneMimeDataAtClose) {
    // The zeros and the 0xFF show that the payload travels by its length and not as terminated
    // text.
    const std::vector<uint8_t> bytes{1, 0, 0, 0, 0xFF, 7};
    // Opened with false to write and with true to read. The next test shows that opening with
    // false and closing without setting anything leaves the clipboard empty.
    ASSERT_TRUE(controller->Open(false));
    ASSERT_TRUE(controller->SetData(payload, bytes.data(), static_cast<int32_t>(bytes.size())));
    ASSERT_TRUE(controller->SetText(u"Design"));
    // Nothing yet on the desktop, but this process reads what it has set.
    EXPECT_FALSE(Desktop() != nullptr &&
                 Desktop()->hasFormat("application/x-halvermoore-CBF_QP_TEST"));
    EXPECT_TRUE(controller->IsFormatAvailable(payload));
    ASSERT_TRUE(controller->Close());

    const QMimeData* mime = Desktop();
    ASSERT_NE(mime, nullptr);
    EXPECT_EQ(mime->text(), QStringLiteral("Design"));
    // The MIME type ends in the name the format was registered under.
    const QByteArray on_desktop = mime->data("application/x-halvermoore-CBF_QP_TEST");
    EXPECT_EQ(std::vector<uint8_t>(on_desktop.begin(), on_desktop.end()), bytes);

    // And back through the controller.
    ASSERT_TRUE(controller->Open(true));
    // The exact size comes back, without padding or a terminator.
    ASSERT_EQ(controller->GetDataSize(payload), static_cast<int32_t>(bytes.size()));
    std::vector<uint8_t> read(bytes.size());
    ASSERT_TRUE(controller->GetData(payload, read.data(), static_cast<int32_t>(read.size())));
    EXPECT_EQ(read, bytes);
    std::u16string back;
    EXPECT_TRUE(controller->GetText(&back));
    EXPECT_EQ(back, u"Design");
    EXPECT_TRUE(controller->Close());
}

TEST_F(QtClipboardTest, AnotherProgramsDataIsSeenAtOnce) {
    EXPECT_FALSE(controller->IsFormatAvailable(payload));
    auto* mime = new QMimeData();
    mime->setData("application/x-halvermoore-CBF_QP_TEST", QByteArray("\x05\x06\x07", 3));
    // The clipboard takes ownership of the object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);

    // Asked without an Open, so the answer reflects what is on the desktop at this moment.
    EXPECT_TRUE(controller->IsFormatAvailable(payload));
    EXPECT_FALSE(controller->IsFormatAvailable(text));
    ASSERT_TRUE(controller->Open(true));
    EXPECT_EQ(controller->GetDataSize(payload), 3);
    EXPECT_TRUE(controller->Close());

    // Emptying while open clears the desktop at Close.
    ASSERT_TRUE(controller->Open(false));
    ASSERT_TRUE(controller->Close());
    EXPECT_FALSE(controller->IsFormatAvailable(payload));
}

TEST_F(QtClipboardTest, NamesRegisteredBeforeTheSwitchKeepTheirNumbersAndMimeTypes) {
    const uint32_t earlier = previous.RegisterFormat(u"CBF_EARLIER");
    // Names match regardless of case and yield the number given first; the stored name keeps its
    // first spelling.
    EXPECT_EQ(desktop->RegisterFormat(u"cbf_earlier"), earlier);
    EXPECT_EQ(desktop->FormatName(earlier), u"CBF_EARLIER");
    EXPECT_NE(desktop->RegisterFormat(u"CBF_LATER"), earlier);
    // One owner at a time.
    ASSERT_TRUE(desktop->Open(this));
    EXPECT_FALSE(desktop->Open(&previous));
    EXPECT_TRUE(desktop->Close());
    // Already closed by the line above, so a second Close reports failure.
    EXPECT_FALSE(desktop->Close());
}

}  // namespace
