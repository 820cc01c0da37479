#pragma once
// Post search: the posts whose text begins with what the user typed (exact,
// by character code), fifteen at a time, more as the list is scrolled to its
// end. Cards are drawn as in the Algerian edition.
//
// A search submitted while another is loading wins: the running one's answer
// is dropped and the newest text is read next. Further pages always continue
// the text that was submitted.
#include "cloud/firestore/firestore.h"
#include "toolkit/scaffold.h"

#include <QStringList>
#include <functional>
#include <optional>

class PostCardList;
class QLabel;
class QLineEdit;
class QStackedLayout;

class SearchPostsScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    using PageReader = std::function<QCoro::Task<cloud::QuerySnapshot>(cloud::Query)>;
    static void setPageReader(PageReader reader);

    SearchPostsScreen(QString uid, QString countryCode, QStringList following, QWidget* parent = nullptr);

    QLineEdit* searchField() const { return m_field; }
    PostCardList* results() const { return m_results; }
    QLabel* emptyText() const { return m_empty; }
    bool isLoading() const { return m_loading; }
    bool moreAvailable() const { return m_more; }
    // Whether the list (rather than "No posts found.") is shown.
    bool showsList() const;

    // The Enter key in the field.
    void submit(const QString& text);
    void searchPosts(QString text, bool isInitial = true);
    // The list reached its end.
    void onScrolled(int offset, int maxOffset);

Q_SIGNALS:
    void searchFinished();

private:
    friend struct SearchRead;
    void redraw();

    QString m_uid;
    QString m_countryCode;
    QStringList m_following;
    const int m_pageSize = 15;
    bool m_loading = false;
    bool m_more = true;
    QString m_query;                    // the text submitted last
    std::optional<QString> m_pending;   // submitted while a read was running
    std::optional<cloud::DocumentSnapshot> m_lastDocument;
    quint64 m_generation = 0;

    QLineEdit* m_field;
    PostCardList* m_results;
    QLabel* m_empty;
    QStackedLayout* m_stack;
};
