#pragma once
// What the two course details pages share: the introduction video in an
// embedded web view, the subscribe button with its confirmation and the
// purchase, the course's facts, the published comments and the support line.
// Below 601 px of width one scrolling column, from 601 on video on the left
// two thirds and the rest in a column on the right.
#include "cloud/firestore/firestore.h"
#include "models/tutorial.h"
#include "resources/course_purchase.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QStackedWidget;
class VideoWebView;

class CourseDetailsPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    bool isBusy() const { return m_busy; }
    bool videoReady() const { return m_videoReady; }
    bool feedbackLoaded() const { return m_feedbackLoaded; }
    bool isTwoColumns() const { return m_twoColumns; }
    const QList<cloud::ValueMap>& comments() const { return m_comments; }
    QPushButton* subscribeButton() const { return m_subscribe; }
    QPushButton* supportLine() const { return m_support; }
    // The facts card's lines, top to bottom.
    QStringList factLines() const;
    // Each comment card's lines: name, date, comment.
    QList<QStringList> commentLines() const;
    QString emptyCommentsText() const;

    // The comment date: "yyyy-MM-dd", with " HH:mm:ss" when `withTime`.
    static QString formatTimestamp(const cloud::Timestamp& timestamp, bool withTime);
    // The price as the facts card shows it: the smallest whole number not below it.
    static QString priceFacts(double price);

    // The subscribe button's action without the dialog (tests).
    QCoro::Task<> subscribe();

Q_SIGNALS:
    void purchaseFinished();
    void webViewFailed();

protected:
    CourseDetailsPage(course_purchase::Variant variant, std::shared_ptr<cloud::Firestore> store, QWidget* parent);
    void resizeEvent(QResizeEvent* event) override;

    // Shows the course once its record is there and starts the video and the comments.
    void showCourse(const Tutorial& tutorial);
    void setBusy(bool busy);

    std::shared_ptr<cloud::Firestore> m_store;
    Tutorial m_tutorial;
    bool m_loaded = false;

private:
    QCoro::Task<> initializeWebView();
    QCoro::Task<> fetchFeedback();
    QCoro::Task<> showConfirmationDialog();
    void rebuild();
    QWidget* buildFacts();
    QWidget* buildComments();

    course_purchase::Variant m_variant;
    bool m_busy = false;
    bool m_videoReady = false;
    bool m_feedbackLoaded = false;
    bool m_twoColumns = false;
    QList<cloud::ValueMap> m_comments;
    VideoWebView* m_video = nullptr;      // kept across rebuilds
    QStackedWidget* m_videoArea = nullptr;
    QPushButton* m_subscribe = nullptr;
    QPushButton* m_support = nullptr;
    QWidget* m_facts = nullptr;
    QWidget* m_commentsBox = nullptr;
};
