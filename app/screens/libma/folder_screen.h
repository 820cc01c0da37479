#pragma once
// One folder of the shared resources library (collection "libma"): the items
// whose parentFolderId is this folder's id ("0" for the root), live. A folder
// item opens its own FolderScreen, any other item the PDF viewer on its link.
// The add button opens "Create Folder/File", which writes one item into the
// shown folder; a failed write is logged and the dialog keeps its texts.
#include "cloud/firestore/firestore.h"
#include "toolkit/scaffold.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>

class QAbstractButton;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

namespace toolkit {
class TextEditingController;
}

class FolderScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    FolderScreen(QString parentFolderId, QWidget* parent = nullptr);

    struct Item {
        QString id;
        QString type;
        QString name;
        QString link; // empty for a folder, or when not a text
    };

    const QString& parentFolderId() const { return m_parentFolderId; }
    // Whether the first answer of the query has arrived.
    bool isLoaded() const { return m_loaded; }
    // The items shown, in list order.
    const QList<Item>& items() const { return m_items; }
    // The card of item i (a button; click it to open the item).
    QAbstractButton* itemCard(int index) const;
    QAbstractButton* addButton() const { return m_addButton; }
    toolkit::TextEditingController* nameController() const { return m_name; }
    toolkit::TextEditingController* linkController() const { return m_link; }

    // Opens the creation dialog.
    void showCreateDialog();
    // Writes one item of `type` ("folder" or "file") into the shown folder; when
    // the write has completed, closes the dialog and clears both inputs.
    QCoro::Task<> createItem(QString type);
    // Opens an item as a tap does.
    void openItem(int index);

private:
    void showItems(const cloud::QuerySnapshot& snapshot);

    QString m_parentFolderId;
    bool m_loaded = false;
    QList<Item> m_items;
    QList<QAbstractButton*> m_cards;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_listHolder = nullptr;
    QVBoxLayout* m_list = nullptr;
    QAbstractButton* m_addButton = nullptr;
    toolkit::TextEditingController* m_name = nullptr;
    toolkit::TextEditingController* m_link = nullptr;
    QPointer<QWidget> m_dialogContent;
    cloud::ListenerRegistration m_query;
};
