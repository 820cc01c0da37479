#include "common/network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThread>

namespace velnor {

namespace {

QPointer<QNetworkAccessManager>& current()
{
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

} // namespace

QNetworkAccessManager* networkManager()
{
    QPointer<QNetworkAccessManager>& manager = current();
    if (!manager) {
        Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // The program's end: its requests end while the application is whole.
        if (QCoreApplication* app = QCoreApplication::instance())
            QObject::connect(app, &QCoreApplication::aboutToQuit, manager, &closeNetwork);
    }
    return manager;
}

void closeNetwork()
{
    QNetworkAccessManager* manager = current().data();
    if (!manager)
        return;
    current().clear(); // what the ending requests start gets a new manager
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete manager;
}

} // namespace velnor
