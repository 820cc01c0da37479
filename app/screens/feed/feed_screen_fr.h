/*
 * Fits the shared edition feed page to France through its constructor and its own composer.
 */
#pragma once
// The French feed page.
#include "screens/feed/edition_feed_screen.h"

class FeedScreenFR : public EditionFeedScreen {
    Q_OBJECT
public:
    FeedScreenFR(QString countryCode, QString uid, QString username, QString userType, qint64 year,
                 QWidget* parent = nullptr);

protected:
    QWidget* makeComposer() const override;
};
