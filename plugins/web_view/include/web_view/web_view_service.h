#pragma once
// The embedded web view. This build carries no web engine: isAvailable() is
// false, and the application shows its fallback where a page would be.
#include <QObject>

class WebViewService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "web_view";

    explicit WebViewService(QObject* parent = nullptr);

    bool isAvailable() const;
};
