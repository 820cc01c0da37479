#pragma once
// What the PDF viewers need of Qt PDF. It lives in a module of its own
// (libvelnor_pdf, app/modules/pdf) that is loaded when the first PDF opens.
#include <QString>

class QObject;
class QPdfDocument;
class QPdfView;
class QWidget;

class PdfModule {
public:
    static constexpr const char* kName = "velnor_pdf";
    static constexpr const char* kEntry = "velnorPdfModule";

    // The module, loaded at the first call; nullptr with *error set when it
    // cannot be loaded.
    static PdfModule* instance(QString* error = nullptr);

    virtual ~PdfModule() = default;

    // Whether the file opens as a PDF with at least one page.
    virtual bool opensAsPdf(const QString& path) = 0;
    // The document in the file, a child of `owner`, or nullptr (and the
    // document deleted) when it does not open; the failure is logged.
    virtual QPdfDocument* openDocument(const QString& path, QObject* owner) = 0;
    virtual int pageCount(const QPdfDocument* document) = 0;
    // The pages of `document` one under another, fitted to the width, on
    // white; each page turn is logged. `*view` is the same widget as a QPdfView.
    virtual QWidget* createPageView(QPdfDocument* document, QPdfView** view) = 0;
};
