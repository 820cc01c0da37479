// The Qt, QCoro and standard headers most of the application's sources include,
// compiled once per target (see velnor_precompile_headers in velnor.cmake).
// Only system headers belong here: a header of ours would rebuild every source
// of the target whenever it changes.
#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
