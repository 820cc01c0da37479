/*
 * Loads a PDF in two stages. The constructor shows a progress indicator and queues
 * checkAndLoadPdf, which checks the address, loads the PDF module, then reuses the kept copy or
 * downloads one. It passes the path to finishLoading, or an empty path after any failure, and
 * finishLoading swaps the page's body and emits loadingFinished. Failures travel as exceptions up
 * to checkAndLoadPdf, which logs the reason, while the page shows one fixed text. The pdf_fetch
 * functions and generateFileName also serve PDFViewerScreen2.
 */
#include "screens/pdf/pdf_viewer_screen.h"

#include "cloud/app.h"
#include "cloud/core/settings.h"
#include "common/http.h"
#include "common/log.h"
#include "common/spawn.h"
#include "screens/pdf/pdf_module.h"
#include "toolkit/image_loader.h"
#include "toolkit/progress_indicator.h"
#include "utils/on_demand.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// The content at `link` into `path`: written to a part file first and renamed
// only when whole, so nothing incomplete is ever found under `path`.
QCoro::Task<> download(QString link, QString path)
{
    // The content is complete in memory before the file is opened, so a failed fetch writes
    // nothing.
    const QByteArray bytes = co_await pdf_fetch::fetch(link);
    QSaveFile out(path);
    // A short write counts as a failure too. Without commit() the QSaveFile drops its part file
    // when it goes out of scope.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        fail(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + out.errorString());
}

// A free function with its own copies of link and path, so it can run on after the screen is
// closed; `shown` stays empty unless every step succeeds.
QCoro::Task<> checkAndLoadPdf(QPointer<PDFViewerScreen> screen, QString link, QString path)
{
    QString shown;
    try {
        // Checked before anything else, so a refused address neither loads the module nor uses a
        // copy kept under its name.
        if (!pdf_fetch::isAllowedAddress(QUrl(link)))
            fail(QStringLiteral("Address not allowed: ") + link);
        co_await on_demand::untilDrawn(QPointer<QWidget>(screen.data()), QString::fromLatin1(PdfModule::kName));
        if (!screen)
            co_return;   // closed while it waited: nothing to load
        QString error;
        // This must come before the kept copy is tested: without the module opensAsPdf answers
        // false for a whole file too, and a good copy would be deleted.
        if (!PdfModule::instance(&error))
            fail(QStringLiteral("The PDF viewer cannot be loaded: ") + error);
        // A kept copy is used when it opens; one that does not is fetched again.
        if (QFile::exists(path) && !pdf_fetch::opensAsPdf(path))
            QFile::remove(path);
        if (!QFile::exists(path)) {
            co_await download(link, path);
            // fetch() looks only at the first five bytes; this opens the whole document, so a
            // damaged download is not kept for the next visit.
            if (!pdf_fetch::opensAsPdf(path)) {
                QFile::remove(path);
                fail(QStringLiteral("The file is no PDF document"));
            }
        }
        shown = path;
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error: ") + velnor::currentExceptionText());
    }
    // If the screen closed during the download, the finished copy still stays on disk. The slot is
    // private, so it is called by name through the meta-object.
    if (screen)
        QMetaObject::invokeMethod(screen, "finishLoading", Q_ARG(QString, shown));
}

} // namespace

