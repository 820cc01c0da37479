#pragma once
// The student's own courses: a strip of upcoming live sessions (those that
// started less than a day ago or start later, by start time) above a grid of
// the courses bought. Both follow the store while the page is open.
#include "cloud/firestore/firestore.h"
#include "resources/tutorial_service.h"
#include "toolkit/scaffold.h"

class QLabel;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class CourseGrid;

class MyTutorialCard : public QWidget {
    Q_OBJECT
public:
    MyTutorialCard(QString photoUrl, QString name, QString module, QString teacher, QWidget* parent = nullptr);
Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class MyTutorialScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit MyTutorialScreen(std::shared_ptr<cloud::Firestore> store = {}, QWidget* parent = nullptr);

    // The live sessions in the order the strip shows them: by start time.
    static QList<LiveSessionItem> sortedSessions(QList<LiveSessionItem> sessions);

    bool coursesLoaded() const { return m_coursesLoaded; }
    bool sessionsLoaded() const { return m_sessionsLoaded; }
    QList<Tutorial> courses() const { return m_courses; }
    QList<LiveSessionItem> sessions() const { return m_sessions; }
    QList<QPushButton*> joinButtons() const;
    QString emptyText() const;
    CourseGrid* grid() const { return m_grid; }

Q_SIGNALS:
    void coursesChanged();
    void sessionsChanged();

private:
    void showCourses();
    void showSessions();
    void showError(QVBoxLayout* layout, const QString& error);

    TutorialService m_service;
    std::shared_ptr<cloud::Firestore> m_store;
    cloud::ListenerRegistration m_coursesListener;
    cloud::ListenerRegistration m_sessionsListener;
    bool m_coursesLoaded = false;
    bool m_sessionsLoaded = false;
    QList<Tutorial> m_courses;
    QList<LiveSessionItem> m_sessions;
    QWidget* m_strip = nullptr;
    QVBoxLayout* m_stripLayout = nullptr;
    QWidget* m_area = nullptr;
    QVBoxLayout* m_areaLayout = nullptr;
    CourseGrid* m_grid = nullptr;
};
