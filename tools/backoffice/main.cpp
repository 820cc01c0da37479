// backoffice import|export --project DIR FILE.json
#include "tools/backoffice/project_io.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

// Exit status 2 marks a wrong command line, as distinct from 1 for a failed import or export.
int usage()
{
    std::fputs("usage: backoffice import --project DIR FILE.json\n"
               "       backoffice export --project DIR FILE.json\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The program name is dropped, leaving four arguments in fixed order: command, "--project",
    // directory, file.
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 4 || args[1] != QLatin1String("--project"))
        return usage();
    const QString& command = args[0];
    const QString& project = args[2];
    const QString& file = args[3];
    // Failures in the work below arrive as exceptions; they are reported on stderr with the file's
    // name and end in status 1.
    try {
        if (command == QLatin1String("import"))
            backoffice::importProjectFile(project, file);
        else if (command == QLatin1String("export"))
            backoffice::exportProjectFile(project, file);
        else
            return usage();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "backoffice: %s: %s\n", file.toLocal8Bit().constData(), e.what());
        return 1;
    }
    return 0;
}
