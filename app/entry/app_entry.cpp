// The application's entry point, called by the engine with the root view to fill.
#include <nimbel/app_entry.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

NIMBEL_APP_ENTRY void nimbel_app_main(nimbel::AppContext* context)
{
    QWidget* root = context->root;
    root->setAutoFillBackground(true);
    QPalette palette = root->palette();
    palette.setColor(QPalette::Window, Qt::white);
    root->setPalette(palette);

    auto* layout = new QVBoxLayout(root);
    auto* title = new QLabel(QStringLiteral("Velnor"), root);
    title->setAlignment(Qt::AlignCenter);
    QFont font = title->font();
    font.setPointSize(24);
    title->setFont(font);
    layout->addWidget(title);
}
