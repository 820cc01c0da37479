#include "web_view/web_view_service.h"

WebViewService::WebViewService(QObject* parent) : QObject(parent) {}

bool WebViewService::isAvailable() const
{
    return false;
}
