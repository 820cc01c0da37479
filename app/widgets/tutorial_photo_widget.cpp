#include "widgets/tutorial_photo_widget.h"

#include "cloud/app.h"
#include "common/log.h"
#include "common/spawn.h"
#include "routes.h"
#include "toolkit/network_image.h"

#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {
qint64 impressionsOf(const cloud::ValueMap& course)
{
    return course.value(QStringLiteral("impressions")).toInt(0);
}
} // namespace

TutorialPhotoWidget::TutorialPhotoWidget(QList<cloud::ValueMap>* tutorials, std::shared_ptr<cloud::Firestore> store,
                                         QWidget* parent)
    : QWidget(parent)
    , m_tutorials(tutorials)
    , m_store(store ? std::move(store) : cloud::firestore())
{
    setObjectName(QStringLiteral("TutorialPhotoWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide(); // no room until a course is chosen
    velnor::spawn(initializeTutorial(), QStringLiteral("Error incrementing impressions"));
}

int TutorialPhotoWidget::chooseIndex(const QList<cloud::ValueMap>& tutorials)
{
    int chosen = -1;
    for (int i = 0; i < tutorials.size(); ++i) {
        if (chosen < 0 || impressionsOf(tutorials[i]) <= impressionsOf(tutorials[chosen]))
            chosen = i;
    }
    return chosen;
}

QCoro::Task<> TutorialPhotoWidget::initializeTutorial()
{
    QPointer<TutorialPhotoWidget> self(this);
    const int index = m_tutorials ? chooseIndex(*m_tutorials) : -1;
    QString photo;
    if (index >= 0) {
        const cloud::ValueMap& course = (*m_tutorials)[index];
        m_chosenId = course.value(QStringLiteral("tutorialID")).toString();
        const QStringList photos = course.value(QStringLiteral("photoUrls")).toStringList();
        photo = photos.isEmpty() ? QString() : photos.first();
        co_await incrementImpressions(m_chosenId);
        if (!self)
            co_return;
    }
    m_loading = false;
    if (index >= 0) {
        m_picture = new toolkit::NetworkImage(photo);
        m_picture->setObjectName(QStringLiteral("banner"));
        m_picture->setFit(toolkit::NetworkImage::Fit::Contain);
        m_picture->setCursor(Qt::PointingHandCursor);
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_picture->setMinimumHeight(120);
        layout()->addWidget(m_picture);
        show();
    }
    Q_EMIT ready();
}

QCoro::Task<> TutorialPhotoWidget::incrementImpressions(QString tutorialID)
{
    // The list is process-wide: it outlives this banner, so the step after the
    // write may run when the banner is gone.
    QList<cloud::ValueMap>* list = m_tutorials;
    try {
        cloud::ValueMap change;
        change.insert(QStringLiteral("impressions"), cloud::FieldValue::increment(qint64(1)));
        co_await m_store->doc(QStringLiteral("tutorials/") + tutorialID).update(change);
        if (list) {
            for (cloud::ValueMap& course : *list) {
                if (course.value(QStringLiteral("tutorialID")).toString() == tutorialID) {
                    course.insert(QStringLiteral("impressions"), impressionsOf(course) + 1);
                    break;
                }
            }
        }
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error incrementing impressions: ") + velnor::currentExceptionText());
    }
}

void TutorialPhotoWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_chosenId.isEmpty() || event->button() != Qt::LeftButton)
        return;
    routes::openCourseDetails(this, m_chosenId, m_store);
}
