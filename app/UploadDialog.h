// "&Publish...": where the published files go (server, protocol, port, user, password, remote
// folder, passive mode) and which files go with the page and its movie.
#pragma once

#include <QDialog>
#include <string>

#include "publish/upload/UploadTarget.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class CUploadDialog : public QDialog {
    Q_OBJECT
public:
    // `canRemember`: the desktop keeps passwords (its secret store answers).
    CUploadDialog(const CUploadTarget& target, const std::string& password, bool remember,
                  bool canRemember, QWidget* parent);

    CUploadTarget Target() const;
    std::string Password() const;
    bool Remember() const;

private:
    void ProtocolChanged(int index);
    void UpdateOk();

    QComboBox* m_pProtocol = nullptr;
    QLineEdit* m_pHost = nullptr;
    QSpinBox* m_pPort = nullptr;
    QLineEdit* m_pUser = nullptr;
    QLineEdit* m_pPassword = nullptr;
    QCheckBox* m_pRemember = nullptr;
    QLineEdit* m_pFolder = nullptr;
    QCheckBox* m_pPassive = nullptr;
    QCheckBox* m_pExecutable = nullptr;
    QCheckBox* m_pScorm = nullptr;
    QCheckBox* m_pVideo = nullptr;
    QPushButton* m_pOk = nullptr;
};
