/*
 * Runs the planner page: it shows the tasks of m_selectedDay and carries out what the user asks of
 * them. The store behind m_store holds the task list, and the cards and the productivity text are
 * derived from it by refreshDay(). Adding, editing, deleting and ticking follow one path: change
 * the list or a task in it, refresh the day, then save. Dialogs are overlays on the navigator, and
 * their callbacks hold the screen through QPointer because they may run after it is gone. Cards
 * and dialogs share ownership of their task, so it stays alive even when it has left the list.
 */
#include "screens/studymang/task_screen.h"

#include "screens/studymang/combo_style.h"
#include "screens/studymang/statistics_page.h"
#include "screens/studymang/study_session_screen.h"
#include "screens/studymang/study_streams.h"
#include "screens/studymang/task_card.h"
#include "screens/studymang/task_day.h"
#include "screens/studymang/task_form.h"
#include "screens/studymang/week_calendar.h"
#include "toolkit/combo_popup.h"
#include "toolkit/clock.h"
#include "toolkit/dialogs.h"
#include "toolkit/navigator.h"
#include "toolkit/theme.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Pops the overlay only while it is the top entry, so a repeated press cannot close the page or
// dialog beneath it.
void closeOverlay(QWidget* overlay)
{
    toolkit::Navigator* nav = toolkit::Navigator::of(overlay);
    if (nav && nav->top() == overlay)
        nav->pop();
}

} // namespace

TaskScreen::TaskScreen(QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_selectedDay(toolkit::now().date())
{
    setObjectName(QStringLiteral("TaskScreen"));
    setRightToLeft(true);
    setTitle(QStringLiteral("المهام"));
    const toolkit::Theme& t = toolkit::theme();

    auto* menuButton = new QToolButton;
    menuButton->setObjectName(QStringLiteral("taskMenuButton"));
    menuButton->setText(QStringLiteral("⋮"));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 22px; border: none; padding: 0 8px; }"
                                             "QToolButton::menu-indicator { image: none; }")
                                  .arg(t.bodyLarge.name()));
    auto* menu = new QMenu(menuButton);
    menu->addAction(QStringLiteral("Statistics"), this, &TaskScreen::openStatistics);
    menuButton->setMenu(menu);
    appBar()->addAction(menuButton);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(8);

    m_calendar = new WeekCalendar(m_selectedDay, body);
    connect(m_calendar, &WeekCalendar::daySelected, this, &TaskScreen::onDaySelected);
    column->addWidget(m_calendar);

    m_productivityLabel = new QLabel(body);
    m_productivityLabel->setObjectName(QStringLiteral("productivityText"));
    m_productivityLabel->setAlignment(Qt::AlignCenter);
    QFont pf = m_productivityLabel->font();
    pf.setPixelSize(17);
    pf.setBold(true);
    m_productivityLabel->setFont(pf);
    m_productivityLabel->setStyleSheet(QStringLiteral("color: %1;").arg(t.bodyLarge.name()));
    column->addWidget(m_productivityLabel);

    auto* listHolder = new QWidget;
    m_cardList = new QVBoxLayout(listHolder);
    m_cardList->setContentsMargins(4, 4, 4, 80);   // room for the floating button
    m_cardList->setSpacing(8);
    // The stretch stays the last item for the life of the screen and pushes the cards to the top.
    // refreshDay() relies on it: it inserts cards before it and never removes it.
    m_cardList->addStretch();
    auto* scroll = new QScrollArea(body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(listHolder);
    column->addWidget(scroll, 1);
    setBody(body);

    auto* add = toolkit::makeFloatingActionButton(QStringLiteral("+"));
    connect(add, &QAbstractButton::clicked, this, &TaskScreen::showAddTaskDialog);
    setFloatingActionButton(add);

    // Has to follow the building of the label and the card layout, since loading ends in
    // refreshDay(), which writes to both.
    loadTasksFromLocal();
    // With no saved stream this is empty, which showEvent() takes as the sign to ask for one.
    m_stream = loadUserSpecialtyFromLocal().value_or(QString());
}

