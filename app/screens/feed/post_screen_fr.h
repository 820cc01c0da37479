/*
 * Adds only a constructor to the shared form; all behaviour stays in the base.
 */
#pragma once
// The French composer.
#include "screens/feed/edition_post_screen.h"

class PostScreenFR : public EditionPostScreen {
    Q_OBJECT
public:
    PostScreenFR(QString uid, QString username, QString userType, qint64 year, QWidget* parent = nullptr);
};
