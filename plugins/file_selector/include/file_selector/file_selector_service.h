#pragma once
// Choosing files with the system's file dialog.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

class QFileDialog;
class QWidget;

class FileSelectorService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "file_selector";

    explicit FileSelectorService(QObject* parent = nullptr);

    // One picture file: its path, or an empty text when the user cancels.
    QCoro::Task<QString> pickPicture(QWidget* parent);
    // Pictures or PDF files: their paths, or an empty list when the user cancels.
    QCoro::Task<QStringList> pickPicturesOrPdfs(QWidget* parent);
    // Several pictures, or several PDF files: their paths, or an empty list when
    // the user cancels.
    QCoro::Task<QStringList> pickPictures(QWidget* parent);
    QCoro::Task<QStringList> pickPdfs(QWidget* parent);
    // One video file, or one PDF file: its path, or an empty text when the user cancels.
    QCoro::Task<QString> pickVideo(QWidget* parent);
    QCoro::Task<QString> pickPdf(QWidget* parent);
    // Where to save a file, proposing `proposedName` in the user's pictures
    // folder: the chosen path, or an empty text when the user cancels.
    QCoro::Task<QString> chooseSaveLocation(QWidget* parent, QString proposedName);

    static QString pictureFilter();
    static QString pictureOrPdfFilter();
    static QString pdfFilter();
    static QString videoFilter();

Q_SIGNALS:
    // A dialog was opened and waits for the user.
    void dialogOpened(QFileDialog* dialog);

private:
    QCoro::Task<QStringList> choose(QWidget* parent, QString filter, bool many);
};
