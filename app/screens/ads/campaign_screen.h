#pragma once
// The advertise-with-us page.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class CampaignScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    CampaignScreen(QString consoleAddress, QString phoneLink, QString channelAddress, QWidget* parent = nullptr);

private:
    QString m_consoleAddress;
    QString m_phoneLink;
    QString m_channelAddress;
};
