#pragma once
// The teacher's own courses (tutorials whose creatorUid is the uid), live, each
// with its price, plan and review state; a tap opens the course editor with
// the course's data.
#include "cloud/firestore/firestore.h"
#include "toolkit/scaffold.h"

#include <QList>

class QAbstractButton;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

class MyTutorialListScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit MyTutorialListScreen(QString uid, QWidget* parent = nullptr);

    struct Row {
        QString id;
        QString name;      // as shown ("بدون عنوان" when absent)
        QString priceText; // "السعر: DZD 1500"
        QString typeText;  // "النوع: ..."
        QString state;     // the review state's label
        QColor colour;
        cloud::ValueMap data;
    };

    bool isLoaded() const { return m_loaded; }
    const QList<Row>& rows() const { return m_rows; }
    QAbstractButton* card(int index) const { return m_cards.value(index); }
    // The empty text when shown, else "".
    QString emptyText() const;

private:
    void showCourses(const cloud::QuerySnapshot& snapshot);
    void showEmpty();
    void open(int index);

    QString m_uid;
    bool m_loaded = false;
    QList<Row> m_rows;
    QList<QAbstractButton*> m_cards;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_empty = nullptr;
    QVBoxLayout* m_list = nullptr;
    cloud::ListenerRegistration m_query;
};
