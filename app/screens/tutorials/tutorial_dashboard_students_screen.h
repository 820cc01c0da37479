#pragma once
// The page on which a student follows a bought course: lessons, files, live
// sessions, the teacher's notes, the student's rating and a comment box. It
// is built from the record it is given; only the rating reads the course again.
#include "cloud/firestore/firestore.h"
#include "models/tutorial.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

class QPlainTextEdit;
class QPushButton;
class RatingBlock;

class TutorialDashboardStudentsScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit TutorialDashboardStudentsScreen(Tutorial tutorial, std::shared_ptr<cloud::Firestore> store = {},
                                             QWidget* parent = nullptr);

    const Tutorial& tutorial() const { return m_tutorial; }
    // A live session's start as the page writes it: "2025 - 03 - 07 18:30".
    static QString formatStart(const QDateTime& start);
    // The section titles shown, top to bottom.
    QStringList sectionTitles() const;
    QList<QPushButton*> lessonCards() const { return m_lessons; }
    QList<QPushButton*> fileCards() const { return m_files; }
    // Each live card's title, start line and whether its button is enabled.
    struct LiveCard {
        QString title;
        QString start;
        bool enabled = false;
    };
    QList<LiveCard> liveCards() const;
    RatingBlock* ratingBlock() const { return m_rating; }
    QPlainTextEdit* feedbackField() const { return m_field; }
    QPushButton* sendButton() const { return m_send; }
    bool isSending() const { return m_sending; }

    QCoro::Task<> sendFeedback();

Q_SIGNALS:
    void feedbackFinished(bool ok);

private:
    QWidget* title(const QString& text);

    Tutorial m_tutorial;
    std::shared_ptr<cloud::Firestore> m_store;
    QWidget* m_content = nullptr;
    QList<QPushButton*> m_lessons;
    QList<QPushButton*> m_files;
    QList<QWidget*> m_live;
    RatingBlock* m_rating = nullptr;
    QPlainTextEdit* m_field = nullptr;
    QPushButton* m_send = nullptr;
    bool m_sending = false;
};
