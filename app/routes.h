#pragma once
// The pages a card or other widget may open, by what they show. Widgets ask
// here instead of including the screens, so app/widgets stays below them.
// Each call pushes the page onto the navigator that holds `from`; with none,
// nothing opens.
//
//   routes::openComments(this, postId, countryCode);
#include <QString>

#include <memory>

class QWidget;
namespace cloud {
class Firestore;
}

namespace routes {

void openProfile(QWidget* from, const QString& uid, const QString& countryCode);
void openComments(QWidget* from, const QString& postId, const QString& countryCode);
void openPdf(QWidget* from, const QString& address);
// The rooms search, started with a room number found in a post's text.
void openRoomSearch(QWidget* from, const QString& uid, const QString& countryCode, const QString& roomNumber);
// A course's details; `store` empty for the app's own store.
void openCourseDetails(QWidget* from, const QString& tutorialId, std::shared_ptr<cloud::Firestore> store);

} // namespace routes
