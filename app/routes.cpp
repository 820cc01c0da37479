/*
 * Opens screens on behalf of widgets that do not include them. Each function wraps one screen's
 * constructor in a lambda and leaves the rest to push().
 */
#include "routes.h"

#include "screens/comments/comment_screen.h"
#include "screens/pdf/pdf_viewer_screen.h"
#include "screens/profile/profile_screen.h"
#include "screens/rooms/search_screen.h"
#include "screens/tutorials/tutorial_details_screen2.h"
#include "toolkit/navigator.h"

namespace routes {

namespace {

// The page is made only after a navigator is found, so none is left without an owner. The lambda
// runs before push() returns, which is why callers may capture their parameters by reference.
template <typename MakePage>
void push(QWidget* from, MakePage make)
{
    if (toolkit::Navigator* nav = toolkit::Navigator::of(from))
        nav->push(make());
}

} // namespace

void openProfile(QWidget* from, const QString& uid, const QString& countryCode)
{
    push(from, [&] { return new ProfileScreen(uid, countryCode); });
}

void openComments(QWidget* from, const QString& postId, const QString& countryCode)
{
    push(from, [&] { return new CommentScreen(postId, countryCode); });
}

void openPdf(QWidget* from, const QString& address)
{
    push(from, [&] { return new PDFViewerScreen(address); });
}

void openRoomSearch(QWidget* from, const QString& uid, const QString& countryCode, const QString& roomNumber)
{
    push(from, [&] { return new SearchScreen2(uid, countryCode, roomNumber); });
}

void openCourseDetails(QWidget* from, const QString& tutorialId, std::shared_ptr<cloud::Firestore> store)
{
    // Moving is fine since the lambda runs at most once.
    push(from, [&] { return new TutorialDetailsScreen2(tutorialId, std::move(store)); });
}

} // namespace routes
