#pragma once
// A PDF file shown from its address without an app bar: fetched once into the
// download cache under the SHA-1 of the address (".pdf" added) and shown from
// that copy, pages one under another, each fitted to the width, on white.
// The copy stays in the cache when the viewer closes, so the next opening
// needs no download; a cached copy that no longer opens is fetched again.
// Addresses and sizes are checked as for PDFViewerScreen. With no bar, it is
// left by the desktop's back (Escape, Alt+Left, the mouse's back button) and
// by Backspace.
#include <QWidget>

class QKeyEvent;
class QPdfDocument;
class QPdfView;

namespace toolkit {
class FileCache;
}

class PDFViewerScreen2 : public QWidget {
    Q_OBJECT
public:
    // `cache`: where copies go (the process-wide download cache when null; not owned).
    explicit PDFViewerScreen2(QString link, toolkit::FileCache* cache = nullptr, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    QString localPathShown() const { return m_localPath; }
    QPdfDocument* document() const { return m_document; }
    QPdfView* view() const { return m_view; }

Q_SIGNALS:
    void loadingFinished(bool shown);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private Q_SLOTS:
    void finishLoading(QString path);

private:
    void setContent(QWidget* content);

    QString m_link;
    QString m_localPath;
    bool m_loading = true;
    QWidget* m_content = nullptr;
    QPdfDocument* m_document = nullptr;
    QPdfView* m_view = nullptr;
};
