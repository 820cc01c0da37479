/*
 * Shows one account's profile by building the whole content anew from the members whenever they
 * change. getData fills the members from the account's document, while toggleFollow and
 * selectImage alter them; each then calls rebuild, which shows the spinner during loading and
 * otherwise swaps a new page into the stack. These three are coroutines, and the page can be
 * destroyed while one is waiting. They therefore hold a QPointer and test it after an await before
 * they touch members again.
 */
#include "screens/profile/profile_screen.h"

#include "widgets/star_display.h"

#include "cloud/app.h"
#include "cloud/core/worker.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/bunny_cdn_storage_service.h"
#include "resources/firestore_methods.h"
#include "screens/profile/my_posts_page.h"
#include "screens/profile/saved_post_screen.h"
#include "screens/settings/settings_screen.h"
#include "services/profile_service.h"
#include "services/user_service.h"
#include "toolkit/plain_scroll_area.h"
#include "toolkit/navigator.h"
#include "toolkit/network_image.h"
#include "toolkit/progress_indicator.h"
#include "utils/session.h"
#include "utils/utils.h"
#include "widgets/post_icons.h"
#include "widgets/profile_follow_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Selects the Arabic labels across the page. The country code decides, not m_language, and it must
// match exactly, capitals included.
bool arabicEdition(const QString& country) { return country == QLatin1String("DZ") || country == QLatin1String("MA"); }

// Plain text is forced because QLabel otherwise guesses the format and would render markup
// contained in a user name.
QLabel* profileLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The five-star row of a teacher's rating. The shared star widget of the
// course pages takes this place when it lands; until then the slot is empty.
QWidget* ratingStarsSlot(double rating)
{
    auto* stars = new StarDisplay(rating);
    stars->setObjectName(QStringLiteral("ratingStarsSlot"));
    // A dynamic property, so the value can be read by name through QObject without the star
    // widget's own type.
    stars->setProperty("rating", rating);
    return stars;
}

