#pragma once
// A teacher's payout page: first the two identity photos (national identity
// card and a crossed-out postal cheque), then, once both are on file, the
// history of payouts that the back office records. Texts in Arabic but for
// the title.
#include "cloud/firestore/firestore.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace toolkit {
class CircularProgressIndicator;
}

class PayoutPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit PayoutPage(QString uid, QWidget* parent = nullptr);

    // Reads the photo addresses from users/<uid>; with both on file the page
    // shows the payout history.
    QCoro::Task<> checkUploadStatus();
    // kind: "id" or "bankIdentity"; path: the picked picture file. Stores the
    // file at payouts/<uid>/<kind> and its address in users/<uid>; once both
    // addresses are on file, pushes a fresh page that shows the history.
    QCoro::Task<> uploadPhoto(QString kind, QString path);

    // What the page holds and shows (for tests).
    bool statusChecked() const { return m_statusChecked; }
    bool isUploaded() const { return m_uploaded; }
    bool isUploading(const QString& kind) const;
    QString idPhotoUrl() const { return m_idPhotoUrl; }
    QString bankIdentityPhotoUrl() const { return m_bankIdentityPhotoUrl; }
    QPushButton* uploadButton(const QString& kind) const;
    bool historyLoaded() const { return m_historyLoaded; }
    // The history's rows as shown: {amount cell, day cell}.
    QList<QStringList> rows() const;
    QString emptyText() const; // "لا توجد دفعات حاليا" when shown

    // An amount as its plain text and " DZD" ("1500 DZD", "1500.0 DZD"); empty when not a number.
    static QString amountText(const cloud::Value* amount);
    // A day as "dd MMMM yyyy" in Arabic with Arabic-Indic digits ("٠٥ يناير ٢٠٢٥"); empty when not a time.
    static QString dayText(const cloud::Value* date);

private:
    QWidget* buildUploadView();
    QWidget* buildHistoryView();
    void showHistory(const cloud::QuerySnapshot& snapshot);
    void refreshButtons();
    QCoro::Task<> pickAndUpload(QString kind);

    QString m_uid;
    QString m_idPhotoUrl;
    QString m_bankIdentityPhotoUrl;
    bool m_uploadingId = false;
    bool m_uploadingBank = false;
    bool m_uploaded = false;
    bool m_statusChecked = false;
    bool m_historyLoaded = false;

    QPushButton* m_bankButton = nullptr;
    QPushButton* m_idButton = nullptr;
    toolkit::CircularProgressIndicator* m_bankSpinner = nullptr;
    toolkit::CircularProgressIndicator* m_idSpinner = nullptr;
    QStackedWidget* m_historyStack = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_empty = nullptr;
    cloud::ListenerRegistration m_payouts;
};
