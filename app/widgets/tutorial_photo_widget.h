#pragma once
// The promoted-course banner: of the candidate courses it is given (a list
// shared with its caller), it picks the one shown least (the later of equal
// counts), counts one impression for it in the store and then in the list,
// and shows its first picture; a tap opens the course's details by id. It
// takes no room while it picks, and none for an empty list.
#include "cloud/core/value.h"
#include "cloud/firestore/firestore.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace toolkit {
class NetworkImage;
}

class TutorialPhotoWidget : public QWidget {
    Q_OBJECT
public:
    // `tutorials` outlives the banner (the process-wide promoted list).
    explicit TutorialPhotoWidget(QList<cloud::ValueMap>* tutorials, std::shared_ptr<cloud::Firestore> store = {},
                                 QWidget* parent = nullptr);

    // The index of the least-shown course (ties to the later one), -1 for none.
    static int chooseIndex(const QList<cloud::ValueMap>& tutorials);

    bool isLoading() const { return m_loading; }
    QString chosenId() const { return m_chosenId; }
    toolkit::NetworkImage* picture() const { return m_picture; }

    QCoro::Task<> incrementImpressions(QString tutorialID);

Q_SIGNALS:
    void ready();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> initializeTutorial();

    QList<cloud::ValueMap>* m_tutorials;
    std::shared_ptr<cloud::Firestore> m_store;
    bool m_loading = true;
    QString m_chosenId;
    toolkit::NetworkImage* m_picture = nullptr;
};