// A round picture of radius 64 from bytes.
class RoundPicture : public QWidget {
public:
    explicit RoundPicture(QImage image) : m_image(std::move(image)) { setFixedSize(128, 128); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath circle;
        circle.addEllipse(rect());
        p.setClipPath(circle);
        // Expanding fills the square without gaps, and the offsets below centre what sticks out. A
        // 400 by 200 image becomes 256 by 128 and is drawn at x = (128 - 256) / 2 = -64, losing 64
        // pixels on each side.
        const QImage scaled = m_image.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        p.drawImage((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
    }

private:
    QImage m_image;
};

} // namespace

ProfileScreen::ProfileScreen(QString uid, QString country, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_uid(std::move(uid))
    , m_country(std::move(country))
{
    setObjectName(QStringLiteral("ProfileScreen"));
    setTitle(arabicEdition(m_country) ? QStringLiteral("الملف الشخصي") : QStringLiteral("Profile"));
    appBar()->setCenterTitle(true);
    m_language = getPhoneLanguage();
    if (isOwnProfile()) {
        auto* settings = new QToolButton;
        settings->setObjectName(QStringLiteral("settingsButton"));
        settings->setAutoRaise(true);
        settings->setText(QStringLiteral("⚙"));
        QPointer<ProfileScreen> self(this);
        connect(settings, &QToolButton::clicked, this, [self] {
            if (!self)
                return;
            if (auto* nav = toolkit::Navigator::of(self))
                nav->push(new SettingsScreen(self->m_country, self->m_language));
        });
        appBar()->addAction(settings);
    }
    m_stack = new QStackedWidget;
    auto* spinnerBox = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerBox);
    spinnerLayout->addWidget(new toolkit::CircularProgressIndicator, 0, Qt::AlignCenter);
    // The spinner takes index 0, which rebuild uses to show it. Content is added after it and
    // removed by pointer, so the index stays valid.
    m_stack->addWidget(spinnerBox);
    setBody(m_stack);
    // m_loading is still false here, so this call builds a page from empty data; getData switches
    // to the spinner when it starts.
    rebuild();
    velnor::spawn(getData(), QStringLiteral("Error loading profile"));
}

// The check for an empty id matters when nobody is signed in: an empty m_uid would otherwise
// compare equal and pass for one's own profile.
bool ProfileScreen::isOwnProfile() const
{
    const QString me = signedInUidOrEmpty();
    return !me.isEmpty() && me == m_uid;
}

// Loads the user document and then, on one's own profile only, a post count from a second query.
// An exception skips the rest of the block, but loading still ends and loaded is still emitted, so
// that signal alone does not mean success.
QCoro::Task<> ProfileScreen::getData()
{
    QPointer<ProfileScreen> self(this);
    m_loading = true;
    rebuild();
    // These values are read before the first await, so the whole load works with one viewer and
    // one account even if the sign-in changes meanwhile.
    const QString me = signedInUidOrEmpty();
    const bool own = isOwnProfile();
    const QString uid = m_uid;
    try {
        const cloud::DocumentSnapshot snap = co_await user_service::user(uid).get();
        if (!self)
            co_return;
        // A missing document leaves m_userData as it was, which is empty on a first load; another
        // user's profile then gets neither a follow button nor a posts button.
        if (snap.exists())
            m_userData = snap.data();
        if (own) {
            const cloud::Query mine = profile_service::postsBy(me);
            const qint64 count = co_await mine.count();
            if (!self)
                co_return;
            m_postLen = int(count);
        }
        // The count is the length of the stored list. With followers a, b and c and b signed in,
        // m_followers is 3 and m_isFollowing is true.
        const QStringList followers = m_userData.value(QStringLiteral("followers")).toStringList();
        m_followers = int(followers.size());
        m_isFollowing = !me.isEmpty() && followers.contains(me);
        m_rating = m_userData.value(QStringLiteral("rating")).toDouble(0);
        m_raters = int(m_userData.value(QStringLiteral("numberOfRaters")).toInt(0));
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error loading profile: ") + velnor::currentExceptionText());
        if (!self)
            co_return;
    }
    // Must be cleared before rebuild, which would otherwise stop at the spinner.
    m_loading = false;
    rebuild();
    Q_EMIT loaded();
}

QWidget* ProfileScreen::buildStatColumn(int number, const QString& label)
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("statColumn"));
    auto* layout = new QVBoxLayout(column);
    auto* value = profileLabel(QString::number(number));
    value->setObjectName(QStringLiteral("statNumber"));
    value->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18px;"));
    value->setAlignment(Qt::AlignCenter);
    auto* text = profileLabel(label);
    text->setObjectName(QStringLiteral("statLabel"));
    text->setStyleSheet(QStringLiteral("color: grey; font-size: 15px;"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(value);
    layout->addWidget(text);
    return column;
}

// Callers set the members first and then call this; nothing in the old content is updated in
// place. While m_loading is set it only brings the spinner forward and leaves the previous content
// in the stack.
void ProfileScreen::rebuild()
{
    if (m_loading) {
        m_stack->setCurrentIndex(0);
        return;
    }
    const bool arabic = arabicEdition(m_country);
    const bool own = isOwnProfile();
    QPointer<ProfileScreen> self(this);

    auto* scroll = toolkit::makePlainScrollArea();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setAlignment(Qt::AlignTop);

    // The picture, with the photo change on one's own profile.
    auto* pictureBox = new QWidget;
    pictureBox->setFixedSize(128, 128);
    QWidget* picture = nullptr;
    // A picture chosen on this page takes precedence over the stored address and is drawn from
    // memory.
    if (!m_image.isNull()) {
        picture = new RoundPicture(m_image);
    } else {
        // The default avatar is used when the field is absent, is not text or is empty.
        const cloud::Value photo = m_userData.value(QStringLiteral("photoUrl"));
        const QString address = photo.isText() && !photo.toString().isEmpty() ? photo.toString()
                                                                               : cloud::settings().defaultAvatarUrl;
        auto* image = new toolkit::NetworkImage(address);
        image->setCircle(true);
        image->setFit(toolkit::NetworkImage::Fit::Cover);
        image->setFixedSize(128, 128);
        picture = image;
    }
    picture->setObjectName(QStringLiteral("profilePicture"));
    // Parented before the button below is created, because later siblings lie on top; in the other
    // order the picture would cover the button.
    picture->setParent(pictureBox);
    if (own) {
        auto* plus = new QToolButton(pictureBox);
        plus->setObjectName(QStringLiteral("changePhotoButton"));
        plus->setIcon(post_icons::icon(post_icons::Add, Qt::white, 18));
        plus->setStyleSheet(QStringLiteral("QToolButton { background: #2196F3; border-radius: 14px; }"));
        plus->setFixedSize(28, 28);
        // Puts the 28 pixel button at the lower right: 96 + 28 = 124, four pixels short of the
        // box's edges.
        plus->move(96, 96);
        connect(plus, &QToolButton::clicked, this, [self] {
            if (self)
                velnor::spawn(self->selectImage(), QStringLiteral("Error in selectImage"));
        });
    }
    column->addWidget(pictureBox, 0, Qt::AlignHCenter);

    const cloud::Value name = m_userData.value(QStringLiteral("username"));
    auto* nameLabel = profileLabel(name.isText() ? name.toString() : QString());
    nameLabel->setObjectName(QStringLiteral("profileName"));
    nameLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(nameLabel);

    const QString type = m_userData.value(QStringLiteral("type")).toString();
    // Other account types get no rating row. A rating of 4.5 from 12 raters reads "4.5" and "(12)"
    // beside the stars.
    if (type == QStringLiteral("استاذ") || type == QStringLiteral("مؤسسة")) {
        auto* ratingRow = new QWidget;
        ratingRow->setObjectName(QStringLiteral("ratingRow"));
        auto* row = new QHBoxLayout(ratingRow);
        row->addStretch(1);
        row->addWidget(ratingStarsSlot(m_rating));
        auto* value = profileLabel(QString::number(m_rating, 'f', 1));
        value->setObjectName(QStringLiteral("ratingValue"));
        row->addWidget(value);
        auto* raters = profileLabel(QStringLiteral("(%1)").arg(m_raters));
        raters->setObjectName(QStringLiteral("ratersValue"));
        row->addWidget(raters);
        row->addStretch(1);
        column->addWidget(ratingRow);
    }

    auto* counts = new QHBoxLayout;
    counts->addStretch(1);
    if (own) {
        counts->addWidget(buildStatColumn(m_postLen, arabic ? QStringLiteral("منشور") : QStringLiteral("Publication")));
        counts->addSpacing(24);
    }
    // The follower count appears only with the Arabic labels, whereas the post count above appears
    // in both editions.
    if (arabic)
        counts->addWidget(buildStatColumn(m_followers, QStringLiteral("متابع")));
    counts->addStretch(1);
    column->addLayout(counts);

    // The old button goes away with the old content, so the pointer is reset first. It stays null
    // on one's own profile and when there is no document.
    m_followButton = nullptr;
    const bool hasDocument = !m_userData.isEmpty();
    if (!own && hasDocument) {
        // m_following means that a change is being stored, not that the user is followed. Clicks
        // are dropped during that time, so a second toggle cannot start from a state that may
        // still be rolled back.
        auto follow = [self] {
            if (self && !self->m_following)
                velnor::spawn(self->toggleFollow(), QStringLiteral("Error following"));
        };
        if (m_isFollowing)
            m_followButton = new FollowButton(follow, Qt::white, Qt::gray,
                                              arabic ? QStringLiteral("الغاء المتابعة") : QStringLiteral("Unfollow"),
                                              Qt::black);
        else
            m_followButton = new FollowButton(follow, QColor(0x21, 0x96, 0xF3), QColor(0x21, 0x96, 0xF3),
                                              arabic ? QStringLiteral("متابعة") : QStringLiteral("Follow"), Qt::white);
        column->addWidget(m_followButton, 0, Qt::AlignHCenter);
    }

    auto* buttons = new QHBoxLayout;
    // Adds a button that creates its page only when clicked. The click handler copies make because
    // it runs after rebuild has returned; the helper itself captures by reference and must not be
    // kept beyond this call.
    auto pageButton = [&](const QString& objectName, const QString& text, std::function<QWidget*()> make) {
        auto* button = new QPushButton(text);
        button->setObjectName(objectName);
        connect(button, &QPushButton::clicked, this, [self, make] {
            if (!self)
                return;
            if (auto* nav = toolkit::Navigator::of(self))
                nav->push(make());
        });
        buttons->addWidget(button);
    };
    // Copied into a local so that the page factories capture plain values and do not reach into
    // this object.
    const QString country = m_country;
    if (own) {
        const QString uid = m_uid;
        pageButton(QStringLiteral("savedPostsButton"),
                   arabic ? QStringLiteral("المنشورات المحفوظة") : QStringLiteral("Publications sauvegarder"),
                   [country] { return new SavedPostScreen(country); });
        pageButton(QStringLiteral("myPostsButton"),
                   arabic ? QStringLiteral("مــــنشــــوراتي") : QStringLiteral("Mes publications"),
                   [uid, country] { return new MyPostsPage(uid, country); });
    } else if (hasDocument) {
        // The id in the document is preferred; m_uid serves when that field is absent or not text.
        const QString uid = m_userData.value(QStringLiteral("uid")).isText()
            ? m_userData.value(QStringLiteral("uid")).toString()
            : m_uid;
        pageButton(QStringLiteral("userPostsButton"),
                   arabic ? QStringLiteral(" منشورات ") : QStringLiteral("Publications de "),
                   [uid, country] { return new MyPostsPage(uid, country); });
    }
    column->addLayout(buttons);

    scroll->setWidget(page);
    // removeWidget only takes the old page out of the stack, so it has to be deleted separately.
    // Deletion is deferred because rebuild can run inside a click on one of that page's own
    // buttons: toggleFollow calls it before its first await.
    if (m_content) {
        m_stack->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = scroll;
    m_stack->addWidget(scroll);
    m_stack->setCurrentWidget(scroll);
}

// Starting from 10 followers and not following, the page shows 11 and the unfollow button before
// the write begins; a result of false brings back 10 and the follow button. With nobody signed in
// it returns without any change and without emitting followFinished.
QCoro::Task<> ProfileScreen::toggleFollow()
{
    QPointer<ProfileScreen> self(this);
    const QString me = signedInUidOrEmpty();
    const QString other = m_userData.value(QStringLiteral("uid")).isText()
        ? m_userData.value(QStringLiteral("uid")).toString()
        : m_uid;
    if (me.isEmpty())
        co_return;
    // The page changes at once; a failed write puts button and count back.
    const bool follow = !m_isFollowing;
    m_following = true;
    m_isFollowing = follow;
    m_followers += follow ? 1 : -1;
    rebuild();
    FireStoreMethods methods;
    bool stored = false;
    if (follow)
        stored = co_await methods.followUserOnce(me, other);
    else
        stored = co_await methods.unfollowUserOnce(me, other);
    if (!self)
        co_return;
    if (!stored) {
        m_isFollowing = !follow;
        m_followers += follow ? -1 : 1;
        rebuild();
    }
    m_following = false;
    Q_EMIT followFinished();
}

// Picks, decodes, uploads and records a new photo, in that order. Failures, including no image
// being picked, are thrown to the one catch below, which logs them. The page's members change only
// after all these steps have succeeded, so a failure leaves the shown picture alone. While the
// page exists, imageFinished is emitted on success and failure alike.
QCoro::Task<> ProfileScreen::selectImage()
{
    QPointer<ProfileScreen> self(this);
    const QString uid = m_uid;
    try {
        const std::optional<QByteArray> picked = co_await pickImage();
        if (!self)
            co_return;
        if (!picked)
            throw std::runtime_error("No Image Selected");
        const QByteArray bytes = *picked;
        // Decoding comes before the upload, so bytes that are not a readable image stop here and
        // nothing is sent. The lambda holds its own copy of the bytes and uses no member of the
        // page.
        auto decoding = cloud::onWorker([bytes] {
            QImage image;
            if (!image.loadFromData(bytes))
                throw std::runtime_error("Exception: Failed to decode image");
            return image;
        });
        const QImage decoded = co_await decoding;
        if (!self)
            co_return;
        const QString address = co_await uploadCompressedImageToCdn(bytes, QStringLiteral("profilePhotos"));
        if (address.isEmpty())
            throw std::runtime_error("Exception: Image upload failed");
        cloud::ValueMap change;
        change.insert(QStringLiteral("photoUrl"), address);
        // The page is not tested between the upload and this write, so the account still gets its
        // new photo if the page was closed meanwhile. That is why uid is a local copy.
        co_await user_service::user(uid).update(change);
        // New comments and the feed's prompt carry the new picture from now on.
        session().setPhotoUrl(address);
        velnor::logLine(QStringLiteral("Image uploaded successfully and Firestore updated: ") + address);
        if (!self)
            co_return;
        // Both are set: rebuild draws the new picture from m_image, while userData() agrees with
        // the stored document.
        m_image = decoded;
        m_userData.insert(QStringLiteral("photoUrl"), address);
        rebuild();
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error in selectImage: ") + velnor::currentExceptionText());
    }
    if (self)
        Q_EMIT imageFinished();
}
