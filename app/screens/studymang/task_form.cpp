/*
 * Builds the entry widgets for one task and turns what they hold back into values for the caller
 * to save. The constructor copies an edited task into the fields and does not keep the pointer, so
 * nothing here changes the task. Subject and kind of study are mirrored into strings as the
 * drop-downs change, while the date and the duration are parsed from the field text when asked
 * for. A tap on the date field opens a calendar overlay whose pick is written into the field as
 * text, so picked and typed dates go through the same parsing.
 */
#include "screens/studymang/task_form.h"

#include "screens/studymang/arabic_calendar.h"
#include "screens/studymang/combo_style.h"
#include "screens/studymang/study_streams.h"
#include "toolkit/combo_popup.h"
#include "toolkit/clock.h"
#include "toolkit/dialogs.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"
#include "utils/bidi_text.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Writes the ISO form that readDate() parses back, so the field needs no second format.
QString dayText(QDate day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QLabel* explanation(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("formText"));
    return label;
}

} // namespace

// `existing` is read during construction only and need not outlive it. Its presence fixes
// m_editing for the life of the form.
TaskForm::TaskForm(QStringList subjects, const Task* existing, QWidget* parent)
    : QWidget(parent)
    , m_editing(existing != nullptr)
{
    setObjectName(QStringLiteral("taskForm"));
    setLayoutDirection(Qt::RightToLeft);
    const toolkit::Theme& t = toolkit::theme();
    setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                 " border-radius: 6px; padding: 6px; }")
                      .arg(t.background.name(), t.bodyLarge.name(), t.hint.name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_title = addField(QStringLiteral("عنوان"), this);
    m_title->setObjectName(QStringLiteral("titleField"));
    column->addWidget(m_title);

    if (!m_editing)
        column->addWidget(explanation(QStringLiteral("اختيار المادة"), this));
    if (!subjects.isEmpty()) {
        m_subjectBox = new QComboBox(this);
        toolkit::followDirectionInPopup(m_subjectBox);
        m_subjectBox->setObjectName(QStringLiteral("subjectBox"));
        studytools::styleComboBox(m_subjectBox);
        m_subjectBox->addItems(subjects);
        // An edited task may have a subject that is not in the list. indexOf() then gives -1 and
        // the box shows no choice, but m_subject still holds the task's own subject, which is
        // saved back unless another is picked. The signal is connected after this set-up, so
        // filling the box cannot overwrite m_subject.
        m_subject = m_editing ? existing->material : subjects.first();
        m_subjectBox->setCurrentIndex(int(subjects.indexOf(m_subject)));
        connect(m_subjectBox, &QComboBox::currentTextChanged, this, [this](const QString& s) {
            // A cleared box reports an empty text with index -1; skipping it keeps the last real
            // subject.
            if (m_subjectBox->currentIndex() >= 0)
                m_subject = s;
        });
        column->addWidget(m_subjectBox);
    } else if (m_editing) {
        // Without a drop-down the task's subject cannot be changed here, but it must survive a
        // save.
        m_subject = existing->material;
    }

    if (!m_editing)
        column->addWidget(explanation(QStringLiteral("اختار نوع الدراسة"), this));
    m_studyTypeBox = new QComboBox(this);
    toolkit::followDirectionInPopup(m_studyTypeBox);
    m_studyTypeBox->setObjectName(QStringLiteral("studyTypeBox"));
    studytools::styleComboBox(m_studyTypeBox);
    m_studyTypeBox->addItems(studytools::studyTypes());
    // Stays empty in a new form until a kind is picked; chosenStudyType() then supplies the
    // default.
    m_studyType = m_editing ? existing->studyType : QString();
    m_studyTypeBox->setCurrentIndex(int(studytools::studyTypes().indexOf(m_studyType)));
    connect(m_studyTypeBox, &QComboBox::currentTextChanged, this, [this](const QString& s) {
        if (m_studyTypeBox->currentIndex() >= 0)
            m_studyType = s;
    });
    column->addWidget(m_studyTypeBox);

    m_unit = addField(QStringLiteral("الوحدة"), this);
    m_unit->setObjectName(QStringLiteral("unitField"));
    column->addWidget(m_unit);

    column->addWidget(explanation(QStringLiteral("المدة المخصصة للمهمة"), this));
    auto* durationRow = new QHBoxLayout;
    m_hours = addField(QStringLiteral("ساعات"), this);
    m_hours->setObjectName(QStringLiteral("hoursField"));
    m_minutes = addField(QStringLiteral("دقائق"), this);
    m_minutes->setObjectName(QStringLiteral("minutesField"));
    // Durations are never negative: only digits get in.
    for (QLineEdit* f : {m_hours, m_minutes}) {
        // In a right-to-left widget Qt mirrors AlignRight to the left edge; AlignAbsolute prevents
        // that.
        f->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        // Five digits at most keep typed values within 99999, far inside the range of the int that
        // readDuration() parses. An empty field is accepted too and counts as 0.
        f->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), f));
        f->setInputMethodHints(Qt::ImhDigitsOnly);
        durationRow->addWidget(f, 1);
    }
    column->addLayout(durationRow);

    m_date = addField(QStringLiteral("تاريخ المهمة"), this);
    m_date->setObjectName(QStringLiteral("dateField"));
    m_date->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    // Taps land on the line edit, not on the form, so the form has to watch its events to open the
    // picker.
    m_date->installEventFilter(this);
    column->addWidget(m_date);
    m_dateMessage = new QLabel(this);
    m_dateMessage->setObjectName(QStringLiteral("dateMessage"));
    m_dateMessage->setWordWrap(true);
    m_dateMessage->setTextFormat(Qt::PlainText);
    m_dateMessage->setStyleSheet(QStringLiteral("color: %1;").arg(t.error.name()));
    m_dateMessage->hide();
    column->addWidget(m_dateMessage);
    // Any change to the date removes the complaint about the previous text.
    connect(m_date, &QLineEdit::textChanged, m_dateMessage, &QLabel::hide);

    if (m_editing) {
        // Splits the total into the two fields: 135 minutes become 2 hours and 15 minutes.
        const qint64 minutes = existing->duration.count();
        m_storedDay = existing->date.time.toLocalTime().date();
        m_title->setText(existing->title);
        m_unit->setText(existing->chapter);
        m_hours->setText(QString::number(minutes / 60));
        m_minutes->setText(QString::number(minutes % 60));
        m_date->setText(dayText(m_storedDay));
    }
}

