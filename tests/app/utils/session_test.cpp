/*
 * Checks the session's values and the signals that report their changes, without running any
 * fetch. Each test builds its own Session and attaches a counter to its signals, then calls
 * setters, edits lists in place or clears the session, and compares the counts with the stored
 * values. The counter is attached after any preparation whose signals should not count. The
 * clearing test also needs a signed-in account, because the session takes its uid from there once
 * the one set by hand is gone.
 */
#include "utils/session.h"

#include "resources/ad_manager.h"
#include "temp_project.h"

#include "cloud/core/wait.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::TempProject;

namespace {

// How often each of the session's signals fired.
struct SessionSignalCounts {
    // Several setters share one signal: the year, the province and the photo, among others, all
    // raise this one.
    int profile = 0;
    int follows = 0;
    int promoted = 0;
    int ads = 0;
    int signedOut = 0;

    // The connected lambdas keep a pointer to this object, so it must stay at the same address,
    // uncopied, for as long as the session can signal. Signals sent before construction are not
    // counted.
    explicit SessionSignalCounts(Session& s)
    {
        QObject::connect(&s, &Session::profileChanged, [this] { ++profile; });
        QObject::connect(&s, &Session::followsChanged, [this] { ++follows; });
        QObject::connect(&s, &Session::promotedCoursesChanged, [this] { ++promoted; });
        QObject::connect(&s, &Session::adsChanged, [this] { ++ads; });
        QObject::connect(&s, &Session::signedOut, [this] { ++signedOut; });
    }
    // Compared with a single counter, the sum reveals a signal of another group: if one counter is
    // 1 and the total is 2, something else fired too.
    int total() const { return profile + follows + promoted + ads + signedOut; }
};

// The signals a setter can raise in the table below. signedOut is left out because it comes from
// clear(), not from a setter.
enum class SessionSignal { Profile, Follows, Promoted, Ads };

int sessionSignalCount(const SessionSignalCounts& c, SessionSignal which)
{
    switch (which) {
    case SessionSignal::Profile: return c.profile;
    case SessionSignal::Follows: return c.follows;
    case SessionSignal::Promoted: return c.promoted;
    case SessionSignal::Ads: return c.ads;
    }
    // Reached only for a value outside the enumerators. -1 can never equal an expected count, so
    // such a case fails instead of passing by chance.
    return -1;
}

const cloud::ValueMap kSessionCourse{{"tutorialID", "c1"}, {"impressions", 3}};
// Same course id as above with a different impression count, so the two maps are unequal although
// they describe one course.
const cloud::ValueMap kSessionCourseSeenMore{{"tutorialID", "c1"}, {"impressions", 4}};

} // namespace

