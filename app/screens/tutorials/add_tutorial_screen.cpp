/*
 * Builds the form for a new course and carries out its submission. The constructor assembles the
 * cards and starts reading the stored fees; lessons and files live in parallel lists, whose cards
 * are rebuilt after an addition or removal and otherwise refreshed in place. A submission checks
 * the form, uploads the cover, the lesson videos and the PDFs in that order, and only then saves
 * the course, so a failed upload means that no course is saved. The form can be destroyed while a
 * coroutine waits, so each one tests a guarded pointer before touching members again.
 */
#include "screens/tutorials/add_tutorial_screen.h"

#include "cloud/app.h"
#include "cloud/video/video_library.h"
#include "common/error.h"
#include "common/log.h"
#include "common/spawn.h"
#include "resources/bunny_cdn_storage_service.h"
#include "resources/local_files.h"
#include "resources/tutorial_service.h"
#include "screens/tutorials/course_upload_progress_dialog.h"
#include "screens/tutorials/section_card.h"
#include "screens/tutorials/success_screen.h"
#include "toolkit/combo_popup.h"
#include "toolkit/file_picker.h"
#include "toolkit/image_picker.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_indicator.h"
#include "utils/session.h"
#include "utils/utils.h"
#include "widgets/form_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTemporaryFile>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kChosenFile = QStringLiteral("تم اختيار الملف: ");
// Becomes the name of lesson 0, which has no name field of its own, and stands for it in the
// upload failure messages.
const QString kIntroductionName = QStringLiteral("مقدمة");
constexpr int kPreviewWidth = 350;
constexpr int kPreviewHeight = 150;

// Plain text format makes file names and messages appear literally, even when they contain
// something that looks like markup.
QLabel* formLabel(const QString& text, bool wrap = true)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

QLabel* fieldLabel(const QString& text)
{
    auto* label = formLabel(text, false);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// Starts hidden and empty; validateFields gives it a text and shows it when its field is refused.
QLabel* errorLabel()
{
    auto* label = formLabel(QString());
    label->setStyleSheet(QStringLiteral("color: #EF5350;"));
    label->hide();
    return label;
}

QPushButton* outlinedButton(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #2196F3; color: white; border-radius: 8px;"
                                         " padding: 8px 16px; font-weight: bold; }"
                                         "QPushButton:disabled { background: #90A4AE; }"));
    return button;
}

QProgressBar* entryBar()
{
    auto* bar = new QProgressBar;
    // The bar counts in thousandths, to which refreshEntries converts both kinds of progress. It
    // stays hidden until there is progress above 0.
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->hide();
    return bar;
}

QFrame* entryCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("entryCard"));
    card->setStyleSheet(QStringLiteral("#entryCard { background: #2B3A47; border-radius: 10px; }"));
    return card;
}

QPlainTextEdit* multilineField(const QString& hint)
{
    auto* field = new QPlainTextEdit;
    field->setPlaceholderText(hint);
    // Tab moves on to the next field, as in the single-line fields, instead of typing a tab
    // character.
    field->setTabChangesFocus(true);
    const int line = field->fontMetrics().lineSpacing();
    // Room for three lines plus a fixed allowance: a line spacing of 17 gives 17 * 3 + 18 = 69
    // pixels.
    field->setFixedHeight(line * 3 + 18);
    return field;
}

} // namespace

// The three lesson lists share one index, as do the three file lists, so each group must always
// have equal lengths. Both start with one empty entry, and lesson 0 is the introduction video. The
// subject and plan labels start at the first choice because that is what the combo boxes show
// before the user touches them.
AddTutorialScreen::AddTutorialScreen(QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_subjectLabel(course_form::subjects().first())
    , m_planLabel(course_form::plans().first())
    , m_lessons({Lesson{}})
    , m_lessonVideos({QString()})
    , m_lessonProgress({0.0})
    , m_files({TutorialFile{}})
    , m_filePdfs({QString()})
    , m_fileProgress({0.0})
{
    setObjectName(QStringLiteral("AddTutorialScreen"));
    setTitle(QStringLiteral("إنشاء دورة"));
    appBar()->setCenterTitle(true);
    setRightToLeft(true);

    auto* content = new QWidget;
    content->setLayoutDirection(Qt::RightToLeft);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);
    column->addWidget(buildInformationCard());
    column->addWidget(buildFeesCard());
    column->addWidget(buildPictureCard());
    column->addWidget(buildLessonsSection());
    column->addWidget(buildFilesSection());
    column->addWidget(buildSubmit());
    column->addStretch(1);

    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    setBody(area);

    // Runs while the form is already usable, so the fee lines show the starting values of m_fees
    // until the read ends. If it has not succeeded by then, _submitTutorial reads the fees again.
    velnor::spawn(getTutorialSettings(), QStringLiteral("Error getting document"));
}

AddTutorialScreen::~AddTutorialScreen() = default;

