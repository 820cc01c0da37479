#pragma once
// A picture shown from an address (see ImageLoader for which addresses load):
// a placeholder while it loads and a failure mark when it cannot be shown;
// contained in its box or covering it; optionally clipped to a circle (avatars).
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace toolkit {

class ImageLoader;

class NetworkImage : public QWidget {
    Q_OBJECT
public:
    enum class Fit {
        Contain,   // the whole picture, centred, letterboxed
        Cover,     // fills the box, centred, cropped
    };
    enum class State { Empty, Loading, Loaded, Failed };

    explicit NetworkImage(QWidget* parent = nullptr);
    explicit NetworkImage(const QString& address, QWidget* parent = nullptr);

    // Starts loading `address` (an empty address shows the placeholder).
    void setAddress(const QString& address);
    QString address() const { return m_address; }
    void setFit(Fit fit);
    Fit fit() const { return m_fit; }
    void setCircle(bool circle);
    void setCornerRadius(int radius);
    // The loader to use instead of ImageLoader::instance() (not owned).
    void setLoader(ImageLoader* loader) { m_loader = loader; }

    State state() const { return m_state; }
    QImage image() const { return m_image; }
    QString error() const { return m_error; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void loaded();
    void failed(const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageLoader& loader() const;
    void finish(quint64 generation, const QImage& image, const QString& error);
    QRect pictureArea() const;

    QString m_address;
    Fit m_fit = Fit::Cover;
    bool m_circle = false;
    int m_radius = 0;
    State m_state = State::Empty;
    QImage m_image;
    QString m_error;
    QPixmap m_scaled;   // m_image at the size it is painted
    quint64 m_generation = 0;
    ImageLoader* m_loader = nullptr;
};

} // namespace toolkit
