// The PDF viewers' Qt PDF side (see screens/pdf/pdf_module.h).
#include "screens/pdf/pdf_module.h"

#include "common/log.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfPageRenderer>
#include <QPdfView>
#include <QPointer>

namespace {

// Draws its pages in a thread of its own, like every QPdfView. When it goes,
// the thread is ended and freed here: Qt's renderer only stops it and never
// frees the thread or the requests still queued for it (one per PDF opened).
class PageView final : public QPdfView {
public:
    PageView()
        : m_renderer(findChild<QPdfPageRenderer*>(QString(), Qt::FindDirectChildrenOnly))
    {
    }

    ~PageView() override
    {
        if (m_renderer)
            m_renderer->setRenderMode(QPdfPageRenderer::RenderMode::SingleThreaded);
    }

    PageView(const PageView&) = delete;
    PageView& operator=(const PageView&) = delete;

private:
    QPointer<QPdfPageRenderer> m_renderer;
};

class QtPdfModule final : public PdfModule {
public:
    bool opensAsPdf(const QString& path) override
    {
        QPdfDocument probe;
        return probe.load(path) == QPdfDocument::Error::None && probe.pageCount() > 0;
    }

    QPdfDocument* openDocument(const QString& path, QObject* owner) override
    {
        auto* document = new QPdfDocument(owner);
        QObject::connect(document, &QPdfDocument::statusChanged, document, [document](QPdfDocument::Status status) {
            if (status == QPdfDocument::Status::Ready)
                velnor::logLine(QStringLiteral("Rendered ") + QString::number(document->pageCount())
                                + QStringLiteral(" pages"));
        });
        const QPdfDocument::Error error = document->load(path);
        if (error == QPdfDocument::Error::None)
            return document;
        velnor::logLine(QStringLiteral("Error: PDF document error ") + QString::number(int(error)));
        delete document;
        return nullptr;
    }

    int pageCount(const QPdfDocument* document) override { return document ? document->pageCount() : 0; }

    QWidget* createPageView(QPdfDocument* document, QPdfView** shown) override
    {
        QPdfView* view = new PageView;
        view->setObjectName(QStringLiteral("pdfView"));
        view->setDocument(document);
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        view->setPageSpacing(8);
        // Pages are drawn transparent: they go on white. Qt PDF follows no links.
        QPalette palette = view->palette();
        palette.setColor(QPalette::Dark, QColor(0xEE, 0xEE, 0xEE));
        palette.setColor(QPalette::Base, Qt::white);
        view->setPalette(palette);
        view->viewport()->setAutoFillBackground(true);
        QPointer<QPdfDocument> doc(document);
        QObject::connect(view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, view, [doc](int page) {
            velnor::logLine(QStringLiteral("Page ") + QString::number(page) + QStringLiteral(": ")
                            + QString::number(doc ? doc->pageCount() : 0));
        });
        if (shown)
            *shown = view;
        return view;
    }
};

} // namespace

extern "C" Q_DECL_EXPORT PdfModule* velnorPdfModule()
{
    static QtPdfModule module;
    return &module;
}
