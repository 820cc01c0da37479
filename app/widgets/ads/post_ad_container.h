#pragma once
// The "square" placement, an in-feed card: the advertiser's name with a
// placeholder avatar, a details button and a menu, the entry's text, and its
// photos in a horizontal pager with "Photo n / m" above it. The impression
// counts once half of the card is visible; a tap on the card (outside its
// controls) or on the details button opens the campaign's link.
#include "widgets/ads/ad_container.h"

class QLabel;
class QPushButton;

namespace toolkit {
class NetworkImage;
class PageView;
}

class PostAdContainer : public AdContainer {
    Q_OBJECT
public:
    PostAdContainer(QString placement, std::shared_ptr<AdManager> adManager, QWidget* parent = nullptr);

    // The advertiser's name as shown (cut to 20 characters and "...").
    static QString shownName(const QString& name);

    QLabel* nameLabel() const { return m_name; }
    QLabel* photoLabel() const { return m_photoLabel; }
    toolkit::PageView* photos() const { return m_photos; }
    QPushButton* detailsButton() const { return m_details; }
    QPushButton* menuButton() const { return m_menu; }

protected:
    void build() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPhotoNumber(int index);

    QLabel* m_name = nullptr;
    QLabel* m_photoLabel = nullptr;
    toolkit::PageView* m_photos = nullptr;
    QPushButton* m_details = nullptr;
    QPushButton* m_menu = nullptr;
    int m_photoCount = 0;
};
