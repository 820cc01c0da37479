#pragma once
// Helpers shared by the start-up tests.
#include <QStringList>
#include <gtest/gtest.h>

namespace startup_testing {

// Checks that `expected` appear among `lines` in this order (other lines may
// come between them); each expected entry matches a line that starts with it.
inline ::testing::AssertionResult linesInOrder(const QStringList& lines, const QStringList& expected)
{
    qsizetype at = 0;
    for (const QString& want : expected) {
        while (at < lines.size() && !lines[at].startsWith(want))
            ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure()
                   << "missing, or out of order: \"" << want.toStdString() << "\" in\n"
                   << lines.join(QLatin1Char('\n')).toStdString();
        ++at;
    }
    return ::testing::AssertionSuccess();
}

} // namespace startup_testing
