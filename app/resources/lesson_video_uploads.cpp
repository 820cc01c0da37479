/*
 * Uploads lesson videos one entry at a time and turns each into a player link. uploadLesson chains
 * the steps: createObject leaves an id in the shared state, uploadFile sends the bytes to that id
 * and returns an upload address, and transformVideoUrl rewrites this address as the link. The
 * public upload methods only hand these coroutines a shared pointer to the state. As there is a
 * single current id, one lesson has to finish before the next starts.
 */
#include "resources/lesson_video_uploads.h"

#include "common/log.h"
#include "common/spawn.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <stdexcept>

// currentVideoId belongs to whichever lesson is being uploaded, and overallProgress has to be
// recomputed after a change to the lessons' progress or count.
struct LessonVideoUploads::State {
    std::shared_ptr<cloud::video::VideoLibrary> library;
    std::function<void(const QString&)> showMessage;
    QList<LessonVideo> lessons;
    std::optional<QString> currentVideoId;
    std::optional<QString> introVideoLink;
    double overallProgress = 0;

    void message(const QString& text) const
    {
        if (showMessage)
            showMessage(text);
    }
    void updateOverall()
    {
        // Entries not yet uploaded count as 0 percent: progress of 100, 25 and 0 gives 125 / 3,
        // about 41.7. An empty list is kept from dividing by zero.
        double sum = 0;
        for (const LessonVideo& l : lessons)
            sum += l.progress;
        overallProgress = lessons.isEmpty() ? 0 : sum / double(lessons.size());
    }
};

namespace {

using State = LessonVideoUploads::State;

bool isSuccess(int status) { return status >= 200 && status <= 299; }

QCoro::Task<> createObject(std::shared_ptr<State> state, QString title)
{
    try {
        const cloud::video::Answer answer = co_await state->library->createVideo(title);
        if (!isSuccess(answer.status)) {
            velnor::logLine(QStringLiteral("Failed to create video: ") + QString::number(answer.status));
            co_return;
        }
        const QJsonValue guid = QJsonDocument::fromJson(answer.body).object().value(QStringLiteral("guid"));
        // A body that is not JSON yields an empty object, so guid is then undefined and ends up
        // here as well.
        if (!guid.isString() || !cloud::video::VideoLibrary::isVideoId(guid.toString())) {
            velnor::logLine(QStringLiteral("Failed to create video: ") + QString::number(answer.status)
                            + QStringLiteral(" (no valid guid in the answer)"));
            co_return;
        }
        state->currentVideoId = guid.toString();
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Failed to create video: ") + velnor::currentExceptionText());
    }
}

QCoro::Task<QString> uploadFile(std::shared_ptr<State> state, QString file, int index)
{
    if (file.isEmpty()) {
        state->message(QStringLiteral("Please select a video file first."));
        co_return QString();
    }
    try {
        const QString videoId = state->currentVideoId.value_or(QString());
        // Thrown to reach the catch below, which logs it; the method then returns the empty text.
        if (!cloud::video::VideoLibrary::isVideoId(videoId))
            throw std::runtime_error("no video object to upload into");
        const QString address = state->library->videoAddress(videoId);
        std::weak_ptr<State> weak = state;
        // The state is held weakly, so a stored callback cannot keep it alive. The index is
        // checked on every call because setLessonCount may shrink the list during the upload.
        const cloud::video::ProgressCallback progress = [weak, index](qint64 sent, qint64 total) {
            const std::shared_ptr<State> s = weak.lock();
            if (!s || total <= 0 || sent <= 0 || index < 0 || index >= s->lessons.size())
                return;
            double& lesson = s->lessons[index].progress;
            lesson = double(sent) / double(total) * 100.0;
            s->updateOverall();
            velnor::logLine(QStringLiteral("Uploading Video of index : ") + QString::number(index)
                            + QStringLiteral(" : ") + QString::number(std::lround(lesson)) + QStringLiteral("%"));
        };
        const cloud::video::Answer answer = co_await state->library->uploadVideo(videoId, file, progress);
        if (!isSuccess(answer.status))
            throw std::runtime_error(QStringLiteral("status %1").arg(answer.status).toStdString());
        state->message(QStringLiteral("Video uploaded successfully"));
        co_return address;
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error during upload: ") + velnor::currentExceptionText());
    }
    co_return QString();
}

QCoro::Task<bool> uploadLesson(std::shared_ptr<State> state, int index, QString title)
{
    // Nothing to upload counts as success, so a loop over the lessons goes on past entries without
    // a file.
    if (index < 0 || index >= state->lessons.size() || state->lessons[index].file.isEmpty())
        co_return true;
    // Clears the previous lesson's id; otherwise a failed creation would go unnoticed below and
    // this file would be sent into the previous lesson's video.
    state->currentVideoId.reset();
    try {
        co_await createObject(state, title);
        if (!state->currentVideoId)
            co_return false;
        const QString file = state->lessons[index].file;
        const QString address = co_await uploadFile(state, file, index);
        // A failed upload gives an empty address, in which no id is found; the resulting exception
        // leads to the false at the end.
        const QString link = LessonVideoUploads::transformVideoUrl(address, *state->library);
        if (index < state->lessons.size())
            state->lessons[index].link = link;
        if (index == 0)
            state->introVideoLink = link;
        co_return true;
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error uploading lesson video: ") + velnor::currentExceptionText());
    }
    co_return false;
}

} // namespace

