#pragma once
// The student's own stars for a course on its dashboard: five stars showing
// the rating the student gave before, a tap chooses anew, and "إرسال التقييم"
// (shown while the choice differs from the saved one) sends it for the course
// and its teacher at once.
#include "cloud/firestore/firestore.h"
#include "models/tutorial.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

class RatingBlock : public QWidget {
    Q_OBJECT
public:
    RatingBlock(Tutorial tutorial, std::shared_ptr<cloud::Firestore> store, QWidget* parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    double selected() const { return m_selected; }
    double saved() const { return m_saved; }
    QToolButton* star(int worth) const { return m_stars.value(worth - 1); }
    QPushButton* sendButton() const { return m_send; }
    QLabel* errorLabel() const { return m_error; }
    bool isSending() const { return m_sending; }

    void choose(int worth);
    QCoro::Task<> submitRating();

Q_SIGNALS:
    void loadedChanged();
    void submitted(bool ok);

private:
    QCoro::Task<> load();
    void redraw();

    Tutorial m_tutorial;
    std::shared_ptr<cloud::Firestore> m_store;
    bool m_loaded = false;
    bool m_sending = false;
    double m_selected = 0;
    double m_saved = 0;
    QWidget* m_spinner = nullptr;
    QWidget* m_row = nullptr;
    QList<QToolButton*> m_stars;
    QPushButton* m_send = nullptr;
    QLabel* m_error = nullptr;
};
