/*
 * Adds only a constructor to the shared form, taking a year where the Algerian composer takes a
 * speciality.
 */
#pragma once
// The Moroccan composer.
#include "screens/feed/edition_post_screen.h"

class PostScreenMA : public EditionPostScreen {
    Q_OBJECT
public:
    PostScreenMA(QString uid, QString username, QString userType, qint64 year, QWidget* parent = nullptr);
};