namespace pdf_fetch {

// http(s) with a host, or a file inside the local project (or another folder
// pictures may be shown from).
bool isAllowedAddress(const QUrl& url)
{
    QStringList roots = toolkit::ImageLoader::instance().allowedRoots();
    const cloud::Settings settings = cloud::settings();
    // The project folder counts only with the local backend; otherwise just the image loader's own
    // roots apply to file addresses.
    if (settings.backend == QLatin1String("local") && !settings.projectDir.isEmpty())
        roots.append(QDir(settings.projectDir).absolutePath());
    return toolkit::isAllowedImageAddress(url, roots);
}

// False can also mean that the module did not load, so callers that delete a file on false must
// make sure of the module first.
bool opensAsPdf(const QString& path)
{
    PdfModule* pdf = PdfModule::instance();
    return pdf && pdf->opensAsPdf(path);
}

// Without a default app `ok` stays false and the default applies. A setting of 5000000 is used as
// it is; a missing one, "abc", 0 or -1 gives 104857600.
qint64 maxBytes()
{
    bool ok = false;
    const qint64 configured = cloud::hasDefaultApp()
        ? cloud::settings().raw.value(QStringLiteral("pdf/maxBytes")).toLongLong(&ok)
        : 0;
    return ok && configured > 0 ? configured : qint64(100) * 1024 * 1024;
}

QCoro::Task<QByteArray> fetch(QString link)
{
    const QUrl url(link);
    if (!isAllowedAddress(url))
        fail(QStringLiteral("Address not allowed: ") + link);
    const qint64 cap = maxBytes();
    QByteArray bytes;
    if (url.isLocalFile()) {
        QFile in(url.toLocalFile());
        if (!in.open(QIODevice::ReadOnly))
            fail(in.errorString());
        // The size is tested before reading, so an oversized file is not pulled into memory. A
        // file of exactly `cap` bytes passes.
        if (in.size() > cap)
            fail(QStringLiteral("The file is larger than ") + QString::number(cap) + QStringLiteral(" bytes"));
        bytes = in.readAll();
    } else {
        velnor::http::Request request;
        request.url = url;
        request.timeout = std::chrono::milliseconds(60000);
        request.maxBodyBytes = cap;
        request.followRedirects = true;
        velnor::http::Response answer;
        try {
            answer = co_await velnor::http::send(std::move(request));
        } catch (const velnor::http::HttpError& e) {
            // Gives the same message as for a local file; other HTTP errors go on unchanged to the
            // caller.
            if (e.kind() == velnor::http::HttpError::Kind::TooLarge)
                fail(QStringLiteral("The file is larger than ") + QString::number(cap) + QStringLiteral(" bytes"));
            throw;
        }
        // Other success codes, such as 204 or 206, are refused as well, since they need not carry
        // the whole file.
        if (answer.status != 200)
            fail(QStringLiteral("HTTP status ") + QString::number(answer.status));
        bytes = std::move(answer.body);
    }
    // Catches, for example, an HTML page answered with status 200 before it is written to disk.
    if (!bytes.startsWith("%PDF-"))
        fail(QStringLiteral("The file is no PDF document"));
    co_return bytes;
}

} // namespace pdf_fetch

// The hash covers the whole address, so links that differ only in their query get separate copies.
// The name holds 40 digits and ".pdf", 44 characters in all, with nothing from the link that could
// be unfit for a file name.
QString PDFViewerScreen::generateFileName(const QString& link)
{
    return QString::fromLatin1(QCryptographicHash::hash(link.toUtf8(), QCryptographicHash::Sha1).toHex())
           + QStringLiteral(".pdf");
}

QString PDFViewerScreen::localPath(const QString& link)
{
    // A folder of this user's own, open to nobody else: in the shared temporary
    // folder another account could plant a file under the predictable name.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/pdf");
    QDir().mkpath(folder);
    // Set on each call, so a folder that already existed with wider permissions is narrowed too.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder + QLatin1Char('/') + generateFileName(link);
}

PdfModule* PdfModule::instance(QString* error)
{
    return on_demand::load<PdfModule>(QString::fromLatin1(kName), kEntry, error);
}

PDFViewerScreen::PDFViewerScreen(QString link, QWidget* parent)
    : toolkit::Scaffold(parent)
    , m_link(std::move(link))
{
    setObjectName(QStringLiteral("PDFViewerScreen"));
    setTitle(QStringLiteral("PDF Viewer"));
    auto* waiting = new QWidget;
    auto* layout = new QVBoxLayout(waiting);
    layout->addWidget(new toolkit::CircularProgressIndicator, 0, Qt::AlignCenter);
    setBody(waiting);
    // The lookup starts once the page is on its way to the screen.
    QPointer<PDFViewerScreen> self(this);
    // Being queued, the load cannot emit loadingFinished inside the constructor, so an opener has
    // time to connect to the signal.
    QMetaObject::invokeMethod(this, [self] {
        if (self)
            velnor::spawn(checkAndLoadPdf(self, self->m_link, localPath(self->m_link)), QStringLiteral("Error"));
    }, Qt::QueuedConnection);
}

// Runs once per load and ends in either the failure text or the page view. The signal comes last,
// when the body and the getters already show the result.
void PDFViewerScreen::finishLoading(QString path)
{
    m_loading = false;
    m_localPath = path;
    if (path.isEmpty()) {
        showFailure();
        Q_EMIT loadingFinished(false);
        return;
    }
    PdfModule* pdf = PdfModule::instance();
    // The screen owns the document, which therefore lasts as long as the page view that draws it.
    m_document = pdf ? pdf->openDocument(path, this) : nullptr;
    if (!m_document) {
        // Cleared so that localPathShown() is empty after a failure at this stage too.
        m_localPath.clear();
        showFailure();
        Q_EMIT loadingFinished(false);
        return;
    }
    setBody(pdf->createPageView(m_document, &m_view));
    Q_EMIT loadingFinished(true);
}

void PDFViewerScreen::showFailure()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* text = new QLabel;
    text->setObjectName(QStringLiteral("failureText"));
    text->setTextFormat(Qt::PlainText);
    text->setText(QStringLiteral("Failed to load PDF"));
    layout->addWidget(text, 0, Qt::AlignCenter);
    setBody(page);
}
