#pragma once
// The teacher's course dashboard: the earnings from courses (users/{uid}
// profit, followed while the page is shown and read anew whenever it is shown
// again; a failed read shows the failure's text) and six entries in a grid of one
// column per 200 logical pixels of the window's width (one under 200): course
// creation, live session (not yet available), my courses, statistics,
// registrations and payout; under them the service information button.
#include "cloud/firestore/listener.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

class QAbstractButton;
class QGridLayout;
class QLabel;

class TutorialTeacherScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    TutorialTeacherScreen(QString uid, QWidget* parent = nullptr);

    // Reads the profit once and redraws it (or the failure's text).
    QCoro::Task<> fetchProfit();

    double profit() const { return m_profit; }
    QString profitText() const;
    // The entry cards in their order; their `label` property holds the label.
    const QList<QAbstractButton*>& entries() const { return m_entries; }
    QAbstractButton* entry(const QString& label) const;
    QAbstractButton* informationButton() const { return m_information; }
    int columnCount() const { return m_columns; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void layOutEntries();
    void followProfit();
    void showProfit(const cloud::DocumentSnapshot& user);
    void showProfitFailure(const QString& text);
    void openEntry(int index);

    QString m_uid;
    double m_profit = 0;
    int m_columns = 0;
    QLabel* m_profitLabel = nullptr;
    QGridLayout* m_grid = nullptr;
    QList<QAbstractButton*> m_entries;
    QAbstractButton* m_information = nullptr;
    QPointer<QWidget> m_watchedWindow;
    cloud::ListenerRegistration m_profitListener;
    bool m_followingProfit = false;
};
