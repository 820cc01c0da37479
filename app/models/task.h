#pragma once
// One study task of the planner, kept on this machine only.
#include "models/micro_date_time.h"

#include <QString>
#include <chrono>
#include <optional>

struct Task {
    QString title;                        // also the suffix of the stopwatch's two counter keys
    QString material;                     // subject, or empty when the stream offers none
    QString chapter;                      // the unit
    std::chrono::minutes duration{0};     // planned time
    MicroDateTime date;                   // the task's day (local midnight when picked in the planner)
    bool isCompleted = false;
    qint64 accumulatedStudyTime = 0;      // seconds recorded by the stopwatch
    QString studyType;

    // One JSON object text with the keys "title", "material", "chapter",
    // "duration" (whole minutes), "date" (ISO-8601 local text), "isCompleted",
    // "accumulatedStudyTime" (seconds) and "studyType", in this order.
    QString toJson() const;

    // Reads a text written by toJson(). Every key must be present with its JSON
    // type; the two numbers must be written as integers (90, not 90.0). On
    // failure `error` (when given) says why.
    static std::optional<Task> fromJson(const QString& json, QString* error = nullptr);
};
