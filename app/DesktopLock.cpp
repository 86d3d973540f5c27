#include "app/DesktopLock.h"

#include <QDBusConnection>

CDesktopLock::CDesktopLock(QObject* pParent) : QObject(pParent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    // The freedesktop name is the one most desktops announce; GNOME announces its own as well.
    for (const char* interface : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
        bus.connect(QString(), QString(), interface, "ActiveChanged", this,
                    SLOT(OnActiveChanged(bool)));
    }
}

void CDesktopLock::OnActiveChanged(bool bActive) {
    if (bActive != m_bLocked) {
        m_bLocked = bActive;
        emit LockChanged(bActive);
    }
}