QWidget* AddTutorialScreen::buildInformationCard()
{
    auto* card = new SectionCard(QStringLiteral("معلومات الدورة"), {});
    card->addChild(fieldLabel(QStringLiteral("عنوان الدورة")));
    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("courseTitle"));
    m_title->setPlaceholderText(QStringLiteral("عنوان الدورة"));
    card->addChild(m_title);
    // validateFields fills these labels by position. The order in which the cards append them
    // (title, description, notes, then price) therefore has to match the list that
    // course_form::fieldMessages returns.
    m_messages << errorLabel();
    card->addChild(m_messages.last());

    card->addChild(fieldLabel(QStringLiteral("المادة")));
    m_subject = new QComboBox;
    m_subject->setObjectName(QStringLiteral("courseSubject"));
    toolkit::followDirectionInPopup(m_subject);
    m_subject->addItems(course_form::subjects());
    // Connected after the items are added, so filling the box does not reach this handler and the
    // constructor's starting label has to be the first item.
    connect(m_subject, &QComboBox::currentTextChanged, this, [this](const QString& text) { m_subjectLabel = text; });
    card->addChild(m_subject);

    for (const QString& text : {
             QStringLiteral("كل نظام يوفر خيارات تسويقية خاصة"),
             QStringLiteral("- يمكنك في اي وقت تغير نظام دورتك بعد اطلاقها"),
             QStringLiteral("- النظام العادي لا يوفر اي امتيازات تسويقية، ستظهر دورتك في ترتيب عشوائي"),
             QStringLiteral("- نظام الاولوية يعطي الاولوية الاولى لدورتك بالنسبة لبقية الدورات في نفس المادة، الدورة "
                            "تظهر ايضا في قسم المنشورات"),
             QStringLiteral("- تستفيد الدورة من ترويج مكثف في مختلف اقسام التطبيق مع الظهور في اعلى قوائم الدورات بشكل "
                            "مميز"),
         })
        card->addChild(formLabel(text));

    card->addChild(fieldLabel(QStringLiteral("النظام")));
    m_plan = new QComboBox;
    m_plan->setObjectName(QStringLiteral("coursePlan"));
    toolkit::followDirectionInPopup(m_plan);
    m_plan->addItems(course_form::plans());
    connect(m_plan, &QComboBox::currentTextChanged, this, [this](const QString& text) { m_planLabel = text; });
    card->addChild(m_plan);

    card->addChild(fieldLabel(QStringLiteral("الشعبة")));
    auto* streams = new QWidget;
    auto* grid = new QGridLayout(streams);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    int i = 0;
    for (const QString& label : course_form::streams()) {
        auto* box = new QCheckBox(label);
        // The label is captured by value, since the loop's reference does not outlive the loop.
        connect(box, &QCheckBox::toggled, this, [this, label](bool on) { toggleStream(label, on); });
        m_streamBoxes << box;
        // Three boxes to a row: the fifth one, with i = 4, goes to row 1, column 1.
        grid->addWidget(box, i / 3, i % 3);
        ++i;
    }
    card->addChild(streams);

    card->addChild(formLabel(QStringLiteral("وصف الدورة يظهر للمستخدمين الغير المشتركين، اما الملاحظات تظهر للمشتركين في "
                                             "الدورة، يمكنك ادراج روابط في قسم الملاحظات")));
    card->addChild(fieldLabel(QStringLiteral("الوصف")));
    m_description = multilineField(QStringLiteral("الوصف"));
    m_description->setObjectName(QStringLiteral("courseDescription"));
    card->addChild(m_description);
    m_messages << errorLabel();
    card->addChild(m_messages.last());
    card->addChild(fieldLabel(QStringLiteral("ملاحظات")));
    m_notes = multilineField(QStringLiteral("ملاحظات"));
    m_notes->setObjectName(QStringLiteral("courseNotes"));
    card->addChild(m_notes);
    m_messages << errorLabel();
    card->addChild(m_messages.last());
    return card;
}

QWidget* AddTutorialScreen::buildFeesCard()
{
    auto* card = new SectionCard(QStringLiteral("الرسوم المالية"), {});
    card->addChild(formLabel(
        QStringLiteral("- الاستاذ هو من يحدد سعر الدورة، يمكن ان تكون الدورة مجانية بادراج 0 في سعر الدورة")));
    card->addChild(formLabel(QStringLiteral("- الدورات المجانية تكسب الاستاذ ثقة الطلبة")));
    // Empty labels that refreshFees fills by position. A fourth line from course_form::feeLines
    // would not be shown without a fourth label here.
    for (int i = 0; i < 3; ++i) {
        m_feeLines << formLabel(QString());
        card->addChild(m_feeLines.last());
    }
    // Can run only after the labels exist; getTutorialSettings calls it again once the stored fees
    // have arrived.
    refreshFees();
    card->addChild(fieldLabel(QStringLiteral("السعر الاجمالي للدورة")));
    m_price = new QLineEdit;
    m_price->setObjectName(QStringLiteral("coursePrice"));
    m_price->setPlaceholderText(QStringLiteral("السعر الاجمالي للدورة"));
    m_price->setInputMethodHints(Qt::ImhDigitsOnly);
    // Whole DZD: digits only, whether typed or pasted.
    m_price->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_price));
    card->addChild(m_price);
    m_messages << errorLabel();
    card->addChild(m_messages.last());
    return card;
}

