/*
 * Opens a course page from an id alone. The constructor puts the page in its busy state and starts
 * fetchTutorial(), which reads the document and passes it to showCourse(). If no course is found,
 * a snack bar tells why and isLoaded() does not turn true.
 */
#include "screens/tutorials/tutorial_details_screen2.h"

#include "common/log.h"
#include "common/spawn.h"
#include "toolkit/snack_bar.h"

#include <QPointer>

TutorialDetailsScreen2::TutorialDetailsScreen2(QString tutorialID, std::shared_ptr<cloud::Firestore> store,
                                               QWidget* parent)
    : CourseDetailsPage(course_purchase::Variant::Promoted, std::move(store), parent)
    , m_tutorialID(std::move(tutorialID))
{
    setObjectName(QStringLiteral("TutorialDetailsScreen2"));
    setTitle(QStringLiteral("Loading..."));
    setBusy(true);
    velnor::spawn(fetchTutorial(), QStringLiteral("Error fetching course"));
}

QCoro::Task<> TutorialDetailsScreen2::fetchTutorial()
{
    // The page can be deleted while the read is pending, so the coroutine works on its own copies
    // and touches members only after testing self.
    QPointer<TutorialDetailsScreen2> self(this);
    const std::shared_ptr<cloud::Firestore> store = m_store;
    const QString id = m_tutorialID;
    std::optional<Tutorial> found;
    bool missing = false;
    bool failed = false;
    try {
        // An id such as a/b would turn the path into tutorials/a/b, which names no document of
        // this collection, so it counts as missing without a read.
        if (id.isEmpty() || id.contains(QLatin1Char('/')))
            missing = true;
        else {
            const cloud::DocumentSnapshot doc = co_await store->doc(QStringLiteral("tutorials/") + id).get();
            if (!doc.exists())
                missing = true;
            else
                found = Tutorial::fromMap(doc.data());
        }
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error fetching course: ") + velnor::currentExceptionText());
        failed = true;
    }
    if (!self)
        co_return;
    if (missing)
        toolkit::showSnackBar(this, QStringLiteral("الدرس المطلوب غير موجود."));
    else if (failed)
        toolkit::showSnackBar(this, QStringLiteral("حدث خطأ أثناء جلب الدرس."));
    if (!found)
        co_return; // stays on its loading state
    m_loaded = true;
    setBusy(false);
    showCourse(*found);
}
