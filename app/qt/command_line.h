#pragma once
// The program's command line: files to open, --print FILE, --print-to FILE PRINTER and
// --no-splash. The embedding, automation, register and unregister switches of other platforms
// are refused with a message: there is no object linking here.

#include <QString>
#include <QStringList>

#include "app/application.h"

struct SQPCommandLine {
    SQPShellCommand command;
    // False: `message` says why, and the program exits with `exit_code`.
    bool ok = true;
    QString message;
    int exit_code = 0;
};

// `arguments` includes the program name first, as QCoreApplication::arguments() gives it. File
// names come back absolute.
SQPCommandLine ParseCommandLine(const QStringList& arguments);
