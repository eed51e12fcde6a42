#pragma once

#include "DataModuleFixture.h"
#include "MemorySecrets.h"
#include "PhonebookServers.h"
#include "ScriptedPrompter.h"

#include <QDir>
#include <QPushButton>
#include <QVariantMap>
#include <memory>

namespace qvn::test {

// A connection's settings form (`Form`: "DBS Properties", "Outlook Properties") on a fresh data
// module, with its secrets kept in memory and its messages scripted; one per test function.
template <class Form> struct ConnectionFormRig {
    PhonebookServers servers = PhonebookServers::fromEnvironment();
    std::unique_ptr<DataModuleFixture> fixture;
    std::unique_ptr<Form> form;
    MemorySecrets secrets;
    ScriptedPrompter prompts;
    QString folder; // an empty folder in the data module's directory, for the connection's files

    // A fresh data module with the empty folder `folderName`; the caller makes the form.
    bool openDataModule(const QString& folderName) {
        form.reset();
        fixture = std::make_unique<DataModuleFixture>();
        prompts.clear();
        secrets.stored.clear();
        folder = fixture->dir.filePath(folderName);
        return fixture->open() && QDir().mkpath(folder);
    }

    // The form on a new connection of `values` in the settings table `table`, its check window
    // open; null when the form cannot open the table.
    auto* checkWindowOn(const QString& table, const QVariantMap& values) {
        insertConnection(fixture->dm.DatabasePD(), table, values);
        if (!form->openTable())
            return decltype(form->checkWindow())(nullptr);
        form->show();
        form->ButPruefen->click();
        return form->checkWindow();
    }
};

} // namespace qvn::test
