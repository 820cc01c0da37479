#include "test_paths.h"

#include <QDir>

#include <filesystem>

namespace velnor::test {

QString besideProgram(const char* relativePath)
{
    // Read once, and without QCoreApplication: some programs need their paths
    // while their globals are made.
    static const QString programDir = [] {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        return QString::fromStdString(program.parent_path().string());
    }();
    return QDir::cleanPath(programDir + QLatin1Char('/') + QString::fromUtf8(relativePath));
}

} // namespace velnor::test
