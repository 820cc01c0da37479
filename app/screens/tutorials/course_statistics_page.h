#pragma once
// Statistics of a teacher's courses, read once when the page opens: per course
// its subscribers, rating and the teacher's earnings.
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

class QStackedWidget;
class QVBoxLayout;

class CourseStatisticsPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit CourseStatisticsPage(QString uid, QWidget* parent = nullptr);

    enum class View { Loading, Error, NoCourse, Courses };

    View view() const { return m_view; }
    // Per course, as shown: {name, subscribers line, rating line, earnings line}.
    const QList<QStringList>& cards() const { return m_cards; }
    QString errorText() const { return m_errorText; }

private:
    QCoro::Task<> load();
    void showError(const QString& error);
    void showCourses(const QList<QStringList>& cards);

    QString m_uid;
    View m_view = View::Loading;
    QList<QStringList> m_cards;
    QString m_errorText;
    QStackedWidget* m_stack = nullptr;
};
