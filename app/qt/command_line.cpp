/*
 * Turns the program's argument list into an SQPCommandLine and carries nothing out itself. The raw
 * arguments are first searched for object linking switches, then QCommandLineParser reads the
 * rest, and the options found choose between printing, opening and starting a new document. Each
 * refusal is built by Refuse, which leaves the command at its defaults, so a caller has to look at
 * `ok` before using it.
 */
#include "app/qt/command_line.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace {
// Exit status for a command line we cannot carry out.
constexpr int kUsageExit = 2;

// Leading dashes and slashes are stripped before a caseless comparison, so "--RegServer" and
// "/regserver" both match. A bare "register" does not, because nothing was stripped from it. An
// argument that names an existing file is let through, since "/register" can also be an absolute
// path.
bool IsObjectLinkingSwitch(const QString& argument) {
    static const QStringList kSwitches = {
        QStringLiteral("embedding"),  QStringLiteral("automation"), QStringLiteral("register"),
        QStringLiteral("unregister"), QStringLiteral("regserver"),  QStringLiteral("unregserver")};
    QString name = argument;
    while (name.startsWith(QLatin1Char('-')) || name.startsWith(QLatin1Char('/'))) {
        name.remove(0, 1);
    }
    return argument != name && kSwitches.contains(name, Qt::CaseInsensitive) &&
           !QFileInfo::exists(argument);
}

std::u16string Absolute(const QString& file) {
    return QFileInfo(file).absoluteFilePath().toStdU16String();
}

SQPCommandLine Refuse(const QString& message) {
    SQPCommandLine result;
    result.ok = false;
    result.message = message;
    result.exit_code = kUsageExit;
    return result;
}
}  // namespace

SQPCommandLine ParseCommandLine(const QStringList& arguments) {
    // This runs before the parser, which would take a slash argument such as "/register" for a
    // file to open. mid(1) leaves out the program name.
    for (const QString& argument : arguments.mid(1)) {
        if (IsObjectLinkingSwitch(argument)) {
            return Refuse(QStringLiteral("%1: this switch serves object linking and embedding, "
                                         "which this platform does not have.")
                              .arg(argument));
        }
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Halvermoore Project 3"));
    const QCommandLineOption print(QStringLiteral("print"), QStringLiteral("Print FILE and exit."),
                                   QStringLiteral("FILE"));
    const QCommandLineOption print_to(QStringLiteral("print-to"),
                                      QStringLiteral("Print FILE on PRINTER and exit."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption no_splash(QStringLiteral("no-splash"),
                                       QStringLiteral("Start without the splash window."));
    parser.addOptions({print, print_to, no_splash});
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Files to open."),
                                 QStringLiteral("[files...]"));
    // parse() hands the error back, where process() would print it and end the program itself.
    if (!parser.parse(arguments)) {
        return Refuse(parser.errorText());
    }
    SQPCommandLine result;
    result.command.splash = !parser.isSet(no_splash);
    const QStringList positional = parser.positionalArguments();
    if (parser.isSet(print) && parser.isSet(print_to)) {
        return Refuse(QStringLiteral("--print and --print-to cannot be used together."));
    }
    if (parser.isSet(print)) {
        if (!positional.isEmpty()) {
            return Refuse(QStringLiteral("--print takes one file and nothing else."));
        }
        result.command.kind = SQPShellCommand::kPrint;
        result.command.files = {Absolute(parser.value(print))};
        return result;
    }
    if (parser.isSet(print_to)) {
        // The option's value is the file, so the printer is the one positional argument:
        // "--print-to a.txt Laser" gives the file a.txt and the printer "Laser". The printer's
        // name is not a path and is not made absolute.
        if (positional.size() != 1 || positional.front().isEmpty()) {
            return Refuse(QStringLiteral("--print-to FILE needs the printer's name after it."));
        }
        result.command.kind = SQPShellCommand::kPrintTo;
        result.command.files = {Absolute(parser.value(print_to))};
        result.command.printer = positional.front().toStdU16String();
        return result;
    }
    result.command.kind = positional.isEmpty() ? SQPShellCommand::kNew : SQPShellCommand::kOpen;
    for (const QString& file : positional) {
        result.command.files.push_back(Absolute(file));
    }
    return result;
}
