#include "screens/tools/tools_settings.h"

namespace studytools {

QString studyResourceFolderAddress()
{
    return {};
}

QDateTime examStartMoment()
{
    return QDateTime(QDate(2025, 6, 9), QTime(8, 0), Qt::LocalTime);
}

int examYear()
{
    return 2025;
}

} // namespace studytools