void TaskScreen::showEvent(QShowEvent* event)
{
    toolkit::Scaffold::showEvent(event);
    // The stream dialog needs the page to be on the navigator, so it waits for the first showing.
    if (!m_askedForStream && m_stream.isEmpty()) {
        // The page is shown again whenever the user comes back from another one; the flag keeps
        // the question from being repeated each time.
        m_askedForStream = true;
        showSpecialtyDialog();
    }
}

void TaskScreen::loadTasksFromLocal()
{
    m_store->load();
    refreshDay();
}

void TaskScreen::saveTasksToLocal()
{
    m_store->save();
}

std::optional<QString> TaskScreen::loadUserSpecialtyFromLocal() const
{
    return TaskStore::loadSpecialty();
}

void TaskScreen::showSpecialtyDialog()
{
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav)
        return;
    auto* choice = new QComboBox;
    toolkit::followDirectionInPopup(choice);
    choice->setObjectName(QStringLiteral("specialtyBox"));
    choice->setLayoutDirection(Qt::RightToLeft);
    choice->addItems(studytools::plannerStreams());
    // Filling the box selects its first entry. Clearing that makes the user choose, and lets Save
    // recognise that nothing was chosen.
    choice->setCurrentIndex(-1);
    choice->setMinimumWidth(240);
    studytools::styleComboBox(choice);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(choice);
    auto* message = new QLabel(QStringLiteral("Please choose your specialty first."), content);
    message->setObjectName(QStringLiteral("specialtyMessage"));
    message->setStyleSheet(QStringLiteral("color: %1;").arg(toolkit::theme().error.name()));
    message->hide();
    contentLayout->addWidget(message);
    connect(choice, &QComboBox::currentIndexChanged, message, &QLabel::hide);

    toolkit::DialogOptions options;
    options.title = QStringLiteral("Select Your Specialty");
    options.content = content;
    // The dialog offers Save as its single action, so it is left by choosing a stream.
    options.dismissible = false;
    options.objectName = QStringLiteral("specialtyDialog");
    QPointer<TaskScreen> self(this);
    // The button's callback may outlive these widgets, so it checks each of them before use.
    QPointer<QComboBox> box(choice);
    QPointer<QLabel> hint(message);
    options.actions = {toolkit::DialogAction{QStringLiteral("Save"), {}, false, [self, box, hint] {
        if (!self || !box)
            return;
        if (box->currentIndex() < 0) {
            if (hint)
                hint->show();
            return;
        }
        // The visible text itself is what gets stored and later passed to
        // getMaterialsForSpecialty(), so renaming a stream also affects saved choices.
        const QString stream = box->currentText();
        TaskStore::saveSpecialty(stream);
        self->m_stream = stream;
        // Climbs from the box to its content widget and from there to the card. Another wrapper in
        // between would make closeOverlay() compare the wrong widget and leave the dialog open.
        closeOverlay(box->parentWidget()->parentWidget());   // the dialog's card
    }}};
    nav->pushOverlay(toolkit::buildDialogCard(options), false);
}

// Takes over `form`: it goes into the dialog card, or is deleted when there is no navigator.
// `save` decides whether the dialog closes; returning false keeps it open with everything typed so
// far.
void TaskScreen::pushTaskDialog(const QString& title, TaskForm* form, std::function<bool(TaskForm*)> save)
{
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav) {
        delete form;
        return;
    }
    toolkit::DialogOptions options;
    options.title = title;
    options.content = form;
    options.rightToLeft = true;
    options.objectName = QStringLiteral("taskDialog");
    QPointer<TaskForm> guard(form);
    options.actions = {
        toolkit::DialogAction{QStringLiteral("الغاء"), {}, true, {}},
        toolkit::DialogAction{QStringLiteral("حفظ"), {}, false, [guard, save] {
            // The form's direct parent must be the dialog card, because closeOverlay() compares it
            // with the top overlay.
            if (guard && save(guard))
                closeOverlay(guard->parentWidget());
        }},
    };
    nav->pushOverlay(toolkit::buildDialogCard(options), true);
}

