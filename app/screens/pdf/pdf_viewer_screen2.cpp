/*
 * Shows a PDF as a plain widget that manages its own content: setContent puts up first a progress
 * indicator, then the pages or a failure text. The constructor starts checkAndLoadPdf2, which
 * takes a copy from the file cache or fetches one through pdf_fetch, and hands finishLoading its
 * path, empty after a failure. Address checks, size limit and file names are those of
 * PDFViewerScreen, but the copies live in the cache passed in.
 */
#include "screens/pdf/pdf_viewer_screen2.h"

#include "common/log.h"
#include "common/spawn.h"
#include "screens/pdf/pdf_module.h"
#include "screens/pdf/pdf_viewer_screen.h"
#include "toolkit/file_cache.h"
#include "toolkit/navigator.h"
#include "toolkit/progress_indicator.h"
#include "utils/on_demand.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// `cache` is used after the waits even if the screen has closed by then, so a cache passed in must
// outlive the load and not just the viewer.
QCoro::Task<> checkAndLoadPdf2(QPointer<PDFViewerScreen2> screen, QString link, toolkit::FileCache* cache)
{
    QString shown;
    try {
        const QString name = PDFViewerScreen::generateFileName(link);
        if (!pdf_fetch::isAllowedAddress(QUrl(link)))
            throw std::runtime_error(QString(QStringLiteral("Address not allowed: ") + link).toStdString());
        co_await on_demand::untilDrawn(QPointer<QWidget>(screen.data()), QString::fromLatin1(PdfModule::kName));
        if (!screen)
            co_return;   // closed while it waited: nothing to load
        QString error;
        // As in the other viewer, the module has to be there before a cached copy is judged, or a
        // good copy would be thrown out.
        if (!PdfModule::instance(&error))
            throw std::runtime_error(QString(QStringLiteral("The PDF viewer cannot be loaded: ") + error).toStdString());
        std::optional<QString> kept = cache->getFile(name);
        if (kept && !pdf_fetch::opensAsPdf(*kept)) {
            cache->removeFile(name); // damaged: fetched again
            kept.reset();
        }
        if (!kept) {
            const QByteArray bytes = co_await pdf_fetch::fetch(link);
            // The bytes go into the cache before the full check because opensAsPdf needs a path; a
            // file that fails it is taken out again at once.
            const QString path = cache->putFile(name, bytes);
            if (!pdf_fetch::opensAsPdf(path)) {
                cache->removeFile(name);
                throw std::runtime_error("The file is no PDF document");
            }
            kept = path;
        }
        shown = *kept;
    } catch (const std::exception&) {
        velnor::logLine(QStringLiteral("Error: ") + velnor::currentExceptionText());
    }
    if (screen)
        QMetaObject::invokeMethod(screen, "finishLoading", Q_ARG(QString, shown));
}

} // namespace

PDFViewerScreen2::PDFViewerScreen2(QString link, toolkit::FileCache* cache, QWidget* parent)
    : QWidget(parent)
    , m_link(std::move(link))
{
    setObjectName(QStringLiteral("PDFViewerScreen2"));
    // Lets the viewer take keyboard focus by click or Tab, which it needs to receive Backspace.
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* waiting = new QWidget;
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new toolkit::CircularProgressIndicator, 0, Qt::AlignCenter);
    // setContent adds to this widget's layout, so the layout must be installed before this call.
    setContent(waiting);
    // Started last because a QCoro task runs at once up to its first suspension: for a refused
    // address finishLoading is already called in here and replaces the progress indicator.
    velnor::spawn(checkAndLoadPdf2(QPointer<PDFViewerScreen2>(this), m_link,
                                  cache ? cache : &toolkit::FileCache::instance()),
                  QStringLiteral("Error"));
}

void PDFViewerScreen2::keyPressEvent(QKeyEvent* event)
{
    // Only a bare Backspace goes back, and only while this viewer is the navigator's current page.
    // When desktopBack() returns false, the key gets the default handling.
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier) {
        toolkit::Navigator* nav = toolkit::Navigator::of(this);
        if (nav && nav->isCurrent(this) && nav->desktopBack())
            return;
    }
    QWidget::keyPressEvent(event);
}

void PDFViewerScreen2::setContent(QWidget* content)
{
    // The old content leaves the layout by itself once it is deleted; deleteLater puts that off
    // until control is back in the event loop.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    layout()->addWidget(content);
}

// Brings both kinds of failure into one branch: an empty path leaves m_localPath empty from the
// start, and a file that does not open has it cleared.
void PDFViewerScreen2::finishLoading(QString path)
{
    m_loading = false;
    m_localPath = path;
    PdfModule* pdf = PdfModule::instance();
    if (!path.isEmpty()) {
        m_document = pdf ? pdf->openDocument(path, this) : nullptr;
        if (!m_document)
            m_localPath.clear();
    }
    if (m_localPath.isEmpty()) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* text = new QLabel(QStringLiteral("Failed to load PDF"));
        text->setObjectName(QStringLiteral("failureText"));
        text->setTextFormat(Qt::PlainText);
        layout->addWidget(text, 0, Qt::AlignCenter);
        setContent(page);
        Q_EMIT loadingFinished(false);
        return;
    }
    // A path still set here means the document opened, which in turn means `pdf` is not null.
    setContent(pdf->createPageView(m_document, &m_view));
    Q_EMIT loadingFinished(true);
}
