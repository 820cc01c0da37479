#pragma once
// The advertise-with-us page: a static Arabic page that leads institutions and
// teachers to the advertising console, the support telephone line and the
// customer-service chat channel. Its only live content is a promotional
// picture, picked at random among the active "adsServices" announcements at
// every answer of a live query.
#include "cloud/firestore/listener.h"
#include "toolkit/scaffold.h"

#include <functional>

namespace cloud {
class QuerySnapshot;
}
namespace toolkit {
class NetworkImage;
}

class CampaignScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    // Picks an index in [0, count).
    using RandomSource = std::function<qsizetype(qsizetype count)>;

    CampaignScreen(QString consoleAddress, QString phoneLink, QString channelAddress, QWidget* parent = nullptr);
    ~CampaignScreen() override;

    void setRandomSource(RandomSource source) { m_random = std::move(source); }

    // The picture area; hidden while no announcement (or no image) is there.
    toolkit::NetworkImage* picture() const { return m_picture; }

private:
    void showAnnouncements(const cloud::QuerySnapshot& answer);
    void openLink(const QString& address, bool telephone);

    QString m_consoleAddress;
    QString m_phoneLink;
    QString m_channelAddress;
    RandomSource m_random;
    toolkit::NetworkImage* m_picture = nullptr;
    cloud::ListenerRegistration m_announcements;
};
