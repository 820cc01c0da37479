/*
 * Runs the profile page against documents written to the store and compares its widgets, the
 * stored documents and the session with expected values. Each test writes its documents first,
 * then calls open(), which pushes the page and waits until loading has ended and there is content
 * to inspect. The follow and photo tests click the page's own buttons and wait on a signal spy,
 * because the result arrives some time after the click. The signed-in uid in `me` decides whether
 * a page counts as the user's own or someone else's.
 */
#include "screens/profile/profile_screen.h"

#include "app_fixture.h"
#include "wait_for.h"

#include "cloud/app.h"
#include "screens/profile/my_posts_page.h"
#include "screens/settings/settings_screen.h"
#include "toolkit/image_picker.h"
#include "utils/session.h"
#include "widgets/profile_follow_button.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// Answers at once with whatever `path` holds, so the photo test needs no file dialog. An empty
// optional stands for a choice the user cancelled.
class FakePicker : public toolkit::ImagePicker {
public:
    std::optional<QString> path;
    QCoro::Task<std::optional<QString>> pickImageFile(QWidget*) override { co_return path; }
};

// Gathers the labels with this object name. A missing label gives an empty list, which joins to an
// empty string, so the caller sees a failed comparison instead of a null pointer.
QStringList texts(QWidget* root, const QString& name)
{
    QStringList result;
    for (QLabel* l : root->findChildren<QLabel*>(name))
        result << l->text();
    return result;
}

} // namespace

class ProfileScreenTest : public testing_support::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        me = signIn("amina@example.com");
    }
    // Blocks until the write has finished, so a page opened on the next line already finds the
    // document.
    void setDoc(const QString& path, cloud::ValueMap data)
    {
        cloud::blockingWait(cloud::firestore()->doc(path).set(std::move(data)));
    }
    cloud::ValueMap user(const QString& path)
    {
        return cloud::blockingWait(cloud::firestore()->doc(path).get()).data();
    }
    // The wait uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns
    // a value. A page that never finishes loading is therefore reported, but still handed to the
    // caller.
    ProfileScreen* open(const QString& uid, const QString& country)
    {
        auto* screen = new ProfileScreen(uid, country);
        nav->push(screen);
        EXPECT_TRUE(WaitFor([&] { return !screen->isLoading() && screen->content(); }));
        settle();
        return screen;
    }
    // Finds QPushButton only, so tool buttons such as settingsButton are left out. The follow
    // button's text is included, and callers who want just the page links must take it out.
    QStringList buttons(ProfileScreen* s)
    {
        QStringList names;
        for (QPushButton* b : s->content()->findChildren<QPushButton*>())
            names << b->text();
        return names;
    }
    QString me;
};

