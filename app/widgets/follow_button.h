#pragma once
// The follow button of a post card: a small bordered text button that follows
// the post's author. A tap hides it at once; half a second later the follow is
// stored (an explicit follow, never a toggle). When storing fails, the button
// comes back.
#include "cloud/core/value.h"

#include <QWidget>

class QPushButton;

class FollowButton2 : public QWidget {
    Q_OBJECT
public:
    FollowButton2(cloud::ValueMap post, QString countryCode, QWidget* parent = nullptr);

    double opacity() const { return m_opacity; }
    QString label() const;
    QPushButton* button() const { return m_button; }
    void tap();

    QSize sizeHint() const override;

Q_SIGNALS:
    // The follow was stored (true) or failed and the button is back (false).
    void followFinished(bool stored);

private:
    void setOpacity(double opacity);

    cloud::ValueMap m_post;
    QString m_countryCode;
    double m_opacity = 1.0;
    QPushButton* m_button;
};
