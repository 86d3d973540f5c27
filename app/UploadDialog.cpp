/*
 * The settings form is filled from a CUploadTarget, and Target() reads it back as a new one. The
 * protocol combo index is cast to EUploadProtocol in both directions, so the order of its three
 * items must match the enum's order. The file boxes map to bits of m_nFiles, with the page always
 * included. OK is enabled only while the host is not blank. A protocol change moves a default port
 * and enables or disables passive mode.
 */
#include "app/UploadDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

CUploadDialog::CUploadDialog(const CUploadTarget& target, const std::string& password,
                             bool remember, bool canRemember, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Publish");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setObjectName("uploadDialog");
    auto* pLayout = new QVBoxLayout(this);
    auto* pServer = new QGroupBox("Server", this);
    auto* pForm = new QFormLayout(pServer);
    m_pProtocol = new QComboBox(pServer);
    m_pProtocol->addItems({"FTP", "FTP with TLS (FTPS)", "SFTP (SSH)"});
    // The index is a plain cast of the enum, so the item order above must follow it.
    m_pProtocol->setCurrentIndex(static_cast<int>(target.m_nProtocol));
    pForm->addRow("&Protocol:", m_pProtocol);
    m_pHost = new QLineEdit(QString::fromStdString(target.m_strHost), pServer);
    m_pHost->setObjectName("uploadHost");
    pForm->addRow("&Host:", m_pHost);
    m_pPort = new QSpinBox(pServer);
    // A stored port outside 1 to 65535 is clamped by the spin box, so 0 shows as 1.
    m_pPort->setRange(1, 65535);
    m_pPort->setValue(target.m_nPort);
    pForm->addRow("P&ort:", m_pPort);
    m_pUser = new QLineEdit(QString::fromStdString(target.m_strUser), pServer);
    m_pUser->setObjectName("uploadUser");
    pForm->addRow("&User:", m_pUser);
    m_pPassword = new QLineEdit(QString::fromStdString(password), pServer);
    m_pPassword->setObjectName("uploadPassword");
    m_pPassword->setEchoMode(QLineEdit::Password);
    pForm->addRow("Pass&word:", m_pPassword);
    m_pRemember = new QCheckBox("Re&member the password in the desktop's key ring", pServer);
    // Without a key ring the box is unticked and disabled, so Remember() returns false.
    m_pRemember->setChecked(remember && canRemember);
    m_pRemember->setEnabled(canRemember);
    if (!canRemember) {
        m_pRemember->setToolTip(
            "No key ring answers on this desktop: the password is kept "
            "only until the program ends.");
    }
    pForm->addRow("", m_pRemember);
    m_pFolder = new QLineEdit(QString::fromStdString(target.m_strFolder), pServer);
    m_pFolder->setObjectName("uploadFolder");
    m_pFolder->setPlaceholderText("relative to the login folder, or starting with /");
    pForm->addRow("Remote &folder:", m_pFolder);
    m_pPassive = new QCheckBox("Pa&ssive mode", pServer);
    m_pPassive->setChecked(target.m_bPassive);
    pForm->addRow("", m_pPassive);
    pLayout->addWidget(pServer);

    auto* pFiles = new QGroupBox("Files", this);
    auto* pFileRows = new QVBoxLayout(pFiles);
    // The page box is fixed and only informs; Target() always adds kUploadPage.
    auto* pPage = new QCheckBox("The page, the movie and the web player", pFiles);
    pPage->setChecked(true);
    pPage->setEnabled(false);
    pFileRows->addWidget(pPage);
    m_pExecutable = new QCheckBox("The &executable", pFiles);
    // Target() rebuilds m_nFiles from these four flags alone, so other bits of the stored value
    // are not kept.
    m_pExecutable->setChecked((target.m_nFiles & kUploadExecutable) != 0);
    pFileRows->addWidget(m_pExecutable);
    m_pScorm = new QCheckBox("The S&CORM package (ZIP file)", pFiles);
    m_pScorm->setChecked((target.m_nFiles & kUploadScorm) != 0);
    pFileRows->addWidget(m_pScorm);
    m_pVideo = new QCheckBox("Exported &videos", pFiles);
    m_pVideo->setChecked((target.m_nFiles & kUploadVideo) != 0);
    pFileRows->addWidget(m_pVideo);
    pLayout->addWidget(pFiles);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = pButtons->button(QDialogButtonBox::Ok);
    m_pOk->setText("&Upload");
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);

    // The connections come after the initial values are set, so filling the form neither changes
    // the port nor runs UpdateOk early.
    connect(m_pProtocol, &QComboBox::currentIndexChanged, this, &CUploadDialog::ProtocolChanged);
    connect(m_pHost, &QLineEdit::textChanged, this, &CUploadDialog::UpdateOk);
    // ProtocolChanged does not run for the initial index, so passive mode is set up here.
    m_pPassive->setEnabled(target.m_nProtocol != EUploadProtocol::Sftp);
    UpdateOk();
}

void CUploadDialog::ProtocolChanged(int index) {
    const auto protocol = static_cast<EUploadProtocol>(index);
    // A port left at the other protocol's default follows the protocol.
    if (m_pPort->value() == 21 || m_pPort->value() == 22) {
        // Switching from FTP to SFTP with port 21 takes the new protocol's default. A custom port
        // such as 2121 is kept.
        m_pPort->setValue(DefaultUploadPort(protocol));
    }
    // Disabling passive mode keeps its tick, and Target() still returns it.
    m_pPassive->setEnabled(protocol != EUploadProtocol::Sftp);
}

void CUploadDialog::UpdateOk() {
    // A host of only spaces counts as empty, matching the trim in Target().
    m_pOk->setEnabled(!m_pHost->text().trimmed().isEmpty());
}

CUploadTarget CUploadDialog::Target() const {
    CUploadTarget t;
    t.m_nProtocol = static_cast<EUploadProtocol>(m_pProtocol->currentIndex());
    // The host, user and folder are trimmed; the password is not, so its spaces are kept.
    t.m_strHost = m_pHost->text().trimmed().toStdString();
    t.m_nPort = m_pPort->value();
    t.m_strUser = m_pUser->text().trimmed().toStdString();
    t.m_strFolder = m_pFolder->text().trimmed().toStdString();
    t.m_bPassive = m_pPassive->isChecked();
    t.m_nFiles = kUploadPage | (m_pExecutable->isChecked() ? kUploadExecutable : 0u) |
                 (m_pScorm->isChecked() ? kUploadScorm : 0u) |
                 (m_pVideo->isChecked() ? kUploadVideo : 0u);
    return t;
}

std::string CUploadDialog::Password() const {
    return m_pPassword->text().toStdString();
}

bool CUploadDialog::Remember() const {
    return m_pRemember->isChecked();
}
