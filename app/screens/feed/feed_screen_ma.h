/*
 * Fits the shared edition feed page to Morocco through its constructor and its own composer.
 */
#pragma once
// The Moroccan feed page.
#include "screens/feed/edition_feed_screen.h"

class FeedScreenMA : public EditionFeedScreen {
    Q_OBJECT
public:
    FeedScreenMA(QString countryCode, QString uid, QString username, QString userType, qint64 year,
                 QWidget* parent = nullptr);

protected:
    QWidget* makeComposer() const override;
};