TEST_F(ProfileScreenTest, WhatThePageShowsByEditionAndAccount)
{
    // The name carries markup on purpose: the label must be in plain text format, or the tags
    // would be rendered instead of shown.
    setDoc("users/teacher", {{"uid", "teacher"}, {"username", "Prof <b>Idrissi</b>"}, {"type", "استاذ"},
                             {"followers", QStringList{"x", "y"}}, {"rating", 3.5}, {"numberOfRaters", 4}});
    // Has neither followers nor rating fields, so the page must fall back to "0" followers and
    // "0.0 (0)".
    setDoc("users/plain", {{"uid", "plain"}, {"username", "Sara"}, {"type", "استاذ"}});
    // `me` is already among the followers, so the button must open in its unfollow state. With
    // this type no rating row is expected.
    setDoc("users/student", {{"uid", "student"}, {"username", "Yassine"}, {"type", "طالب بكالوريا"},
                             {"followers", QStringList{me}}});
    // Two posts belong to `me` and one to the teacher, so a count of 2 on the own page shows that
    // posts are filtered by uid.
    setDoc("posts/a", {{"uid", me}});
    setDoc("posts/b", {{"uid", me}});
    setDoc("posts/c", {{"uid", "teacher"}});

    struct Case {
        QString uid, country;
        QString title;
        QStringList stats; // numbers and labels, in order
        QString rating;    // "3.5 (4)", or empty for no row
        QString follow;    // the follow button's text, or empty
        QStringList pages;
    };
    // The "FR" rows expect French or English texts and no follower count, the "DZ" and "MA" rows
    // Arabic texts with one. The last row names an account without a document: the page still
    // loads and keeps its title, but shows no counts, rating, follow button or links.
    const Case cases[] = {
        {me, "DZ", "الملف الشخصي", {"2", "منشور", "0", "متابع"}, "", "", {"المنشورات المحفوظة", "مــــنشــــوراتي"}},
        {me, "FR", "Profile", {"2", "Publication"}, "", "", {"Publications sauvegarder", "Mes publications"}},
        {"teacher", "MA", "الملف الشخصي", {"2", "متابع"}, "3.5 (4)", "متابعة", {" منشورات "}},
        {"teacher", "FR", "Profile", {}, "3.5 (4)", "Follow", {"Publications de "}},
        {"plain", "DZ", "الملف الشخصي", {"0", "متابع"}, "0.0 (0)", "متابعة", {" منشورات "}},
        {"student", "FR", "Profile", {}, "", "Unfollow", {"Publications de "}},
        {"student", "MA", "الملف الشخصي", {"1", "متابع"}, "", "الغاء المتابعة", {" منشورات "}},
        {"nobody", "FR", "Profile", {}, "", "", {}},
    };
    for (const Case& c : cases) {
        const std::string what = QString(c.uid + " " + c.country).toStdString();
        ProfileScreen* s = open(c.uid, c.country);
        EXPECT_EQ(s->appBar()->title(), c.title) << what;
        QStringList stats;
        // Each column adds its number and then its label, so two columns give four entries, as in
        // the first case: 2 posts, then 0 followers.
        for (QWidget* col : s->content()->findChildren<QWidget*>("statColumn"))
            stats << col->findChild<QLabel*>("statNumber")->text() << col->findChild<QLabel*>("statLabel")->text();
        EXPECT_EQ(stats, c.stats) << what;
        QWidget* rating = s->content()->findChild<QWidget*>("ratingRow");
        if (c.rating.isEmpty()) {
            EXPECT_EQ(rating, nullptr) << what;
        } else {
            // Must stop the test on failure, since the next checks dereference the row.
            ASSERT_NE(rating, nullptr) << what;
            EXPECT_EQ(texts(rating, "ratingValue").join("") + " " + texts(rating, "ratersValue").join(""), c.rating)
                << what;
            EXPECT_NE(rating->findChild<QWidget*>("ratingStarsSlot"), nullptr) << what;
        }
        // Without a follow button this is a null string, which compares equal to the empty text in
        // the table.
        const QString follow = s->followButton() ? s->followButton()->text() : QString();
        EXPECT_EQ(follow, c.follow) << what;
        QStringList pages = buttons(s);
        // The follow button is a push button too; without this step its text would turn up among
        // the page links.
        pages.removeAll(follow);
        EXPECT_EQ(pages, c.pages) << what;
        // Compares two booleans, so a missing button on the own page fails just like an extra one
        // on another user's page.
        EXPECT_EQ(s->findChild<QToolButton*>("settingsButton") != nullptr, c.uid == me) << what;
        EXPECT_EQ(s->findChild<QToolButton*>("changePhotoButton") != nullptr, c.uid == me) << what;
        QLabel* name = s->content()->findChild<QLabel*>("profileName");
        EXPECT_EQ(name->textFormat(), Qt::PlainText);
        nav->pop();
        settle();
    }
}

