#pragma once
// A calendar showing one week (Sunday first, Arabic day names) with arrows to
// the previous and next week. The selected day and today are marked; a tap on
// a day selects it.
#include <QDate>
#include <QLocale>
#include <QWidget>

class QLabel;
class QToolButton;

class WeekCalendar : public QWidget {
    Q_OBJECT
public:
    static QDate firstDay() { return {2020, 1, 1}; }
    static QDate lastDay() { return {2030, 12, 31}; }

    explicit WeekCalendar(QDate selected, QWidget* parent = nullptr);

    QDate selectedDay() const { return m_selected; }
    void setSelectedDay(QDate day);           // also shows its week
    QDate weekStart() const { return m_weekStart; }
    void showWeekOf(QDate day);
    void previousWeek();
    void nextWeek();
    // The button of a day of the shown week (nullptr for other days).
    QToolButton* dayButton(QDate day) const;

Q_SIGNALS:
    void daySelected(QDate day);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static QDate sundayOf(QDate day);
    void refresh();
    // The short day names when all of them fit their buttons, else the
    // one-letter names (the full name is the button's tooltip).
    QLocale::FormatType fittingNameFormat() const;

    QDate m_selected;
    QDate m_weekStart;
    QLabel* m_month;
    QToolButton* m_previous;
    QToolButton* m_next;
    QList<QToolButton*> m_days;
    QLocale::FormatType m_nameFormat = QLocale::ShortFormat;
};
