#pragma once
// One post, looked up by its id.
// Placeholder until this page is built: it shows its title only.
#include "toolkit/scaffold.h"

class postcommentsscreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    postcommentsscreen(QString country, QString postId, QWidget* parent = nullptr);

private:
    QString m_country;
    QString m_postId;
};
