#pragma once
// The chat's message list: "Load More" at the top, then the messages of the
// live page oldest first, the newest at the bottom. A new page is merged into
// the shown bubbles by message id: new messages add a bubble, gone ones
// remove theirs, the others stay as they are; the reader's place is kept
// (the bottom stays the bottom, and a message being read stays where it was).
// Pictures load only when their bubble comes near the visible part.
#include "models/room_message.h"

#include <QHash>
#include <QScrollArea>
#include <QUrl>
#include <functional>
#include <optional>

class QLabel;
class QTimer;
class QPushButton;
class QVBoxLayout;
namespace toolkit {
class NetworkImage;
}

// Texts with links: each match of ((https?://|www\.)\S+), any letter case.
struct TextPart {
    QString text;
    bool link = false;
};
QList<TextPart> splitLinks(const QString& text);
// The address a tapped link opens: "https://" put before text that does not
// begin with "http"; nothing unless it is http(s) with a host.
std::optional<QUrl> linkTarget(const QString& matched);
// Opens an address with the system's handler when it says it can.
void openLink(const QUrl& url);

// A box painted with a fill colour and rounded corners.
class RoundedBox : public QWidget {
public:
    RoundedBox(QColor fill, int radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    int m_radius;
};

class MessageBubble : public QWidget {
    Q_OBJECT
public:
    MessageBubble(Message message, bool own, QString countryCode, QWidget* parent = nullptr);
    const Message& message() const { return m_message; }
    bool own() const { return m_own; }
    // The quoted message (or none, when it is not among the loaded ones).
    void setQuote(const std::optional<Message>& quoted);
    bool showsQuote() const;
    void setMaxWidth(int width);
    // Builds the bubble's contents (once); until then it only stands in with
    // about its height. Bubbles are built as they come near the visible part.
    void build();
    bool isBuilt() const { return m_built; }
    // Drops the contents again (the bubble keeps its height).
    void release();
    // Builds, then starts loading the picture (once).
    void loadPicture();
    bool pictureRequested() const { return m_pictureRequested; }
    QLabel* textLabel();
    QSize sizeHint() const override;

Q_SIGNALS:
    void longPressed(const Message& message);
    void pictureTapped(const QString& address);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Message m_message;
    bool m_own;
    QString m_countryCode;
    bool m_built = false;
    int m_maxWidth = 480;
    int m_knownHeight = 0;
    std::optional<Message> m_quoted;
    QWidget* m_card = nullptr;
    QWidget* m_quote = nullptr;
    QLabel* m_quoteName = nullptr;
    QLabel* m_quoteText = nullptr;
    toolkit::NetworkImage* m_picture = nullptr;
    QLabel* m_text = nullptr;
    QList<QString> m_links;
    bool m_pictureRequested = false;
    QTimer* m_pressTimer;
};

class MessageListView : public QScrollArea {
    Q_OBJECT
public:
    MessageListView(QString uid, QString countryCode, QWidget* parent = nullptr);

    // The page as the live query gave it, oldest first.
    void setMessages(const QList<Message>& messages);
    QList<MessageBubble*> bubbles() const;
    MessageBubble* bubble(const QString& id) const { return m_bubbles.value(id); }
    QPushButton* loadMoreButton() const { return m_loadMore; }
    // How many bubbles were made since the view was created (tests, bench).
    int bubblesMade() const { return m_made; }
    // How many bubbles have their contents built (tests, bench).
    int builtBubbles() const;
    bool atBottom() const;

Q_SIGNALS:
    void loadMoreRequested();
    void messageLongPressed(const Message& message);
    void pictureTapped(const QString& address);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    MessageBubble* makeBubble(const Message& message);
    void loadVisiblePictures();
    void restoreAnchor();
    void rememberAnchor();
    int bubbleWidth() const;

    QString m_uid;
    QString m_countryCode;
    QWidget* m_content;
    QVBoxLayout* m_layout;
    QPushButton* m_loadMore;
    QHash<QString, MessageBubble*> m_bubbles;
    QList<QString> m_order;
    int m_made = 0;
    bool m_stickToBottom = true;
    QString m_anchor;       // the first bubble in view before a new page
    int m_anchorOffset = 0; // its distance from the top of the view
};