void TaskScreen::showAddTaskDialog()
{
    // The subject list is fixed when the form is built, so a stream chosen later shows up in the
    // next dialog.
    auto* form = new TaskForm(studytools::getMaterialsForSpecialty(m_stream), nullptr);
    QPointer<TaskScreen> self(this);
    pushTaskDialog(QStringLiteral("إضافة مهمة جديدة"), form,
                   [self](TaskForm* f) { return self && self->saveNewTask(f); });
}

bool TaskScreen::saveNewTask(TaskForm* form)
{
    // The date is checked before anything is created, so a refused save leaves the list untouched.
    // Title and unit are taken as typed, even when empty.
    const std::optional<MicroDateTime> date = form->readDateOrExplain();
    if (!date)
        return false;
    auto task = std::make_shared<Task>();
    task->title = form->titleField()->text();
    task->material = form->chosenSubject();
    task->chapter = form->unitField()->text();
    task->duration = form->readDuration();
    task->date = *date;
    task->studyType = form->chosenStudyType();
    m_store->tasks().append(task);
    // A task dated on another day is stored as well, but gets no card until that day is selected.
    refreshDay();
    saveTasksToLocal();
    return true;
}

void TaskScreen::editTask(std::shared_ptr<Task> task)
{
    auto* form = new TaskForm(studytools::getMaterialsForSpecialty(m_stream), task.get());
    QPointer<TaskScreen> self(this);
    // The callback keeps its own share of the task, so the object exists until the dialog is gone
    // even if it is deleted from the list meanwhile.
    pushTaskDialog(QStringLiteral("تعديل المهمة"), form,
                   [self, task](TaskForm* f) { return self && self->saveEditedTask(f, task); });
}

// Changes the task in place. The list holds the same object, so nothing has to be replaced there,
// and isCompleted keeps its value.
bool TaskScreen::saveEditedTask(TaskForm* form, const std::shared_ptr<Task>& task)
{
    const std::optional<MicroDateTime> date = form->readDateOrExplain();
    if (!date)
        return false;
    // Needed as a copy, because the title is overwritten before the stopwatch time is moved.
    const QString oldTitle = task->title;
    task->title = form->titleField()->text();
    // Runs after the new title is set so that the edited task does not count as a user of its old
    // one. If two tasks are called A and one becomes B, the other still matches and the flag is
    // true; if it was the only A, the flag is false. An unchanged title also gives true.
    const bool oldTitleStillUsed = std::any_of(m_store->tasks().cbegin(), m_store->tasks().cend(),
                                               [&](const std::shared_ptr<Task>& t) { return t->title == oldTitle; });
    TaskStore::moveStopwatchTime(oldTitle, task->title, oldTitleStillUsed);
    task->material = form->chosenSubject();
    task->chapter = form->unitField()->text();
    task->duration = form->readDuration();
    task->date = *date;
    task->studyType = form->chosenStudyType();
    refreshDay();
    saveTasksToLocal();
    return true;
}

void TaskScreen::deleteTask(const std::shared_ptr<Task>& task)
{
    // Compares the shared pointers, not the contents, so another task with the same title and date
    // stays.
    m_store->tasks().removeAll(task);
    refreshDay();
    saveTasksToLocal();
}

void TaskScreen::toggleTaskCompletion(const std::shared_ptr<Task>& task)
{
    task->isCompleted = !task->isCompleted;
    // Ticking changes the day's percentage as well as the card, so the whole day is rebuilt.
    refreshDay();
    saveTasksToLocal();
}

TaskList TaskScreen::getTasksForSelectedDay() const
{
    return studytools::tasksOnDay(m_store->tasks(), m_selectedDay);
}

// Serves both the calendar's signal and direct calls.
void TaskScreen::onDaySelected(QDate day)
{
    m_selectedDay = day;
    // After a click the calendar has already selected the day, so this runs for direct calls only.
    // setSelectedDay() emits no signal, so the two cannot call each other in a loop.
    if (m_calendar->selectedDay() != day)
        m_calendar->setSelectedDay(day);
    refreshDay();
}