QWidget* AddTutorialScreen::buildPictureCard()
{
    auto* card = new SectionCard(QStringLiteral("صور الدورة"), {});
    m_coverPreview = formLabel(QString());
    m_coverPreview->setObjectName(QStringLiteral("coverPreview"));
    m_coverPreview->setAlignment(Qt::AlignCenter);
    m_coverPreview->setMinimumHeight(40);
    auto* previewRow = new QWidget;
    auto* previewLayout = new QHBoxLayout(previewRow);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    // The preview sits in a row of its own so that it stays centred when refreshCover gives it a
    // fixed size.
    previewLayout->addWidget(m_coverPreview, 0, Qt::AlignHCenter);
    card->addChild(previewRow);
    m_coverButton = outlinedButton(QStringLiteral("اختيار صورة الصفحة"));
    m_coverButton->setObjectName(QStringLiteral("coverButton"));
    connect(m_coverButton, &QPushButton::clicked, this,
            [this] { velnor::spawn(_pickAndCropPhoto(), QStringLiteral("Error picking image")); });
    card->addChild(m_coverButton);
    refreshCover();
    return card;
}

QWidget* AddTutorialScreen::buildLessonsSection()
{
    auto* card = new SectionCard(QStringLiteral("الدروس"), {});
    auto* holder = new QWidget;
    m_lessonColumn = new QVBoxLayout(holder);
    m_lessonColumn->setContentsMargins(0, 0, 0, 0);
    m_lessonColumn->setSpacing(10);
    card->addChild(holder);
    m_addLesson = outlinedButton(QStringLiteral("إضافة درس إضافي"));
    m_addLesson->setObjectName(QStringLiteral("addLesson"));
    connect(m_addLesson, &QPushButton::clicked, this, [this] { _addLesson(); });
    card->addChild(m_addLesson);
    // Needs m_lessonColumn to be set. This first build also runs refreshEntries before the files
    // section exists, which works because m_fileWidgets is still empty then.
    rebuildLessons();
    return card;
}

QWidget* AddTutorialScreen::buildFilesSection()
{
    auto* card = new SectionCard(QStringLiteral("الملفات"), {});
    auto* holder = new QWidget;
    m_fileColumn = new QVBoxLayout(holder);
    m_fileColumn->setContentsMargins(0, 0, 0, 0);
    m_fileColumn->setSpacing(10);
    card->addChild(holder);
    m_addFile = outlinedButton(QStringLiteral("إضافة ملف إضافي"));
    m_addFile->setObjectName(QStringLiteral("addFile"));
    connect(m_addFile, &QPushButton::clicked, this, [this] { _addFile(); });
    card->addChild(m_addFile);
    rebuildFiles();
    return card;
}

QWidget* AddTutorialScreen::buildSubmit()
{
    m_submit = new QPushButton(QStringLiteral("إنشاء الدورة"));
    m_submit->setMinimumHeight(48);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: #4CAF50; color: white; font-weight: bold;"
                                           " font-size: 16px; border-radius: 10px; padding: 10px 24px; }"
                                           "QPushButton:disabled { background: #A5D6A7; }"));
    connect(m_submit, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            velnor::spawn(_submitTutorial(), QStringLiteral("Error creating course"));
    });
    return submitRow(m_submit, m_spinner);
}

// Builds the lesson cards anew from the lists, because each card's handlers hold a fixed index and
// a removal shifts the later ones: once lesson 1 is gone, the former lesson 2 needs handlers for
// index 1. Typed names survive since each change is written to m_lessons at once.
void AddTutorialScreen::rebuildLessons()
{
    for (const EntryWidgets& w : std::as_const(m_lessonWidgets)) {
        // The choose button lies directly in the card's layout, which makes the card its parent.
        // Deletion is deferred because the rebuild can be running inside the click of a remove
        // button on that very card.
        if (QWidget* card = w.choose ? w.choose->parentWidget() : nullptr)
            card->deleteLater();
    }
    m_lessonWidgets.clear();
    for (int i = 0; i < m_lessons.size(); ++i) {
        EntryWidgets w;
        QFrame* card = entryCard();
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(12, 10, 12, 12);
        column->setSpacing(8);
        // The introduction gets neither a name field nor a remove button: it has to stay at index
        // 0, and its name is filled in at submission.
        if (i == 0) {
            column->addWidget(fieldLabel(QStringLiteral("فيديو المقدمة")));
            column->addWidget(formLabel(QStringLiteral("سيظهر هذا الفيديو لجميع المستخدمين قبل اشتراكهم في الدورة، احرص "
                                                        "على ابراز مهاراتك التعليمية و محتوى الدورة بالتفصيل")));
            w.choose = outlinedButton(QStringLiteral("رفع الفيديو التعريفي"));
        } else {
            auto* top = new QHBoxLayout;
            w.name = new QLineEdit(m_lessons[i].name);
            w.name->setPlaceholderText(QStringLiteral("اسم الدرس"));
            connect(w.name, &QLineEdit::textChanged, this, [this, i](const QString& text) {
                // An old card lives until its deferred deletion, so its index can lie past the end
                // of a list that has since become shorter.
                if (i < m_lessons.size())
                    m_lessons[i].name = text;
            });
            auto* remove = new QToolButton;
            remove->setText(QStringLiteral("✕"));
            remove->setToolTip(QStringLiteral("حذف"));
            remove->setCursor(Qt::PointingHandCursor);
            remove->setStyleSheet(QStringLiteral("QToolButton { color: #EF5350; font-size: 18px; border: none; }"));
            connect(remove, &QToolButton::clicked, this, [this, i] { _removeLesson(i); });
            w.remove = remove;
            top->addWidget(w.name, 1);
            top->addWidget(remove);
            column->addWidget(fieldLabel(QStringLiteral("اسم الدرس")));
            column->addLayout(top);
            w.choose = outlinedButton(QStringLiteral("رفع فيديو الدرس"));
        }
        connect(w.choose, &QPushButton::clicked, this,
                [this, i] { velnor::spawn(_pickLessonFile(i), QStringLiteral("Error picking video")); });
        column->addWidget(w.choose);
        w.chosen = formLabel(QString());
        column->addWidget(w.chosen);
        w.progress = entryBar();
        column->addWidget(w.progress);
        m_lessonColumn->addWidget(card);
        m_lessonWidgets << w;
    }
    // The new cards have empty choice labels and hidden bars until this fills them from the lists.
    refreshEntries();
}

