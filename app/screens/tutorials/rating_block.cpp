/*
 * Reads the rating a student gave earlier, lets them pick another and sends it. The constructor
 * hides the stars and the button behind a spinner and starts load(), which reveals either the star
 * row or the error text. From then on choose() moves only m_selected, while redraw() derives the
 * star colours and the button's state from m_selected, m_saved and m_sending, so it has to follow
 * a change to these. submitRating() moves m_saved only once the send has succeeded.
 */
#include "screens/tutorials/rating_block.h"

#include "cloud/app.h"
#include "cloud/auth/auth.h"
#include "cloud/core/text_format.h"
#include "common/log.h"
#include "resources/tutorial_service.h"
#include "common/spawn.h"
#include "resources/course_rating.h"
#include "toolkit/progress_indicator.h"
#include "toolkit/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Gives an empty string when nobody is signed in, so callers need no null check.
QString ratingUid()
{
    const auto user = cloud::auth()->currentUser();
    return user ? user->uid : QString();
}
} // namespace

RatingBlock::RatingBlock(Tutorial tutorial, std::shared_ptr<cloud::Firestore> store, QWidget* parent)
    : QWidget(parent)
    , m_tutorial(std::move(tutorial))
    , m_store(TutorialService(std::move(store)).store())
{
    setObjectName(QStringLiteral("RatingBlock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_spinner = new toolkit::CircularProgressIndicator;
    column->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_error = new QLabel(QStringLiteral("حدث خطأ أثناء تحميل التقييمات"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->hide();
    column->addWidget(m_error, 0, Qt::AlignCenter);

    m_row = new QWidget;
    m_row->setLayoutDirection(Qt::LeftToRight); // the star worth 1 at the left end
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    for (int worth = 1; worth <= 5; ++worth) {
        auto* star = new QToolButton;
        star->setObjectName(QStringLiteral("star%1").arg(worth));
        star->setText(QStringLiteral("★"));
        star->setAutoRaise(true);
        star->setCursor(Qt::PointingHandCursor);
        QFont font = star->font();
        font.setPixelSize(50);
        star->setFont(font);
        connect(star, &QToolButton::clicked, this, [this, worth] { choose(worth); });
        m_stars << star;
        row->addWidget(star);
    }
    m_row->hide();
    column->addWidget(m_row, 0, Qt::AlignCenter);
    m_send = new QPushButton(QStringLiteral("إرسال التقييم"));
    m_send->setObjectName(QStringLiteral("sendRating"));
    m_send->hide();
    connect(m_send, &QPushButton::clicked, this,
            [this] { velnor::spawn(submitRating(), QStringLiteral("Error submitting rating")); });
    column->addWidget(m_send, 0, Qt::AlignCenter);
    velnor::spawn(load(), QStringLiteral("Error loading ratings"));
}

QCoro::Task<> RatingBlock::load()
{
    // The widget may be destroyed while the read is awaited. What the read needs is therefore
    // copied into locals, and self is tested before a member is touched again.
    QPointer<RatingBlock> self(this);
    const std::shared_ptr<cloud::Firestore> store = m_store;
    const QString id = m_tutorial.tutorialID;
    const QString uid = ratingUid();
    std::optional<double> saved;
    bool addList = false;
    try {
        const cloud::DocumentSnapshot doc = co_await store->doc(QStringLiteral("tutorials/") + id).get();
        if (doc.exists()) {
            saved = course_rating::savedRating(doc.data(), uid);
            addList = !doc.data().contains(QStringLiteral("rating_details"));
        }
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error loading ratings: ") + velnor::currentExceptionText());
    }
    // Stands before the self test and uses only locals, so the key is still added when the page
    // has been closed meanwhile.
    if (addList) // only while the key is absent: a rating sent meanwhile stays
        velnor::spawn(course_rating::ensureRatingDetails(store, id), QStringLiteral("Error preparing ratings"));
    if (!self)
        co_return;
    m_loaded = true;
    m_spinner->hide();
    // A failed read and a missing course both leave this empty, and both end at the error text
    // with the stars still hidden.
    if (!saved) {
        m_error->show();
    } else {
        // Equal values keep the send button hidden until the student picks something different.
        m_selected = m_saved = *saved;
        m_row->show();
        redraw();
    }
    Q_EMIT loadedChanged();
}

void RatingBlock::choose(int worth)
{
    m_selected = worth;
    redraw();
}

void RatingBlock::redraw()
{
    // A fraction lights the star it reaches into: 3.5 is above 3, so the fourth star (i = 3) is
    // lit, but not above 4, so the fifth stays grey.
    for (int i = 0; i < m_stars.size(); ++i)
        m_stars[i]->setStyleSheet(m_selected > i ? QStringLiteral("color: #FFEB3B;") : QStringLiteral("color: #9E9E9E;"));
    m_send->setVisible(m_selected != m_saved);
    m_send->setEnabled(m_selected > 0 && !m_sending);
}

QCoro::Task<> RatingBlock::submitRating()
{
    if (m_sending || m_selected <= 0)
        co_return;
    QPointer<RatingBlock> self(this);
    const std::shared_ptr<cloud::Firestore> store = m_store;
    // Fixed before the wait, because the stars stay tappable during it. If 4 is being sent and 5
    // is tapped, m_saved becomes 4 and the button is offered again for the 5.
    const double stars = m_selected;
    const Tutorial course = m_tutorial;
    m_sending = true;
    redraw();
    bool ok = false;
    try {
        co_await course_rating::submit(store, course.tutorialID, course.creatorUid, ratingUid(), stars,
                                       cloud::isoLocalTextShort(cloud::nowMicros()));
        ok = true;
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error submitting rating: ") + velnor::currentExceptionText());
    }
    if (!self)
        co_return;
    // Cleared on failure too. m_saved then keeps its old value, so the button returns and the
    // student can try again.
    m_sending = false;
    if (ok) {
        m_saved = stars;
        toolkit::showSnackBar(this, QStringLiteral("تم إرسال التقييم بنجاح"));
    } else {
        toolkit::showSnackBar(this, QStringLiteral("حدث خطأ أثناء التقييم"));
    }
    redraw();
    Q_EMIT submitted(ok);
}