TEST(Session, EachSetterSignalsOnceOnARealChangeOnly)
{
    struct Case {
        const char* name;
        std::function<void(Session&)> set;      // sets a value different from the default
        std::function<void(Session&)> again;    // sets another value, or the same in another way
        // Decides the count after the second call: 2 if true, 1 if false.
        bool againChanges;
        SessionSignal signal;
        // Looked at after the second call, so it must describe the value set by again, not the one
        // set by set.
        std::function<bool(const Session&)> holds;
    };
    // The second call either repeats the value, which must stay silent, or really changes it.
    // Equality goes by content: the username given once as a plain literal and once as a
    // QStringLiteral is the same value, while g1, g2 turned into g2, g1 is a change. Going back to
    // an empty text or to false counts as a change as well.
    const std::vector<Case> cases = {
        {"username", [](Session& s) { s.setUsername("Amina"); }, [](Session& s) { s.setUsername(QStringLiteral("Amina")); },
         false, SessionSignal::Profile, [](const Session& s) { return s.username() == "Amina"; }},
        {"country", [](Session& s) { s.setCountry("DZ"); }, [](Session& s) { s.setCountry("FR"); }, true,
         SessionSignal::Profile, [](const Session& s) { return s.country() == "FR"; }},
        {"type", [](Session& s) { s.setType("طالب بكالوريا"); }, [](Session& s) { s.setType("طالب بكالوريا"); }, false,
         SessionSignal::Profile, [](const Session& s) { return s.type() == "طالب بكالوريا"; }},
        {"year", [](Session& s) { s.setYear(12); }, [](Session& s) { s.setYear(11); }, true, SessionSignal::Profile,
         [](const Session& s) { return s.year() == 11; }},
        {"province", [](Session& s) { s.setWilaya("16- الجزائر"); }, [](Session& s) { s.setWilaya("16- الجزائر"); },
         false, SessionSignal::Profile, [](const Session& s) { return s.wilaya() == "16- الجزائر"; }},
        {"photo", [](Session& s) { s.setPhotoUrl("https://a/1.png"); }, [](Session& s) { s.setPhotoUrl("https://a/2.png"); },
         true, SessionSignal::Profile, [](const Session& s) { return s.photoUrl() == "https://a/2.png"; }},
        {"speciality", [](Session& s) { s.setSpeciality("رياضيات"); }, [](Session& s) { s.setSpeciality("رياضيات"); },
         false, SessionSignal::Profile, [](const Session& s) { return s.speciality() == "رياضيات"; }},
        {"subject taught", [](Session& s) { s.setMaterialTeacher("فيزياء"); }, [](Session& s) { s.setMaterialTeacher(""); },
         true, SessionSignal::Profile, [](const Session& s) { return s.materialTeacher().isEmpty(); }},
        {"shell's province", [](Session& s) { s.setShellWilaya("31- وهران"); }, [](Session& s) { s.setShellWilaya("31- وهران"); },
         false, SessionSignal::Profile, [](const Session& s) { return s.shellWilaya() == "31- وهران"; }},
        {"followers", [](Session& s) { s.setFollowers({"f1"}); }, [](Session& s) { s.setFollowers({"f1"}); }, false,
         SessionSignal::Follows, [](const Session& s) { return s.followers() == QStringList{"f1"}; }},
        {"following, order counts", [](Session& s) { s.setFollowing({"g1", "g2"}); },
         [](Session& s) { s.setFollowing({"g2", "g1"}); }, true, SessionSignal::Follows,
         [](const Session& s) { return s.following() == QStringList({"g2", "g1"}); }},
        {"priority courses", [](Session& s) { s.setPriorityCourses({kSessionCourse}); },
         [](Session& s) { s.setPriorityCourses({kSessionCourse}); }, false, SessionSignal::Promoted,
         [](const Session& s) { return s.priorityCourses().size() == 1; }},
        {"excellence courses, a changed document", [](Session& s) { s.setExcellenceCourses({kSessionCourse}); },
         [](Session& s) { s.setExcellenceCourses({kSessionCourseSeenMore}); }, true, SessionSignal::Promoted,
         [](const Session& s) { return s.excellenceCourses() == QList<cloud::ValueMap>{kSessionCourseSeenMore}; }},
        {"campaigns", [](Session& s) { s.setCachedAds({kSessionCourse}); }, [](Session& s) { s.setCachedAds({kSessionCourse}); },
         false, SessionSignal::Ads, [](const Session& s) { return s.cachedAds().size() == 1; }},
        {"square", [](Session& s) { s.setSquareAdAvailable(true); }, [](Session& s) { s.setSquareAdAvailable(true); },
         false, SessionSignal::Ads, [](const Session& s) { return s.squareAdAvailable(); }},
        {"sidebar", [](Session& s) { s.setSidebarAdAvailable(true); }, [](Session& s) { s.setSidebarAdAvailable(false); },
         true, SessionSignal::Ads, [](const Session& s) { return !s.sidebarAdAvailable(); }},
        {"web banner", [](Session& s) { s.setWebBannerAdAvailable(true); },
         [](Session& s) { s.setWebBannerAdAvailable(true); }, false, SessionSignal::Ads,
         [](const Session& s) { return s.webBannerAdAvailable(); }},
        {"video", [](Session& s) { s.setVideoAdAvailable(true); }, [](Session& s) { s.setVideoAdAvailable(false); }, true,
         SessionSignal::Ads, [](const Session& s) { return !s.videoAdAvailable(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new session for each case starts from the default values, so the first call is sure to
        // be a change and the counts start at 0.
        Session s;
        SessionSignalCounts counts(s);
        c.set(s);
        EXPECT_EQ(sessionSignalCount(counts, c.signal), 1);
        // The group's own counter is already known to be 1, so a total of 1 leaves no room for
        // another signal.
        EXPECT_EQ(counts.total(), 1) << "no other signal";
        c.again(s);
        EXPECT_EQ(sessionSignalCount(counts, c.signal), c.againChanges ? 2 : 1);
        EXPECT_EQ(counts.total(), c.againChanges ? 2 : 1);
        EXPECT_TRUE(c.holds(s));
    }
}

// The ToCount accessors give write access to the stored lists themselves, past the setters and
// their comparison, so a change made this way is kept but not announced.
TEST(Session, CountingAnImpressionInPlaceSignalsNothing)
{
    Session s;
    s.setPriorityCourses({kSessionCourse});
    s.setExcellenceCourses({kSessionCourse});
    // Attached after the lists are set, so the signals of those two setters are not part of the
    // total.
    SessionSignalCounts counts(s);
    (*s.priorityCoursesToCount())[0].insert("impressions", 4);
    (*s.excellenceCoursesToCount())[0].insert("impressions", 9);
    // Inserting an existing key replaces its value, so the 3 becomes 4. Both lists started from
    // the same constant, and the different results, 4 here and 9 below, show that an edit to one
    // does not reach the other.
    EXPECT_EQ(s.priorityCourses().first(), kSessionCourseSeenMore);
    EXPECT_EQ(s.excellenceCourses().first().value("impressions").toInt(), 9);
    EXPECT_EQ(counts.total(), 0);
}

TEST(Session, ClearingEmptiesEveryValueAndSaysSo)
{
    TempProject project;
    const std::shared_ptr<cloud::App> app = project.makeDefaultApp();
    cloud::blockingWait(cloud::auth()->createUserWithEmailAndPassword("a@example.com", "secret1"));
    const QString first = cloud::auth()->currentUser()->uid;

    Session s;
    // Differs from the signed-in account's uid, so the check after clear() can tell which of the
    // two is returned.
    s.setUid("someone-else");
    // These setters share one signature, which lets a single loop call them through member
    // pointers. The year, the lists and the flags take other types and are set one by one below.
    for (auto set : {&Session::setUsername, &Session::setCountry, &Session::setType, &Session::setWilaya,
                     &Session::setPhotoUrl, &Session::setSpeciality, &Session::setMaterialTeacher,
                     &Session::setShellWilaya})
        (s.*set)(QStringLiteral("x"));
    s.setYear(12);
    s.setFollowers({"f1"});
    s.setFollowing({"g1"});
    s.setPriorityCourses({kSessionCourse});
    s.setExcellenceCourses({kSessionCourse});
    s.setCachedAds({kSessionCourse});
    s.setSquareAdAvailable(true);
    s.setSidebarAdAvailable(true);
    s.setWebBannerAdAvailable(true);
    s.setVideoAdAvailable(true);
    // Holding the manager here keeps it alive after the session lets go of it, so its state can
    // still be checked. It also means that a new manager cannot reuse its address, which makes the
    // comparison below reliable.
    const std::shared_ptr<AdManager> manager = s.adManager();

    // Attached once everything is filled, so the counts below come from clear() alone.
    SessionSignalCounts counts(s);
    s.clear();
    EXPECT_EQ(counts.signedOut, 1);
    // The lower bound leaves open whether clear() signals once for the whole group or once for
    // each value; signing out, in contrast, must be announced exactly once.
    EXPECT_GE(counts.profile, 1);
    EXPECT_GE(counts.follows, 1);
    EXPECT_GE(counts.promoted, 1);
    EXPECT_GE(counts.ads, 1);
    for (const QString& text : {s.username(), s.country(), s.type(), s.wilaya(), s.photoUrl(), s.speciality(),
                                s.materialTeacher(), s.shellWilaya()})
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    EXPECT_EQ(s.year(), 0);
    EXPECT_TRUE(s.followers().isEmpty() && s.following().isEmpty());
    EXPECT_TRUE(s.priorityCourses().isEmpty() && s.excellenceCourses().isEmpty());
    EXPECT_TRUE(s.cachedAds().isEmpty());
    EXPECT_FALSE(s.squareAdAvailable() || s.sidebarAdAvailable() || s.webBannerAdAvailable() || s.videoAdAvailable());
    EXPECT_TRUE(manager->isRetired()) << "the account's manager changes nothing shared any more";
    EXPECT_NE(s.adManager(), manager);
    EXPECT_EQ(s.uid(), first) << "the uid set by hand is gone; the next read takes the account signed in now";

    // A second account starts from nothing: clearing an empty session says
    // only that the user signed out.
    cloud::blockingWait(cloud::auth()->signOut());
    // Empties the session before counting starts, so that the next clear() has nothing left to
    // change.
    s.clear();
    SessionSignalCounts again(s);
    s.clear();
    EXPECT_EQ(again.signedOut, 1);
    // Together with the line above this rules out the profile, follows, promoted and ads signals,
    // since none of those values changed.
    EXPECT_EQ(again.total(), 1);
    // With the account signed out and the session cleared there is no uid to fall back on, so
    // reading it throws instead of returning an empty text.
    EXPECT_THROW(s.uid(), cloud::Error);
}
