#pragma once
// The top-up request form and its confirmation. Both in Arabic for every
// edition; the form lays out right to left.
#include "toolkit/scaffold.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace toolkit {
class CircularProgressIndicator;
}

class PaymentInformationPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    // Works for the signed-in user.
    explicit PaymentInformationPage(QWidget* parent = nullptr);

    // The submit button's action: validates, files the request, and on
    // success replaces this page by the confirmation; on failure the page
    // stays as typed and says why.
    QCoro::Task<> _handleSubmit();
    // Uploads the receipt and writes the request with its ledger entry; fails
    // when the form is not complete or any step fails.
    QCoro::Task<> uploadPaymentInfo();
    // Lets the user choose the receipt picture.
    QCoro::Task<> _pickImage();

    // The page's parts (for tests).
    QLineEdit* fullNameField() const { return m_fullName; }
    QLineEdit* phoneField() const { return m_phone; }
    QLineEdit* amountField() const { return m_amount; }
    QLineEdit* notesField() const { return m_notes; }
    QComboBox* methodBox() const { return m_method; }
    QPushButton* receiptBox() const { return m_receiptBox; }
    QPushButton* submitButton() const { return m_submit; }
    bool isSubmitting() const { return m_submitting; }
    bool isButtonEnabled() const { return m_buttonEnabled; }
    bool isPicked() const { return m_picked; }
    QString receiptUrl() const { return m_receiptUrl; }
    // The field messages shown now, in field order (empty for a valid field).
    QStringList fieldMessages() const;
    // The receiver card's lines, top to bottom.
    QStringList receiverLines() const;

private:
    QWidget* buildSectionTitle(const QString& text);
    QWidget* buildPaymentReceiverInfo();
    QWidget* buildReceiverInfoSection(const QString& title);
    QWidget* buildReceiverInfoDetails(const QStringList& lines);
    QWidget* buildDropdown();
    QWidget* buildTextFormField(QLineEdit*& field, QLabel*& message);
    QWidget* buildTextFormField3(QLineEdit*& field, QLabel*& message, const QString& label);
    QWidget* buildImageUploadSection();
    QWidget* buildTextFormField2(QLineEdit*& field);
    QWidget* buildSubmitButton();
    QWidget* fieldWithMessage(QLineEdit* field, QLabel*& message);

    bool validate();
    void refreshSubmit();
    void showReceipt();

    QLineEdit* m_fullName = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_amount = nullptr;
    QLineEdit* m_notes = nullptr;
    QLabel* m_fullNameMessage = nullptr;
    QLabel* m_phoneMessage = nullptr;
    QLabel* m_amountMessage = nullptr;
    QComboBox* m_method = nullptr;
    QPushButton* m_receiptBox = nullptr;
    QPushButton* m_submit = nullptr;
    toolkit::CircularProgressIndicator* m_spinner = nullptr;
    QList<QLabel*> m_receiverLines;

    QByteArray m_receipt;
    bool m_picked = false;
    QString m_receiptUrl;
    bool m_submitting = false;
    bool m_buttonEnabled = true;
};

class SuccessPage : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit SuccessPage(QWidget* parent = nullptr);
    QPushButton* homeButton() const { return m_home; }

private:
    QPushButton* m_home = nullptr;
};
