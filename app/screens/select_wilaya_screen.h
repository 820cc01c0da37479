#pragma once
// Asks an Algerian user without a province on record to choose one of the 58
// provinces and stores the whole label ("16- الجزائر") in users/{uid}.wilaya.
// "حفظ" stays disabled until a province is chosen; pressing it waits for the
// save: on success the session values take the province and the screen closes,
// on failure a one-line message tells why and the screen stays.
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QAbstractButton;
class QListWidget;

class SelectWilayaScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit SelectWilayaScreen(QWidget* parent = nullptr);

    QString selectedWilaya() const { return m_selectedWilaya; }
    QListWidget* list() const { return m_list; }
    QAbstractButton* saveButton() const { return m_save; }

    // Stores the label in the signed-in user's document; throws on failure.
    static QCoro::Task<> saveSelectedWilaya(QString label);

private:
    void choose(int row);
    void paintRows();
    static QCoro::Task<> save(QPointer<SelectWilayaScreen> self, QString label);

    QString m_selectedWilaya;
    QListWidget* m_list;
    QAbstractButton* m_save;
};