// Works like rebuildLessons, with the same reason for discarding the old cards, except that the
// first file has an editable name too.
void AddTutorialScreen::rebuildFiles()
{
    for (const EntryWidgets& w : std::as_const(m_fileWidgets)) {
        if (QWidget* card = w.choose ? w.choose->parentWidget() : nullptr)
            card->deleteLater();
    }
    m_fileWidgets.clear();
    for (int i = 0; i < m_files.size(); ++i) {
        EntryWidgets w;
        QFrame* card = entryCard();
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(12, 10, 12, 12);
        column->setSpacing(8);
        auto* top = new QHBoxLayout;
        w.name = new QLineEdit(m_files[i].name);
        w.name->setPlaceholderText(QStringLiteral("اسم الملف"));
        connect(w.name, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (i < m_files.size())
                m_files[i].name = text;
        });
        top->addWidget(w.name, 1);
        // The first entry cannot be removed, in line with the index test in _removeFile. Leaving
        // it without a PDF has the same effect on the course, as such entries are not saved.
        if (i > 0) {
            auto* remove = new QToolButton;
            remove->setText(QStringLiteral("✕"));
            remove->setToolTip(QStringLiteral("حذف"));
            remove->setCursor(Qt::PointingHandCursor);
            remove->setStyleSheet(QStringLiteral("QToolButton { color: #EF5350; font-size: 18px; border: none; }"));
            connect(remove, &QToolButton::clicked, this, [this, i] { _removeFile(i); });
            w.remove = remove;
            top->addWidget(remove);
        }
        column->addWidget(fieldLabel(QStringLiteral("اسم الملف")));
        column->addLayout(top);
        w.choose = outlinedButton(QStringLiteral("رفع ملف PDF"));
        connect(w.choose, &QPushButton::clicked, this,
                [this, i] { velnor::spawn(_pickFileFile(i), QStringLiteral("Error picking file")); });
        column->addWidget(w.choose);
        w.chosen = formLabel(QString());
        column->addWidget(w.chosen);
        w.progress = entryBar();
        column->addWidget(w.progress);
        m_fileColumn->addWidget(card);
        m_fileWidgets << w;
    }
    refreshEntries();
}

// Brings the existing cards up to date without rebuilding them, so a name field being edited keeps
// its focus and cursor. It runs after a file is chosen, on each refreshed signal of the progress
// dialog and between the stages of a submission.
void AddTutorialScreen::refreshEntries()
{
    // Lesson progress is fetched from the upload object here, whereas file progress is written
    // straight into m_fileProgress by the upload callback. Both counts bound the loop, since the
    // lists can change after the uploads were set up.
    if (m_uploads) {
        for (int i = 0; i < m_lessonProgress.size() && i < m_uploads->lessonCount(); ++i)
            m_lessonProgress[i] = m_uploads->lesson(i).progress;
    }
    for (int i = 0; i < m_lessonWidgets.size(); ++i) {
        const EntryWidgets& w = m_lessonWidgets[i];
        w.chosen->setText(lessonChoiceText(i));
        w.chosen->setVisible(!w.chosen->text().isEmpty());
        const double progress = m_lessonProgress.value(i);
        w.progress->setVisible(progress > 0);
        // Lesson progress is a percentage: 45 becomes 0.45 and then 450 of the bar's 1000 steps.
        w.progress->setValue(int(std::lround(std::clamp(progress / 100.0, 0.0, 1.0) * 1000)));
    }
    for (int i = 0; i < m_fileWidgets.size(); ++i) {
        const EntryWidgets& w = m_fileWidgets[i];
        w.chosen->setText(fileChoiceText(i));
        w.chosen->setVisible(!w.chosen->text().isEmpty());
        const double progress = m_fileProgress.value(i);
        w.progress->setVisible(progress > 0);
        // File progress is already a fraction, so it is not divided by 100: 0.45 gives 450 steps.
        w.progress->setValue(int(std::lround(std::clamp(progress, 0.0, 1.0) * 1000)));
    }
}

void AddTutorialScreen::refreshFees()
{
    const QStringList lines = course_form::feeLines(m_fees);
    for (int i = 0; i < m_feeLines.size() && i < lines.size(); ++i)
        m_feeLines[i]->setText(lines[i]);
}

