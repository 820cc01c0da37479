#pragma once
// The registrations page of the signed-in teacher: the list of their courses,
// and for a chosen course the table of its subscribers (number, user name,
// join time), oldest first. The back arrow of the subscriber view returns to
// the course list without reading it again. A failed read is logged, shows
// one short line saying what failed and ends the loading.
#include "cloud/core/value.h"
#include "common/error.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QToolButton>
#include <QStringList>

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;

class Subscriptions : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit Subscriptions(QWidget* parent = nullptr);

    struct Course {
        QString id;
        QString name;
    };
    struct Subscriber {
        QString name;
        cloud::Timestamp joined;
    };

    // Reads the teacher's courses once.
    QCoro::Task<> fetchTutorials();
    // Reads one course's subscribers and shows them.
    QCoro::Task<> fetchSubscribers(QString id, QString name);
    // Returns to the course list (the subscriber view's back arrow).
    void backToCourses();

    bool isLoading() const { return m_loading; }
    const QList<Course>& courses() const { return m_courses; }
    QAbstractButton* courseCard(int index) const { return m_courseCards.value(index); }
    // The chosen course's id, empty in the course view.
    const QString& chosenCourseId() const { return m_chosenId; }
    // The table's rows as shown: {number, name, join time}.
    QList<QStringList> rows() const;
    // The empty text when shown, else "".
    QString emptyText() const;
    QToolButton* subscriberBackButton() const { return m_back; }

private:
    void showCourses();
    void showSubscribers(const QList<Subscriber>& subscribers);
    void setLoading();
    void fail(const velnor::Error& failure);

    bool m_loading = false;
    QList<Course> m_courses;
    QList<QAbstractButton*> m_courseCards;
    QString m_chosenId;
    QString m_chosenName;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_blank = nullptr;
    QWidget* m_courseList = nullptr;
    QVBoxLayout* m_courseLayout = nullptr;
    QLabel* m_empty = nullptr;
    QTableWidget* m_table = nullptr;
    QPointer<QToolButton> m_back;
};
