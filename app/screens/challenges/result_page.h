#pragma once
// The result screen of both variants: both players' rows, who has finished,
// the winner or a tie, and a celebration for a winning viewer. It follows the
// duel's document; the players' names and pictures are read once per screen.
// The back action leads to the welcome screen of its language.
#include "services/duel_result.h"
#include "screens/challenges/duel_variant.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>

class QLabel;
class QVariantAnimation;
class QVBoxLayout;

namespace duel {

struct PlayerDetails {
    QString username;
    QString photoUrl;
};

class ResultPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    ResultPage(const DuelVariant& variant, QString challengeId, QWidget* parent = nullptr);

    ResultWatch* watch() const { return m_watch; }
    QLabel* lineLabel() const { return m_line; }
    bool isCelebrating() const { return m_celebration != nullptr; }
    // What a row shows: "name|points text" per row, for tests.
    QStringList rowTexts() const;
    void goBack();
    // The player whose screen this is (by default the signed-in user).
    void setViewer(const QString& uid);

private:
    static QCoro::Task<> fetchDetails(QPointer<ResultPage> self, QString uid);
    void redraw();
    QWidget* buildRow(const ResultRow& row);

    const DuelVariant& m_variant;
    QString m_viewer;
    ResultWatch* m_watch;
    QHash<QString, PlayerDetails> m_details;
    QSet<QString> m_fetching;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_line = nullptr;
    QWidget* m_celebration = nullptr;
    QVariantAnimation* m_animation;
    QStringList m_rowTexts;
};

} // namespace duel
