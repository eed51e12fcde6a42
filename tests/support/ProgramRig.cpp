/*
 * Builds the program around in-memory credentials and works its device page through the real
 * controls.
 */
#include "ProgramRig.h"

#include "SettingsPage.h"

#include "app/DevicePageBinding.h"
#include "app/mainform/TMainForm.h"
#include "app/settings/PageDevice.h"
#include "base/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace qvn::test {

ProgramRig::ProgramRig(Prompter& prompter) {
    // Installed first, so a box shown while the program is being built already reaches it.
    setPrompter(&prompter);
    m_program = std::make_unique<QuorvinProgram>(nullptr, &m_credentials);
}

ProgramRig::~ProgramRig() {
    // Runs while m_credentials, to which the program holds a pointer, still exists.
    m_program->shutdown();
}

bool ProgramRig::start() {
    return m_program->start();
}

DeviceLinks& ProgramRig::links() {
    return form().deviceLinks();
}

void ProgramRig::chooseDevice(int device) {
    settingsPage<PageDevice>(form())->CBDeviceSteuerung->setCurrentIndex(device);
    // Setting the index from code doesn't emit activated() as a user's choice does, so the binding
    // is told directly.
    form().findChild<DevicePageBinding*>()->deviceChosen();
}

void ProgramRig::clickSecondDevice(bool checked) {
    QCheckBox* box = settingsPage<PageDevice>(form())->CBSip;
    box->setChecked(checked);
    // setChecked() emits toggled() but not clicked(), so the click is sent by hand.
    Q_EMIT box->clicked(checked);
}

void ProgramRig::enterSipAccount(const QString& server, const QString& user,
                                 const QString& password) {
    PageDevice* page = settingsPage<PageDevice>(form());
    page->EdiSipServer->setText(server);
    page->EdiSipUser->setText(user);
    page->EdiSipPasswort->setText(password);
}

} // namespace qvn::test
