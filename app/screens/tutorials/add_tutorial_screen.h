#pragma once
// The teacher's form for publishing a new course, in Arabic, right to left.
//
// The teacher types the texts, chooses subject, plan and streams, sets the
// price, one cover picture, the introduction video, lesson videos and PDF
// files. Submission checks everything first (the first failed check is shown
// and nothing is uploaded), then, one after another, uploads the cover to the
// CDN, each video to the video library and each PDF to the file store, and
// writes the course; the form is then replaced by SuccessScreen. The first
// upload that fails stops the submission: the progress dialog closes, a
// one-line message names the item, the form keeps its entries and no course
// is written (what was uploaded stays).
#include "models/tutorial.h"
#include "resources/lesson_video_uploads.h"
#include "screens/tutorials/course_form_rules.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <optional>

class CourseUploadProgressDialog;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTemporaryFile;
class QVBoxLayout;

namespace toolkit {
class CircularProgressIndicator;
}

class AddTutorialScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit AddTutorialScreen(QWidget* parent = nullptr);
    ~AddTutorialScreen() override;

    // Reads the fee percentages of settings/tutorial (run when the form opens).
    QCoro::Task<> getTutorialSettings();
    // Lets the teacher choose the cover picture; a private copy of its bytes
    // becomes the only cover.
    QCoro::Task<> _pickAndCropPhoto();
    void _addLesson();
    void _removeLesson(int index); // entry 0, the introduction, stays
    QCoro::Task<> _pickLessonFile(int index);
    void _addFile();
    void _removeFile(int index); // entry 0 stays
    QCoro::Task<> _pickFileFile(int index);
    // Checks, uploads and saves.
    QCoro::Task<> _submitTutorial();

    // The form's parts and values (for tests).
    QLineEdit* titleField() const { return m_title; }
    QComboBox* subjectBox() const { return m_subject; }
    QComboBox* planBox() const { return m_plan; }
    QCheckBox* streamBox(const QString& label) const;
    QPlainTextEdit* descriptionField() const { return m_description; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QLineEdit* priceField() const { return m_price; }
    QPushButton* coverButton() const { return m_coverButton; }
    QPushButton* addLessonButton() const { return m_addLesson; }
    QPushButton* addFileButton() const { return m_addFile; }
    QPushButton* submitButton() const { return m_submit; }
    // Per entry: the name field (none for lesson entry 0), the button that
    // chooses the entry's file, and the remove button (none for entry 0).
    QLineEdit* lessonNameField(int index) const;
    QPushButton* lessonFileButton(int index) const;
    QAbstractButton* removeLessonButton(int index) const;
    QLineEdit* fileNameField(int index) const;
    QPushButton* fileFileButton(int index) const;
    QAbstractButton* removeFileButton(int index) const;

    QString streamsText() const;
    course_form::FeePercentages fees() const { return m_fees; }
    bool hasReadSettings() const { return m_settingsRead; }
    QStringList feeLineTexts() const;
    QStringList fieldMessages() const;
    QString coverCopyPath() const;
    bool hasCoverPreview() const;
    int lessonCount() const { return int(m_lessons.size()); }
    int fileCount() const { return int(m_files.size()); }
    QString lessonVideo(int index) const { return m_lessonVideos.value(index); }
    QString filePdf(int index) const { return m_filePdfs.value(index); }
    // "تم اختيار الملف: <name>" of an entry, or the empty text.
    QString lessonChoiceText(int index) const;
    QString fileChoiceText(int index) const;
    bool isBusy() const { return m_busy; }
    double overallVideoProgress() const;
    CourseUploadProgressDialog* progressDialog() const;

private:
    struct EntryWidgets {
        QLineEdit* name = nullptr;
        QPushButton* choose = nullptr;
        QAbstractButton* remove = nullptr;
        QLabel* chosen = nullptr;
        QProgressBar* progress = nullptr;
    };

    QWidget* buildInformationCard();
    QWidget* buildFeesCard();
    QWidget* buildPictureCard();
    QWidget* buildLessonsSection();
    QWidget* buildFilesSection();
    QWidget* buildSubmit();
    void rebuildLessons();
    void rebuildFiles();
    void refreshEntries();
    void refreshFees();
    void refreshCover();
    void setBusy(bool busy);
    bool validateFields();
    void toggleStream(const QString& label, bool ticked);
    void _showProgressDialog();
    void closeProgressDialog();
    void stopSubmission(const QString& message);
    course_form::Draft draft() const;

    // Values of the form.
    QString m_subjectLabel;
    QString m_planLabel;
    QStringList m_tickedStreams; // in the order they were ticked
    std::unique_ptr<QTemporaryFile> m_coverCopy;
    QList<Lesson> m_lessons;
    QStringList m_lessonVideos;
    QList<double> m_lessonProgress; // percent
    QList<TutorialFile> m_files;
    QStringList m_filePdfs;
    QList<double> m_fileProgress; // fraction
    course_form::FeePercentages m_fees;
    bool m_settingsRead = false;
    bool m_busy = false;
    std::optional<LessonVideoUploads> m_uploads; // of the running or last submission
    QStringList m_links = {QString()};

    // Widgets.
    QLineEdit* m_title = nullptr;
    QComboBox* m_subject = nullptr;
    QComboBox* m_plan = nullptr;
    QList<QCheckBox*> m_streamBoxes;
    QPlainTextEdit* m_description = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QLineEdit* m_price = nullptr;
    QList<QLabel*> m_messages; // under title, description, notes, price
    QList<QLabel*> m_feeLines;
    QLabel* m_coverPreview = nullptr;
    QPushButton* m_coverButton = nullptr;
    QVBoxLayout* m_lessonColumn = nullptr;
    QVBoxLayout* m_fileColumn = nullptr;
    QList<EntryWidgets> m_lessonWidgets;
    QList<EntryWidgets> m_fileWidgets;
    QPushButton* m_addLesson = nullptr;
    QPushButton* m_addFile = nullptr;
    QPushButton* m_submit = nullptr;
    toolkit::CircularProgressIndicator* m_spinner = nullptr;
    QPointer<CourseUploadProgressDialog> m_dialog;
};