void TaskScreen::calculateProductivityPercentage(const TaskList& tasks)
{
    m_productivity = studytools::productivityPercentage(tasks);
}

QString TaskScreen::productivityText() const
{
    // Rounded to two decimals: 40 completed minutes out of 60 show as 66.67.
    return QStringLiteral(" ") + QString::number(m_productivity, 'f', 2) + QStringLiteral("% : الانتاجية اليومية");
}

void TaskScreen::showTaskOptions(std::shared_ptr<Task> task)
{
    toolkit::Navigator* nav = toolkit::Navigator::of(this);
    if (!nav)
        return;
    toolkit::DialogOptions options;
    options.rightToLeft = true;
    options.objectName = QStringLiteral("taskOptions");
    QPointer<TaskScreen> self(this);
    // The actions need the card in order to close it, but the card is built from the actions. They
    // share this holder, which is filled once the card exists, and the QPointer inside turns null
    // if the card is destroyed.
    auto sheet = std::make_shared<QPointer<QWidget>>();
    options.actions = {
        toolkit::DialogAction{QStringLiteral("تعديل"), {}, false, [self, task, sheet] {
            // The sheet goes first: once the edit dialog lay on top of it, closeOverlay() would
            // refuse to pop it.
            if (*sheet)
                closeOverlay(*sheet);
            if (self)
                self->editTask(task);
        }},
        toolkit::DialogAction{QStringLiteral("حذف"), {}, false, [self, task, sheet] {
            if (*sheet)
                closeOverlay(*sheet);
            if (self)
                self->deleteTask(task);
        }},
    };
    QWidget* card = toolkit::buildDialogCard(options);
    *sheet = card;
    nav->pushOverlay(card, true);
}

void TaskScreen::navigateToStudySessionScreen(std::shared_ptr<Task> task)
{
    // The session gets the shared store itself, so it works on the same task list as this screen
    // and can keep it alive.
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->push(new StudySessionScreen(std::move(task), m_store));
}

void TaskScreen::openStatistics()
{
    if (toolkit::Navigator* nav = toolkit::Navigator::of(this))
        nav->push(new StatisticsPage(m_store->tasks()));
}

QList<TaskCard*> TaskScreen::cards() const
{
    QList<TaskCard*> list;
    // The trailing stretch has no widget, and the cast of a null pointer yields null, so it is
    // skipped.
    for (int i = 0; i < m_cardList->count(); ++i)
        if (auto* card = qobject_cast<TaskCard*>(m_cardList->itemAt(i)->widget()))
            list.append(card);
    return list;
}

// Rebuilds everything that depends on the selected day or its tasks. Call it after each change to
// either; the cards do not update themselves.
void TaskScreen::refreshDay()
{
    const TaskList day = getTasksForSelectedDay();
    calculateProductivityPercentage(day);
    m_productivityLabel->setText(productivityText());

    // Cards may be mid-click (a tick): remove them now, delete them later.
    while (m_cardList->count() > 1) {
        // takeAt() hands over the layout item but leaves the widget a child of the list holder.
        // Without hide() the old card would stay visible at its place until its delayed deletion.
        QLayoutItem* item = m_cardList->takeAt(0);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // The item belongs to the caller after takeAt(); deleting it does not delete the card.
        delete item;
    }
    // Counts up from the top, which puts the cards before the stretch and in the order of the
    // store's list.
    int index = 0;
    QPointer<TaskScreen> self(this);
    for (const auto& task : day) {
        auto* card = new TaskCard(task);
        // Each connection copies the shared pointer, so a card's signals keep referring to its own
        // task whatever happens to the list.
        connect(card, &TaskCard::toggleRequested, this, [self, task] {
            if (self)
                self->toggleTaskCompletion(task);
        });
        connect(card, &TaskCard::openRequested, this, [self, task] {
            if (self)
                self->navigateToStudySessionScreen(task);
        });
        connect(card, &TaskCard::optionsRequested, this, [self, task] {
            if (self)
                self->showTaskOptions(task);
        });
        m_cardList->insertWidget(index++, card);
    }
}
