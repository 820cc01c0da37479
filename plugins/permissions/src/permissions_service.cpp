/*
 * Grants each permission without looking at which one it is; request() merely repeats isGranted()
 * and shows no prompt.
 */
#include "permissions/permissions_service.h"

PermissionsService::PermissionsService(QObject* parent) : QObject(parent) {}

bool PermissionsService::isGranted(Permission) const
{
    return true;
}

bool PermissionsService::request(Permission permission)
{
    return isGranted(permission);
}