void AddTutorialScreen::refreshCover()
{
    QPixmap picture;
    if (m_coverCopy && picture.load(m_coverCopy->fileName())) {
        // Scales until the picture covers the whole preview and then cuts from the top left
        // corner: a 1000 x 1000 picture becomes 350 x 350, of which the top 150 rows are shown.
        m_coverPreview->setPixmap(
            picture.scaled(kPreviewWidth, kPreviewHeight, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                .copy(0, 0, kPreviewWidth, kPreviewHeight));
        m_coverPreview->setFixedSize(kPreviewWidth, kPreviewHeight);
        return;
    }
    // Undoes the picture state. Clearing the pixmap makes hasCoverPreview false, and both size
    // limits have to be loosened because setFixedSize set the minimum and the maximum.
    m_coverPreview->setPixmap(QPixmap());
    m_coverPreview->setMinimumSize(0, 40);
    m_coverPreview->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // A chosen file that is no picture shows its name instead of a preview.
    m_coverPreview->setText(m_coverCopy ? QStringLiteral("تم اختيار صورة") : QStringLiteral("لم يتم اختيار صورة"));
}

QCheckBox* AddTutorialScreen::streamBox(const QString& label) const
{
    for (QCheckBox* box : m_streamBoxes) {
        if (box->text() == label)
            return box;
    }
    return nullptr;
}

// In these accessors value() gives a default entry for an index outside the list, so callers may
// ask for a card that does not exist.
QLineEdit* AddTutorialScreen::lessonNameField(int index) const { return m_lessonWidgets.value(index).name; }
QPushButton* AddTutorialScreen::lessonFileButton(int index) const { return m_lessonWidgets.value(index).choose; }
QAbstractButton* AddTutorialScreen::removeLessonButton(int index) const { return m_lessonWidgets.value(index).remove; }
QLineEdit* AddTutorialScreen::fileNameField(int index) const { return m_fileWidgets.value(index).name; }
QPushButton* AddTutorialScreen::fileFileButton(int index) const { return m_fileWidgets.value(index).choose; }
QAbstractButton* AddTutorialScreen::removeFileButton(int index) const { return m_fileWidgets.value(index).remove; }

// The streams appear in the order in which they were ticked, not in the order of the boxes.
QString AddTutorialScreen::streamsText() const { return m_tickedStreams.join(QLatin1Char(',')); }

QStringList AddTutorialScreen::feeLineTexts() const
{
    QStringList out;
    for (QLabel* line : m_feeLines)
        out << line->text();
    return out;
}

QStringList AddTutorialScreen::fieldMessages() const
{
    QStringList out;
    for (QLabel* message : m_messages)
        out << message->text();
    return out;
}

QString AddTutorialScreen::coverCopyPath() const { return m_coverCopy ? m_coverCopy->fileName() : QString(); }

bool AddTutorialScreen::hasCoverPreview() const { return !m_coverPreview->pixmap().isNull(); }

QString AddTutorialScreen::lessonChoiceText(int index) const
{
    const QString file = m_lessonVideos.value(index);
    return file.isEmpty() ? QString() : kChosenFile + QFileInfo(file).fileName();
}

QString AddTutorialScreen::fileChoiceText(int index) const
{
    const QString file = m_filePdfs.value(index);
    return file.isEmpty() ? QString() : kChosenFile + QFileInfo(file).fileName();
}

CourseUploadProgressDialog* AddTutorialScreen::progressDialog() const { return m_dialog; }

double AddTutorialScreen::overallVideoProgress() const { return m_uploads ? m_uploads->overallProgress() : 0.0; }

// Removing the label first prevents duplicates and puts a stream ticked again at the end: ticking
// A and B, then unticking and ticking A, gives "B,A".
void AddTutorialScreen::toggleStream(const QString& label, bool ticked)
{
    m_tickedStreams.removeAll(label);
    if (ticked)
        m_tickedStreams << label;
}

// The three lists have to grow together, because the cards, the draft and the uploads read them by
// the same index.
void AddTutorialScreen::_addLesson()
{
    m_lessons << Lesson{};
    m_lessonVideos << QString();
    m_lessonProgress << 0.0;
    rebuildLessons();
}

void AddTutorialScreen::_removeLesson(int index)
{
    // Index 0 is refused because it is the introduction. Nothing is removed during a submission,
    // since its loops address the entries by index across their waits.
    if (m_busy || index <= 0 || index >= m_lessons.size())
        return;
    m_lessons.removeAt(index);
    m_lessonVideos.removeAt(index);
    m_lessonProgress.removeAt(index);
    rebuildLessons();
}

// As with lessons, the name, the PDF path and the progress of an entry are added together to keep
// the indices aligned.
void AddTutorialScreen::_addFile()
{
    m_files << TutorialFile{};
    m_filePdfs << QString();
    m_fileProgress << 0.0;
    rebuildFiles();
}

void AddTutorialScreen::_removeFile(int index)
{
    // The same limits as in _removeLesson: the first entry stays, and the list keeps its entries
    // while a submission is uploading them.
    if (m_busy || index <= 0 || index >= m_files.size())
        return;
    m_files.removeAt(index);
    m_filePdfs.removeAt(index);
    m_fileProgress.removeAt(index);
    rebuildFiles();
}

// Reads the stored fees and redraws the fee lines. Both the constructor and _submitTutorial start
// it; the latter learns the outcome from m_settingsRead, as nothing is returned.
QCoro::Task<> AddTutorialScreen::getTutorialSettings()
{
    QPointer<AddTutorialScreen> self(this);
    QCoro::Task<std::optional<TutorialFees>> reading = fetchTutorialFees();
    const std::optional<TutorialFees> fees = co_await std::move(reading);
    if (!self)
        co_return;
    // An empty result leaves the earlier fees in place.
    if (fees)
        m_fees = *fees;
    // Stays true once a read has succeeded, so a later read that fails does not block submissions.
    m_settingsRead = m_settingsRead || fees.has_value();
    refreshFees();
}

// Copies the chosen picture into a private file and makes that the cover. The picture itself is
// not cropped; only the preview shows a section of it. The current cover is replaced in the last
// step, so a cancelled or failed choice leaves it as it was.
QCoro::Task<> AddTutorialScreen::_pickAndCropPhoto()
{
    QPointer<AddTutorialScreen> self(this);
    QCoro::Task<std::optional<QString>> picking = toolkit::imagePicker().pickImageFile(window());
    const std::optional<QString> path = co_await std::move(picking);
    // A submission may have started while the picker was open, and the cover must not change under
    // it.
    if (!self || m_busy)
        co_return;
    if (!path) {
        showSnackBar(this, QStringLiteral("No image selected"));
        co_return;
    }
    // Read off the UI thread, never more than the pictures' cap, into a
    // private copy (owner-only, unique name, removed with the form).
    std::unique_ptr<QTemporaryFile> copy;
    try {
        QCoro::Task<QByteArray> reading = local_files::readPickedFile(*path, local_files::kMaxPictureBytes);
        const QByteArray bytes = co_await std::move(reading);
        copy = local_files::newPrivateTempFile(QStringLiteral(".png"));
        // A short write or a failed flush is raised as an error, so an incomplete copy never
        // becomes the cover.
        if (copy->write(bytes) != bytes.size() || !copy->flush())
            throw velnor::Error(QStringLiteral("temp/unavailable"), copy->errorString());
        // The preview and the upload open the copy again by its file name, so it is flushed and
        // closed here while the object keeps the file in existence.
        copy->close();
    } catch (const velnor::Error& e) {
        if (!self)
            co_return;
        // Only an oversized file gets a message of its own; the other failures are logged and
        // shown as no image selected.
        if (e.code() == QLatin1String("file/too-large")) {
            showSnackBar(this, local_files::tooLargePictureText(e.message()));
            co_return;
        }
        velnor::logLine(QStringLiteral("Error picking image: ") + e.text());
        showSnackBar(this, QStringLiteral("No image selected"));
        co_return;
    } catch (const std::exception&) {
        if (!self)
            co_return;
        velnor::logLine(QStringLiteral("Error picking image: ") + velnor::currentExceptionText());
        showSnackBar(this, QStringLiteral("No image selected"));
        co_return;
    }
    // Checked a second time because reading the file was another wait. Returning here also
    // discards the new copy.
    if (!self || m_busy)
        co_return;
    // Taking over the new copy destroys the object of the previous cover.
    m_coverCopy = std::move(copy);
    refreshCover();
}

// Remembers only the path of the chosen video; the file is not read at this point.
QCoro::Task<> AddTutorialScreen::_pickLessonFile(int index)
{
    QPointer<AddTutorialScreen> self(this);
    QCoro::Task<std::optional<QString>> picking =
        toolkit::filePicker().pickFile(window(), toolkit::SingleFileKind::Video);
    const std::optional<QString> path = co_await std::move(picking);
    // The index is tested after the wait, against the list as it is now, because lessons can be
    // removed while the picker is open.
    if (!self || m_busy || !path || index < 0 || index >= m_lessonVideos.size())
        co_return;
    m_lessonVideos[index] = *path;
    refreshEntries();
}

// The counterpart of _pickLessonFile for PDFs, with the same tests after the wait.
QCoro::Task<> AddTutorialScreen::_pickFileFile(int index)
{
    QPointer<AddTutorialScreen> self(this);
    QCoro::Task<std::optional<QString>> picking =
        toolkit::filePicker().pickFile(window(), toolkit::SingleFileKind::Pdf);
    const std::optional<QString> path = co_await std::move(picking);
    if (!self || m_busy || !path || index < 0 || index >= m_filePdfs.size())
        co_return;
    m_filePdfs[index] = *path;
    refreshEntries();
}

// Goes through all the fields instead of stopping at the first bad one, so each message is set or
// cleared in the same pass. An empty message means that its field is accepted.
bool AddTutorialScreen::validateFields()
{
    const QStringList messages = course_form::fieldMessages(m_title->text(), m_description->toPlainText(),
                                                            m_notes->toPlainText(), m_price->text());
    bool ok = true;
    for (int i = 0; i < m_messages.size() && i < messages.size(); ++i) {
        m_messages[i]->setText(messages[i]);
        m_messages[i]->setVisible(!messages[i].isEmpty());
        ok = ok && messages[i].isEmpty();
    }
    return ok;
}

// Collects what course_form::firstFailedCheck looks at, apart from fieldsValid, which the caller
// has to set from validateFields. Lesson 0 can still be without a name here, since _submitTutorial
// names it only after the checks have passed.
course_form::Draft AddTutorialScreen::draft() const
{
    course_form::Draft d;
    d.streams = streamsText();
    d.hasCover = m_coverCopy != nullptr;
    for (int i = 0; i < m_lessons.size(); ++i)
        d.lessons << course_form::EntryDraft{m_lessons[i].name, m_lessonVideos.value(i)};
    for (int i = 0; i < m_files.size(); ++i)
        d.files << course_form::EntryDraft{m_files[i].name, m_filePdfs.value(i)};
    return d;
}

// Besides disabling the button, m_busy makes the remove handlers do nothing and the pickers drop
// their results, which keeps the entries steady while they are uploaded.
void AddTutorialScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setEnabled(!busy);
    m_spinner->setVisible(busy);
}

