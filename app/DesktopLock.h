// Follows the locking of the user's desktop: the screen saver services of the session bus
// announce it with ActiveChanged(bool) when the screen locks and unlocks.
#pragma once

#include <QObject>

class CDesktopLock : public QObject {
    Q_OBJECT
public:
    explicit CDesktopLock(QObject* pParent = nullptr);
    bool Locked() const { return m_bLocked; }

signals:
    void LockChanged(bool bLocked);

private slots:
    void OnActiveChanged(bool bActive);

private:
    bool m_bLocked = false;
};
