#pragma once
// The page that cuts a course cover to the 7:3 frame: the picture in a crop
// view, and a check mark that closes the page with the cut picture (PNG bytes)
// as its result. Leaving with the back arrow gives no result.
//
//   QCoro::Task<QVariant> cropping = nav->pushForResult(new CropScreen(bytes));
//   const QVariant result = co_await std::move(cropping);
//   if (result.canConvert<QByteArray>()) ... result.toByteArray()
#include "toolkit/scaffold.h"

#include <QByteArray>
#include <QCoro/QCoroTask>

class QToolButton;
namespace toolkit {
class CropView;
}

class CropScreen : public toolkit::Scaffold {
    Q_OBJECT
public:
    // Width to height of the frame.
    static constexpr double kAspectRatio = 7.0 / 3.0;

    explicit CropScreen(QByteArray bytes, QWidget* parent = nullptr);

    toolkit::CropView* cropView() const { return m_view; }
    // The check mark; disabled when the bytes are no picture, and while cutting.
    QToolButton* confirmButton() const { return m_confirm; }

private:
    // Cuts the picture to the frame (on a worker) and closes the page with the bytes.
    QCoro::Task<> cropAndClose();

    toolkit::CropView* m_view = nullptr;
    QToolButton* m_confirm = nullptr;
    bool m_cutting = false;
};