TEST_F(ProfileScreenTest, FollowingChangesTheCountByOneAndFailuresGoBack)
{
    setDoc("users/teacher", {{"uid", "teacher"}, {"username", "Idrissi"}, {"followers", QStringList{"x"}}});
    ProfileScreen* s = open("teacher", "MA");
    // The spy counts over the whole test, so the three clicks are awaited as totals of 1, 2 and 3.
    QSignalSpy done(s, &ProfileScreen::followFinished);
    EXPECT_EQ(s->followers(), 1);

    s->followButton()->button()->click();
    // No wait stands between the click and this check: the count must go from 1 to 2 within the
    // click, before the write is confirmed.
    EXPECT_EQ(s->followers(), 2) << "at once";
    ASSERT_TRUE(WaitFor([&] { return done.count() == 1; }));
    EXPECT_TRUE(s->isFollowing());
    EXPECT_EQ(s->followers(), 2);
    EXPECT_EQ(s->followButton()->text(), "الغاء المتابعة");
    // A follow is kept on both sides: `me` is appended to the teacher's followers, and the teacher
    // is entered in the user's own following list.
    EXPECT_EQ(user("users/teacher").value("followers").toStringList(), QStringList({"x", me}));
    EXPECT_EQ(user("users/" + me).value("following").toStringList(), QStringList({"teacher"}));
    EXPECT_TRUE(session().following().contains("teacher"));

    // Unfollow even though the session list no longer knows the follow.
    session().setFollowing({});
    // The page's own state decides what the click does. If the emptied session list decided, this
    // would be a second follow instead of bringing the count from 2 to 1.
    s->followButton()->button()->click();
    ASSERT_TRUE(WaitFor([&] { return done.count() == 2; }));
    EXPECT_FALSE(s->isFollowing());
    EXPECT_EQ(s->followers(), 1);
    EXPECT_EQ(user("users/teacher").value("followers").toStringList(), QStringList({"x"}));

    // The account disappears: the write fails and button and count come back.
    cloud::blockingWait(cloud::firestore()->doc("users/teacher").del());
    s->followButton()->button()->click();
    // The signal has to come for a failed write as well, otherwise this wait would time out.
    ASSERT_TRUE(WaitFor([&] { return done.count() == 3; }));
    EXPECT_FALSE(s->isFollowing());
    EXPECT_EQ(s->followers(), 1);
    EXPECT_EQ(s->followButton()->text(), "متابعة");
    EXPECT_FALSE(session().following().contains("teacher"));
}

TEST_F(ProfileScreenTest, PhotoChange)
{
    // A known value that differs from the stored one, so an unwanted change to the session shows
    // up separately from one to the document.
    session().setPhotoUrl(QStringLiteral("https://old.example/p.jpg"));
    const QString before = user("users/" + me).value("photoUrl").toString();
    ProfileScreen* s = open(me, "FR");
    QSignalSpy done(s, &ProfileScreen::imageFinished);
    FakePicker picker;
    // Declared after `picker` and so destroyed before it, which keeps the pointer valid for as
    // long as it is in use.
    toolkit::ScopedImagePicker use(&picker);

    struct Case {
        const char* name;
        QByteArray content; // empty: cancelled
        bool changes;
    };
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    // Holds a real PNG encoded in memory, so the successful case needs no image file among the
    // test data.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const Case cases[] = {{"cancelled", {}, false}, {"no picture", "not a picture", false}, {"picture", png, true}};
    for (const Case& c : cases) {
        if (c.content.isEmpty()) {
            picker.path.reset();
        } else {
            // The file is closed when this block ends, which flushes the content before the button
            // is clicked. Each case overwrites the same file.
            QFile f(scratch.filePath("pick"));
            f.open(QIODevice::WriteOnly);
            f.write(c.content);
            picker.path = f.fileName();
        }
        // Every attempt, a cancelled one included, must add exactly one signal to this count.
        const qsizetype seen = done.count();
        s->findChild<QToolButton*>("changePhotoButton")->click();
        ASSERT_TRUE(WaitFor([&] { return done.count() == seen + 1; }, 15000)) << c.name;
        settle();
        const QString now = user("users/" + me).value("photoUrl").toString();
        if (!c.changes) {
            EXPECT_EQ(now, before) << c.name;
            EXPECT_EQ(session().photoUrl(), "https://old.example/p.jpg") << c.name;
            EXPECT_FALSE(s->hasNewPicture()) << c.name;
        } else {
            // The full address is not known beforehand, so the test checks its folder and that
            // session and document agree.
            EXPECT_TRUE(now.contains("profilePhotos/")) << now.toStdString();
            EXPECT_EQ(session().photoUrl(), now);
            EXPECT_TRUE(s->hasNewPicture());
        }
    }
}