// Has to run after m_uploads is set, because it takes a copy at this moment. Without a navigator
// no dialog appears and the submission goes on without one.
void AddTutorialScreen::_showProgressDialog()
{
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav)
        return;
    std::optional<LessonVideoUploads> uploads = m_uploads;
    // The callback holds its own copy of the uploads rather than a pointer to the form, so the
    // dialog does not need the form to work out its progress.
    auto* dialog = new CourseUploadProgressDialog([uploads] { return uploads ? uploads->overallProgress() : 0.0; });
    // The dialog's refresh signal also moves the bars on the lesson and file cards while uploads
    // are running.
    connect(dialog, &CourseUploadProgressDialog::refreshed, this, &AddTutorialScreen::refreshEntries);
    m_dialog = dialog;
    nav->pushOverlay(dialog, false);
}

// Does nothing when no dialog is open, so the ways a submission ends can call it without asking
// first.
void AddTutorialScreen::closeProgressDialog()
{
    if (!m_dialog)
        return;
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    // pop is used only while the dialog is on top, as it would otherwise take away a different
    // page; a dialog further down is deleted directly.
    if (nav && nav->top() == m_dialog)
        nav->pop();
    else
        m_dialog->deleteLater();
    m_dialog = nullptr;
}

// The common end for failures after the dialog has opened. It releases the form with its entries
// still in place, so the user can submit again.
void AddTutorialScreen::stopSubmission(const QString& message)
{
    closeProgressDialog();
    setBusy(false);
    refreshEntries();
    showSnackBar(this, message);
}

