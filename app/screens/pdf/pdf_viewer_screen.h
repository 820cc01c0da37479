#pragma once
// A PDF file shown from its address: downloaded once into the temporary folder
// under the SHA-1 of the address (".pdf" added) and shown from that copy,
// pages one under another, each fitted to the width, on white.
//
// The download goes to a part file that is renamed only when complete, and a
// copy that cannot be opened as a PDF is deleted, so a kept copy is always a
// whole file. Only http(s) addresses and file URLs inside the local project
// load; others, like any failure, show "Failed to load PDF". Copies live in a
// folder of the user's cache folder that only this user can open, not in the
// shared temporary folder, so another account cannot plant a file there.
//
// Qt PDF is a module loaded when the first PDF opens (screens/pdf/pdf_module.h),
// under the page's progress indicator; when it cannot be loaded the page shows
// its failure text and a kept copy stays for the next time.
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QUrl>

// Fetching a PDF for the viewers.
namespace pdf_fetch {
// http(s) with a host, or a file inside the local project.
bool isAllowedAddress(const QUrl& url);
// Whether the file opens as a PDF with at least one page (through the PDF
// module, which must be loaded: PdfModule::instance()).
bool opensAsPdf(const QString& path);
// The largest PDF fetched: [pdf] maxBytes, 100 MB by default.
qint64 maxBytes();
// The content at `link`: refuses other addresses, an error status, more than
// maxBytes() and content that does not begin "%PDF-" (each throws).
QCoro::Task<QByteArray> fetch(QString link);
} // namespace pdf_fetch

class QPdfDocument;
class QPdfView;

class PDFViewerScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    explicit PDFViewerScreen(QString link, QWidget* parent = nullptr);

    // The local name of an address: 40 lower-case hexadecimal digits and ".pdf".
    static QString generateFileName(const QString& link);
    // Where the copy of an address lives.
    static QString localPath(const QString& link);

    bool isLoading() const { return m_loading; }
    QString localPathShown() const { return m_localPath; }
    QPdfDocument* document() const { return m_document; }
    QPdfView* view() const { return m_view; }

Q_SIGNALS:
    void loadingFinished(bool shown);

private Q_SLOTS:
    // Ends loading with the copy's path, or empty after a failure.
    void finishLoading(QString path);

private:
    void showFailure();

    QString m_link;
    QString m_localPath;
    bool m_loading = true;
    QPdfDocument* m_document = nullptr;
    QPdfView* m_view = nullptr;
};
