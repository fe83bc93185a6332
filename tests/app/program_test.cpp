// The program's command line and the messages other starts forward to the running program:
// framing, a table of malformed, over-long and unknown messages, and the answers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include "app/qt/command_line.h"
#include "app/qt/single_instance.h"

namespace {

// Relative names are joined to the current directory and absolute ones pass unchanged: "b.xml"
// becomes the value of cwd plus "/b.xml", while "/tmp/a.hmp" stays as it is. The splash flag is on
// unless --no-splash appears, wherever it stands in the line.
TEST(CommandLine, FilesPrintingAndTheSplashSwitch) {
    const std::u16string cwd = QDir::currentPath().toStdU16String();
    struct Case {
        QStringList arguments;
        SQPShellCommand::Kind kind;
        std::vector<std::u16string> files;
        std::u16string printer;
        bool splash;
    };
    const Case cases[] = {
        {{}, SQPShellCommand::kNew, {}, u"", true},
        {{"--no-splash"}, SQPShellCommand::kNew, {}, u"", false},
        {{"/tmp/a.hmp", "b.xml"},
         SQPShellCommand::kOpen,
         {u"/tmp/a.hmp", cwd + u"/b.xml"},
         u"",
         true},
        {{"--print", "/tmp/a.hmp"}, SQPShellCommand::kPrint, {u"/tmp/a.hmp"}, u"", true},
        {{"--print-to", "/tmp/a.hmp", "Office Laser", "--no-splash"},
         SQPShellCommand::kPrintTo,
         {u"/tmp/a.hmp"},
         u"Office Laser",
         false},
    };
    for (const Case& c : cases) {
        // The list starts with a program name, as argv does, so the case without arguments still
        // passes one element and must give kNew with no files.
        const SQPCommandLine line =
            ParseCommandLine(QStringList{"halvermoore-project"} + c.arguments);
        ASSERT_TRUE(line.ok) << c.arguments.join(' ').toStdString() << line.message.toStdString();
        EXPECT_EQ(line.command.kind, c.kind);
        EXPECT_EQ(line.command.files, c.files);
        EXPECT_EQ(line.command.printer, c.printer);
        EXPECT_EQ(line.command.splash, c.splash);
    }
}

// The slash spellings matter because a leading slash also begins an absolute path: "/Embedding"
// must be refused, not opened as a file the way "/tmp/a.hmp" is. The printing rows fail for a
// missing file, a missing printer, a second file, and both printing switches together.
TEST(CommandLine, ObjectLinkingSwitchesAndBadCombinationsAreRefused) {
    const QStringList refused[] = {
        {"--embedding"},
        {"/Embedding"},
        {"-Automation"},
        {"--register"},
        {"/UnregServer"},
        {"--unregister"},
        {"--print"},
        {"--print-to", "/tmp/a.hmp"},
        {"--print", "/tmp/a.hmp", "/tmp/b.hmp"},
        {"--print", "/a", "--print-to", "/b", "P"},
        {"--no-such-switch"},
    };
    for (const QStringList& arguments : refused) {
        const SQPCommandLine line =
            ParseCommandLine(QStringList{"halvermoore-project"} + arguments);
        EXPECT_FALSE(line.ok) << arguments.join(' ').toStdString();
        EXPECT_NE(line.exit_code, 0);
        EXPECT_FALSE(line.message.isEmpty());
    }
}

TEST(ForwardedMessages, FramesAreTakenWholeAndOverLongLengthsRefused) {
    // Two frames lie back to back and chop removes the last byte, so the second has its head but
    // lacks its one-byte body.
    QByteArray buffer = hmp::app::FrameMessage("open\t/a") + hmp::app::FrameMessage("x");
    buffer.chop(1);
    QByteArray body;
    // The result is 1 when a whole message was cut from the front of the buffer, 0 when more bytes
    // are needed and -1 when the announced length is refused.
    EXPECT_EQ(hmp::app::TakeMessage(buffer, &body), 1);
    EXPECT_EQ(body, QByteArray("open\t/a"));
    EXPECT_EQ(hmp::app::TakeMessage(buffer, &body), 0);  // the second is not complete
    // Adding the missing byte is enough, which shows that the call returning 0 left the partial
    // frame in the buffer.
    buffer += "x";
    EXPECT_EQ(hmp::app::TakeMessage(buffer, &body), 1);
    EXPECT_EQ(body, QByteArray("x"));

    QByteArray huge = hmp::app::FrameMessage(QByteArray(hmp::app::kMaxMessageBytes + 1, 'a'));
    EXPECT_EQ(hmp::app::TakeMessage(huge, &body), -1);
    // The explicit size keeps both zero bytes; taken as a C string the literal would be empty. Two
    // bytes are too few for a frame's head, so the answer is to wait.
    QByteArray short_head("\0\0", 2);
    EXPECT_EQ(hmp::app::TakeMessage(short_head, &body), 0);
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        name = dir.filePath(QStringLiteral("server"));
        // The handler says "error" for /missing.hmp alone, so an "error" for another message comes
        // from the server before the handler runs.
        ASSERT_TRUE(server.Listen(name, [this](const SQPForwardedCommand& command) {
            received.push_back(command.file);
            return command.file == u"/missing.hmp" ? QStringLiteral("error") : QStringLiteral("ok");
        }));
    }
    // Sends raw bytes and collects the answers the server gives.
    QStringList Exchange(const QByteArray& bytes, int expected) {
        QLocalSocket socket;
        socket.connectToServer(name);
        EXPECT_TRUE(socket.waitForConnected(2000));
        socket.write(bytes);
        socket.flush();
        QByteArray buffer;
        QStringList answers;
        (void)QTest::qWaitFor(
            [&] {
                // The buffer lives outside the lambda because an answer may arrive in pieces; a
                // partial frame waits there for the next poll.
                buffer += socket.readAll();
                QByteArray body;
                while (hmp::app::TakeMessage(buffer, &body) == 1)
                    answers << QString::fromUtf8(body);
                // A closed connection ends the wait early. After that, or after three seconds, the
                // list may be shorter than expected, which the callers notice by comparing it
                // whole.
                return answers.size() >= expected ||
                       socket.state() == QLocalSocket::UnconnectedState;
            },
            3000);
        return answers;
    }

