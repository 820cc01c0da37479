#pragma once
// The composer of the Moroccan and French editions: a text, pictures and PDF
// files. Publishing puts each picture on the CDN as JPEG (a picture that cannot
// be decoded or uploaded is left out, and the success dialog says how many),
// uploads the PDF files to the file store and writes the post.
//
// While it publishes, the pick buttons and the publish button are disabled. A
// failure of a PDF upload, of reading a picture file or of the write ends the
// publication with the failure's text in a snack bar; the form keeps what the
// user entered.
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QStringList>

#include <optional>

class Post;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QHBoxLayout;
class QWidget;

class EditionPostScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    struct Texts {
        QString title, hint, emptyText, pictureButton, pdfButton, publishButton, successTitle, successText;
        // "%1" is the number of pictures left out.
        QString picturesLeftOut;
        bool rightToLeft = false;
    };

    QPlainTextEdit* textField() const { return m_text; }
    QPushButton* pictureButton() const { return m_pickImages; }
    QPushButton* pdfButton() const { return m_pickPdfs; }
    QPushButton* publishButton() const { return m_publish; }
    QLabel* validationMessage() const { return m_validation; }
    bool isPublishing() const { return m_publishing; }
    QStringList pickedImages() const { return m_images; }
    QStringList pickedPdfs() const { return m_pdfs; }
    QList<bool> imageMarks() const { return m_imageMarks; }
    QList<bool> pdfMarks() const { return m_pdfMarks; }
    QString countryCode() const { return m_countryCode; }

    void pickImages();
    void pickPDFs();
    // Validates the form and publishes.
    virtual void publish();

Q_SIGNALS:
    // A publication ended: written (true) or stopped by a failure (false).
    void publishFinished(bool written);

protected:
    EditionPostScreen(QString countryCode, Texts texts, QString uid, QString username, QString userType, qint64 year,
                      QWidget* parent);

protected:
    friend struct Publication;
    void setPublishing(bool on);
    void refreshStrips();
    void clearForm();
    // The form's own check before a publication: nothing while one runs, the
    // validation message for an empty text; else the publishing state is on
    // and the text comes back.
    std::optional<QString> beginPublishing();

    // The steps every edition's publication takes alike. `screen` is null
    // once the screen is gone: the publication goes on without telling it.
    // Marks picture (or PDF file) `i` of `files` as uploaded while the
    // screen still shows those files.
    static void markImageUploaded(EditionPostScreen* screen, const QStringList& files, int i);
    static void markPdfUploaded(EditionPostScreen* screen, const QStringList& files, int i);
    // Uploads the PDF files to the file store in order, each marked once up,
    // appending each address to `addresses` as soon as its file is up (so a
    // failure part way leaves the ones already up there).
    static QCoro::Task<> uploadPdfs(QPointer<EditionPostScreen> screen, QStringList pdfs, QStringList& addresses);
    // Deletes the files uploaded for a publication that then failed: nothing
    // refers to them. Failures are logged.
    static QCoro::Task<> removeUploads(QStringList addresses);
    // A new post of the signed-in author, dated now, with its text, its
    // author's name and type and its files; the edition fills in the rest.
    static Post newPost(const QString& text, const QString& username, const QString& userType,
                        const QStringList& photoUrls, const QStringList& pdfUrls);
    // Ends a publication stopped by `failure`: logged, shown in a snack bar,
    // the form enabled again.
    static void publicationFailed(EditionPostScreen* screen, const QString& failure);
    // Ends a written publication: the form emptied and the success dialog
    // shown, saying how many pictures were left out when some were.
    static void publicationWritten(EditionPostScreen* screen, int leftOut);

    QString m_countryCode;
    Texts m_texts;
    QString m_uid;
    QString m_username;
    QString m_userType;
    qint64 m_year;

    QStringList m_images;
    QStringList m_pdfs;
    QList<bool> m_imageMarks;
    QList<bool> m_pdfMarks;
    bool m_publishing = false;

    QPlainTextEdit* m_text;
    QLabel* m_validation;
    QPushButton* m_pickImages;
    QPushButton* m_pickPdfs;
    QPushButton* m_publish;
    QWidget* m_spinner;
    QWidget* m_imageSection;
    QHBoxLayout* m_imageStrip;
    QWidget* m_pdfSection;
    QHBoxLayout* m_pdfStrip;
};