LessonVideoUploads::LessonVideoUploads(std::shared_ptr<cloud::video::VideoLibrary> library)
    : m_state(std::make_shared<State>())
{
    m_state->library = std::move(library);
}

void LessonVideoUploads::setMessageSink(std::function<void(const QString&)> sink) { m_state->showMessage = std::move(sink); }

void LessonVideoUploads::setLessonCount(int count)
{
    // A negative count empties the list. New entries start at 0 percent, so growing from one
    // finished lesson to four drops the mean from 100 to 25.
    m_state->lessons.resize(std::max(0, count));
    m_state->updateOverall();
}

int LessonVideoUploads::lessonCount() const { return int(m_state->lessons.size()); }

void LessonVideoUploads::setVideoFile(int index, const QString& file)
{
    if (index >= 0 && index < m_state->lessons.size())
        m_state->lessons[index].file = file;
}

// An index out of range gives a default entry: no file, 0 percent, no link.
LessonVideoUploads::LessonVideo LessonVideoUploads::lesson(int index) const { return m_state->lessons.value(index); }

double LessonVideoUploads::overallProgress() const { return m_state->overallProgress; }

std::optional<QString> LessonVideoUploads::introVideoLink() const { return m_state->introVideoLink; }

std::optional<QString> LessonVideoUploads::currentVideoId() const { return m_state->currentVideoId; }

const std::shared_ptr<cloud::video::VideoLibrary>& LessonVideoUploads::library() const { return m_state->library; }

QCoro::Task<bool> LessonVideoUploads::uploadLessonFile(int index, QString title)
{
    // The coroutine gets its own shared pointer and never uses this object, which may therefore be
    // destroyed while the upload is suspended.
    return uploadLesson(m_state, index, std::move(title));
}

QCoro::Task<> LessonVideoUploads::createVideoObject(QString title) { return createObject(m_state, std::move(title)); }

QCoro::Task<QString> LessonVideoUploads::uploadVideoFile(QString file, int index)
{
    return uploadFile(m_state, std::move(file), index);
}

QString LessonVideoUploads::transformVideoUrl(const QString& address, const cloud::video::VideoLibrary& library)
{
    // From .../videos/ab-12/data it captures ab-12: the id ends at the first character that is not
    // an ASCII letter, digit or hyphen.
    static const QRegularExpression idAfterVideos(QStringLiteral("videos/([A-Za-z0-9-]+)"));
    const QRegularExpressionMatch match = idAfterVideos.match(address);
    if (!match.hasMatch())
        throw std::runtime_error("Invalid URL format: unable to extract video ID.");
    return library.playerAddress(match.captured(1));
}

QString LessonVideoUploads::transformVideoUrl(const QString& address) const
{
    return transformVideoUrl(address, *m_state->library);
}