// Carries one submission from the checks to the saved course. Each failure ends it with a message,
// and the form may vanish during any wait, which is why the test of self comes straight after each
// one.
QCoro::Task<> AddTutorialScreen::_submitTutorial()
{
    QPointer<AddTutorialScreen> self(this);
    if (m_busy)
        co_return;
    if (!m_settingsRead) {
        // The shares are computed with the stored fees only: the submission
        // waits for them, and a failed read stops it before anything is sent.
        setBusy(true);
        co_await getTutorialSettings();
        if (!self)
            co_return;
        // Released again because the checks below can return early; the form is locked anew once
        // the uploads begin.
        setBusy(false);
        if (!m_settingsRead) {
            showSnackBar(this, QStringLiteral("تعذر حفظ الدورة: تعذر قراءة نسب الرسوم، حاول مرة اخرى"));
            co_return;
        }
    }
    course_form::Draft checked = draft();
    // The field messages are refreshed before the overall check, so they appear under the fields
    // even when firstFailedCheck reports something else.
    checked.fieldsValid = validateFields();
    const QString failed = course_form::firstFailedCheck(checked);
    if (!failed.isEmpty()) {
        showSnackBar(this, failed);
        co_return;
    }
    // Index 0 exists because the list starts with one lesson and _removeLesson refuses to take
    // that one.
    m_lessons[0].name = kIntroductionName;
    const double price = course_form::parsePrice(m_price->text()).value_or(0.0);
    const double fee = course_form::feeForPlan(m_fees, m_planLabel);
    const std::shared_ptr<cloud::App> app = cloud::defaultApp();
    const auto user = app->auth()->currentUser();
    if (!user) {
        showSnackBar(this, QStringLiteral("تعذر حفظ الدورة: لا يوجد مستخدم مسجل الدخول"));
        co_return;
    }
    const QString uid = user->uid;
    // The title is read once, so the uploaded videos and the saved course agree even if the field
    // changes in the meantime.
    const QString title = m_title->text();

    // Fresh upload state for this submission; the local copy keeps it alive
    // whatever happens to the form.
    LessonVideoUploads uploads(cloud::video::openVideoLibrary(app->settings()));
    uploads.setLessonCount(int(m_lessons.size()));
    for (int i = 0; i < m_lessonVideos.size(); ++i)
        uploads.setVideoFile(i, m_lessonVideos[i]);
    // The uploads can outlive the form, so their messages go through the guarded pointer and are
    // dropped when the form is gone.
    uploads.setMessageSink([self](const QString& text) {
        if (self)
            showSnackBar(self, text);
    });
    // Set before _showProgressDialog, which copies it, and used by refreshEntries to read the
    // lesson progress.
    m_uploads = uploads;
    // An earlier attempt may have stopped halfway. Progress and links are cleared so that this one
    // uploads everything afresh and saves no link from before.
    for (double& p : m_lessonProgress)
        p = 0;
    for (double& p : m_fileProgress)
        p = 0;
    for (Lesson& lesson : m_lessons)
        lesson.link.clear();
    for (TutorialFile& file : m_files)
        file.link.clear();

    setBusy(true);
    _showProgressDialog();

    // The cover, from its private copy, read off the UI thread.
    QByteArray cover;
    // A read error does not end the submission here: cover stays empty, and the test of coverUrl
    // below decides what follows.
    try {
        QCoro::Task<QByteArray> reading =
            local_files::readPickedFile(m_coverCopy->fileName(), local_files::kMaxPictureBytes);
        cover = co_await std::move(reading);
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error reading the cover: ") + velnor::currentExceptionText());
    }
    if (!self)
        co_return;
    QCoro::Task<QString> coverUpload = uploadCompressedImageToCdn(cover, QStringLiteral("Tutorials"));
    const QString coverUrl = co_await std::move(coverUpload);
    if (!self)
        co_return;
    // Tested before the videos start, so a failed cover costs no video upload.
    if (coverUrl.isEmpty()) {
        velnor::logLine(QStringLiteral("Failed to upload image 0"));
        stopSubmission(QStringLiteral("تعذر رفع صورة الغلاف، لم يتم حفظ الدورة"));
        co_return;
    }

    // The videos, the introduction first.
    for (int i = 0; i < uploads.lessonCount(); ++i) {
        QCoro::Task<bool> step = uploads.uploadLessonFile(i, title);
        const bool ok = co_await std::move(step);
        if (!self)
            co_return;
        if (!ok) {
            const QString name = i == 0 ? kIntroductionName : m_lessons.value(i).name;
            stopSubmission(QStringLiteral("تعذر رفع فيديو الدرس \"") + name + QStringLiteral("\"، لم يتم حفظ الدورة"));
            co_return;
        }
        if (i < m_lessons.size())
            m_lessons[i].link = uploads.lesson(i).link;
    }
    refreshEntries();
    // The link is an optional that is dereferenced when the course is filled in, so a missing one
    // has to end the submission here.
    if (!uploads.introVideoLink()) {
        stopSubmission(QStringLiteral("تعذر رفع فيديو الدرس \"") + kIntroductionName
                       + QStringLiteral("\"، لم يتم حفظ الدورة"));
        co_return;
    }

    // The PDF files, each under a name of its own in the teacher's folder.
    for (int i = 0; i < m_files.size(); ++i) {
        const QString pdf = m_filePdfs.value(i);
        if (pdf.isEmpty())
            continue;
        const QString name = m_files[i].name;
        QString link;
        try {
            const cloud::ProgressCallback progress = [self, i](qint64 sent, qint64 total) {
                // Progress can be reported after the form is gone or before the size is known, so
                // the callback checks the form, a total above 0 and the index. 300 of 1200 bytes
                // give 0.25.
                if (self && total > 0 && i < self->m_fileProgress.size())
                    self->m_fileProgress[i] = double(sent) / double(total);
            };
            QCoro::Task<QString> uploading = TutorialService::uploadCourseFile(uid, pdf, progress);
            link = co_await std::move(uploading);
        } catch (const std::exception&) {
            // The link stays empty after an exception, so a thrown error and an empty answer end
            // in the same message below.
            velnor::logLine(QStringLiteral("Error uploading file: ") + velnor::currentExceptionText());
        }
        if (!self)
            co_return;
        if (link.isEmpty()) {
            stopSubmission(QStringLiteral("تعذر رفع الملف \"") + name + QStringLiteral("\"، لم يتم حفظ الدورة"));
            co_return;
        }
        m_files[i].link = link;
        // Fills the bar even if the last progress report came before the end of the file.
        m_fileProgress[i] = 1.0;
    }
    refreshEntries();

    // The course, with the file entries that have a PDF.
    Tutorial course;
    course.impressions = 0;
    course.active = true;
    course.accepted = std::nullopt;
    course.notes = m_notes->toPlainText();
    course.links = m_links;
    course.type = m_planLabel;
    course.pourecentage = fee;
    // Price and fee were both fixed before the uploads began, so the stored percentage and the two
    // shares belong to the same figures.
    course.platformShare = course_plan::platformShare(price, fee);
    course.teacherShare = course_plan::teacherShare(price, fee);
    course.introVideo = *uploads.introVideoLink();
    course.teacherprofit = 0;
    course.specialities = streamsText();
    course.budget = 0;
    course.creatorUid = uid;
    course.name = title;
    course.numberOfRatings = 0;
    course.module = m_subjectLabel;
    course.teacher = session().username();
    course.rating = 0;
    course.description = m_description->toPlainText();
    course.price = price;
    course.photoUrls = QStringList{coverUrl};
    course.fakediscount = 0;
    course.discount = 0;
    course.lessons = m_lessons;
    // Entries without a PDF are left out, even when they have a name.
    for (int i = 0; i < m_files.size(); ++i) {
        if (!m_filePdfs.value(i).isEmpty())
            course.files << m_files[i];
    }
    course.liveLessons = std::nullopt;
    // Drops an unused first entry from the form's own lists; course.files was filled before this
    // and is not affected. The cards are now one entry ahead of the lists until they are rebuilt.
    if (m_filePdfs.value(0).isEmpty() && !m_files.isEmpty()) {
        m_files.removeFirst();
        m_filePdfs.removeFirst();
        m_fileProgress.removeFirst();
    }

    QString saveFailure;
    try {
        const TutorialService service(app->firestore());
        QCoro::Task<QString> saving = service.addTutorial(course);
        // The string that addTutorial returns is not used; only an exception counts as a failed
        // save.
        co_await std::move(saving);
    } catch (const std::exception&) {
        saveFailure = velnor::currentExceptionText();
        velnor::logLine(QStringLiteral("Error saving course: ") + saveFailure);
    }
    if (!self)
        co_return;
    if (!saveFailure.isEmpty()) {
        // The first file entry may have been dropped above, so the cards need new indices before
        // the form can be used again.
        rebuildFiles();
        stopSubmission(QStringLiteral("تعذر حفظ الدورة: ") + saveFailure);
        co_return;
    }
    // The dialog lies on top of the form, so it goes first and SuccessScreen can then take the
    // form's place.
    closeProgressDialog();
    setBusy(false);
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->pushReplacement(new SuccessScreen);
}
