#pragma once
// Permissions the application may ask for. The desktop asks the user for none
// at run time: a permission the system knows of counts as granted.
#include <QObject>

class PermissionsService : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kServiceName = "permissions";

    enum class Permission { Camera, Microphone, Photos, Storage };
    Q_ENUM(Permission)

    explicit PermissionsService(QObject* parent = nullptr);

    bool isGranted(Permission permission) const;
    // Asks for the permission; the answer is whether it is granted.
    bool request(Permission permission);
};