    // Declared before the server so that it is destroyed after it, and the folder outlives the
    // socket inside.
    QTemporaryDir dir;
    QString name;
    CQPSingleInstanceServer server;
    std::vector<std::u16string> received;
};

TEST_F(SingleInstance, EachMessageGetsAnAnswerAndOnlyGoodOnesReachTheProgram) {
    using hmp::app::FrameMessage;
    struct Case {
        const char* name;
        QByteArray bytes;
        QString answer;
    };
    // In the 520-character row, "open", the tab and the slash make 6 characters and the filler
    // adds 514.
    const Case cases[] = {
        {"open", FrameMessage("open\t/tmp/plan.hmp"), "ok"},
        {"missing file", FrameMessage("open\t/missing.hmp"), "error"},
        {"unknown", FrameMessage("format\t/tmp/plan.hmp"), "error"},
        {"relative", FrameMessage("open\tplan.hmp"), "error"},
        {"empty", FrameMessage(""), "error"},
        {"not UTF-8", FrameMessage("open\t/tmp/\xff\xfe.hmp"), "error"},
        {"520 characters", FrameMessage("open\t/" + QByteArray(514, 'a')), "error"},
        {"over the byte limit", FrameMessage(QByteArray(hmp::app::kMaxMessageBytes + 1, 'a')),
         "error"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Exchange(c.bytes, 1), QStringList{c.answer}) << c.name;
    }
    // The missing file is in the list although its answer was "error": it reached the handler,
    // while the malformed messages did not.
    EXPECT_EQ(received, (std::vector<std::u16string>{u"/tmp/plan.hmp", u"/missing.hmp"}));
}

TEST_F(SingleInstance, SeveralMessagesOnOneConnectionAreAnsweredInOrder) {
    using hmp::app::FrameMessage;
    // The refused message stands in the middle to show that it neither ends the connection nor
    // shifts later answers. The answers name no message, so their order is what matches them.
    const QStringList answers = Exchange(
        FrameMessage("open\t/a.hmp") + FrameMessage("bogus") + FrameMessage("open\t/b.hmp"), 3);
    EXPECT_EQ(answers, QStringList({"ok", "error", "ok"}));
    EXPECT_EQ(received, (std::vector<std::u16string>{u"/a.hmp", u"/b.hmp"}));
}

TEST_F(SingleInstance, ALeftoverSocketFileIsReplacedAndNobodyListeningMeansNoForward) {
    std::vector<QString> answers;
    const QString other = dir.filePath(QStringLiteral("left-over"));
    EXPECT_FALSE(CQPSingleInstanceServer::Forward(other, {u"open\t/a.hmp"}, &answers, 200));
    EXPECT_TRUE(answers.empty());
    {
        // A plain file at the socket's path plays the leftover. The block closes it before Listen
        // has to replace it.
        QFile stale(other);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    CQPSingleInstanceServer second;
    ASSERT_TRUE(
        second.Listen(other, [](const SQPForwardedCommand&) { return QStringLiteral("ok"); }));
    QLocalSocket socket;
    socket.connectToServer(other);
    EXPECT_TRUE(socket.waitForConnected(2000));
}

}  // namespace