QLineEdit* TaskForm::addField(const QString& label, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(label);
    field->setMinimumWidth(120);
    return field;
}

std::optional<MicroDateTime> TaskForm::readDate() const
{
    return parseIsoDateTime(m_date->text().trimmed());
}

std::optional<MicroDateTime> TaskForm::readDateOrExplain()
{
    std::optional<MicroDateTime> date = readDate();
    if (!date) {
        // An empty field and an unreadable text get different messages. The sample date is
        // isolated because its digit groups could otherwise change order inside the right-to-left
        // sentence.
        m_dateMessage->setText(m_date->text().trimmed().isEmpty()
                                   ? QStringLiteral("اختر تاريخ المهمة")
                                   : QStringLiteral("اكتب التاريخ على الشكل سنة-شهر-يوم، مثل ")
                                         + bidi::isolateNumber(QStringLiteral("2025-06-01")));
        m_dateMessage->show();
    }
    return date;
}

QString TaskForm::dateMessage() const
{
    // isHidden() reflects the explicit hide() or show() on the label, so the answer is right even
    // while the form itself is not on screen.
    return m_dateMessage->isHidden() ? QString() : m_dateMessage->text();
}

std::chrono::minutes TaskForm::readDuration() const
{
    auto whole = [](const QLineEdit* field) {
        bool ok = false;
        const int value = field->text().toInt(&ok);
        return ok && value >= 0 ? value : 0;
    };
    // The minutes field is not limited to 59: 1 hour and 90 minutes give 150 minutes.
    return std::chrono::minutes(qint64(whole(m_hours)) * 60 + whole(m_minutes));
}

QString TaskForm::chosenStudyType() const
{
    return m_studyType.isEmpty() ? studytools::defaultStudyType() : m_studyType;
}

void TaskForm::pickDate(QDate picked)
{
    if (!picked.isValid())
        return;
    if (m_editing && picked == m_storedDay)
        return;
    m_date->setText(dayText(picked));
}

void TaskForm::openDatePicker()
{
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav)
        return;
    // Has no parent until it is handed to the navigator below, which is why the navigator is
    // looked up first.
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("datePicker"));
    studytools::makeArabicCalendar(calendar);
    calendar->setDateRange(pickerFirstDay(), pickerLastDay());
    calendar->setSelectedDate(m_editing ? m_storedDay : toolkit::now().date());
    // A dialog-sized picker in the middle of the window, not the whole window.
    calendar->setFixedSize(360, 300);
    calendar->setAutoFillBackground(true);
    // The form can be destroyed while the calendar is still open, so the callback holds it weakly.
    QPointer<TaskForm> form(this);
    // One pick may arrive through both signals below. Checking that the calendar is still on top
    // keeps a second call from popping whatever lies beneath it. The calendar is also the context
    // of both connections, so the lambda cannot run after its destruction and may hold a plain
    // pointer.
    auto choose = [form, calendar](QDate day) {
        toolkit::Navigator* n = toolkit::Navigator::of(calendar);
        if (n && n->top() == calendar)
            n->pop();
        if (form)
            form->pickDate(day);
    };
    connect(calendar, &QCalendarWidget::clicked, calendar, choose);
    connect(calendar, &QCalendarWidget::activated, calendar, choose);
    nav->pushOverlay(calendar, true);
}

bool TaskForm::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on afterwards, so the field still handles the click itself and stays
    // open to typing.
    if (watched == m_date && event->type() == QEvent::MouseButtonRelease)
        openDatePicker();
    return QWidget::eventFilter(watched, event);
}
